/*
 * Sets up and rebuilds the adaptive Huffman tree's count and link arrays. LzhTreeStart pairs
 * count-1 leaves into a full tree and sets the sentinel counts that the run search and the update
 * climbs rely on. LzhTreeRebuild runs when the root count reaches LZH_MAX_FREQ: it halves the leaf
 * counts and rejoins the leaves in count order.
 */
#include "load/LzhTree.h"

void LzhTreeStart(LzhTree* tree)
{
    uint16_t* freq = tree->freq;
    LzhLink* link = tree->link;
    // Leaf s sits at position s; its child entry s + 567 marks it as a leaf, and link entry s +
    // 567 records its position.
    for (unsigned s = 0; s < LZH_SYMBOLS; s++) {
        freq[s] = 1;
        link[s].child = static_cast<uint16_t>(s + LZH_TABLE_SIZE);
        link[s + LZH_TABLE_SIZE].parent = static_cast<uint16_t>(s);
    }
    unsigned i = 0;
    // Node j joins positions i and i + 1, so the 283 joins of 284 leaves end exactly at the root,
    // 566.
    for (unsigned j = LZH_SYMBOLS; j <= LZH_ROOT; j++, i += 2) {
        freq[j] = static_cast<uint16_t>(freq[i] + freq[i + 1]);
        link[j].child = static_cast<uint16_t>(i);
        link[i].parent = link[i + 1].parent = static_cast<uint16_t>(j);
    }
    for (unsigned k = 0; k < LZH_FREQ_STOPS; k++)
        freq[LZH_TABLE_SIZE + k] = 0xFFFF;
    freq[LZH_SPARE] = 0;
    for (unsigned k = LZH_SPARE + 1; k < LZH_FREQ_SIZE; k++)
        freq[k] = 0xFFFF;
    freq[LZH_BEYOND] = 0;
    link[LZH_BEYOND].child = link[LZH_BEYOND].parent = static_cast<uint16_t>(LZH_BEYOND);
    // A parent of 0 ends the climb in LzhTreeUpdateFrom at the root.
    link[LZH_ROOT].parent = 0;
}

void LzhTreeRebuild(LzhTree* tree)
{
    uint16_t* freq = tree->freq;
    LzhLink* link = tree->link;
    // Gather the leaves at the front, in their order, with halved counts.
    unsigned j = 0;
    for (unsigned i = 0; i < LZH_TABLE_SIZE; i++) {
        if (link[i].child >= LZH_TABLE_SIZE) {
            // Rounding up keeps every count at least 1: 3 becomes 2, and 1 stays 1.
            freq[j] = static_cast<uint16_t>((freq[i] + 1u) / 2);
            link[j].child = link[i].child;
            j++;
        }
    }
    // Join pairs in order, each new node after all nodes of equal count.
    unsigned i = 0;
    for (j = LZH_SYMBOLS; j < LZH_TABLE_SIZE; i += 2, j++) {
        unsigned f = freq[i] + freq[i + 1];
        unsigned k = j;
        // Stopping at an equal count puts the new node after its run: f = 4 among 2 4 4 5 goes
        // just before the 5.
        while (f < freq[k - 1])
            k--;
        for (unsigned m = j; m > k; m--) {
            freq[m] = freq[m - 1];
            link[m].child = link[m - 1].child;
        }
        freq[k] = static_cast<uint16_t>(f);
        link[k].child = static_cast<uint16_t>(i);
    }
    // Reconnect the parents; the root's entry keeps 0.
    for (i = 0; i < LZH_TABLE_SIZE; i++)
        LzhSetParent(link, link[i].child, i);
}
