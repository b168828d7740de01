#include "load/LzhTree.h"

void LzhTreeStart(LzhTree* tree)
{
    uint16_t* freq = tree->freq;
    uint16_t* child = tree->child;
    uint16_t* parent = tree->parent;
    for (unsigned s = 0; s < LZH_SYMBOLS; s++) {
        freq[s] = 1;
        child[s] = static_cast<uint16_t>(s + LZH_TABLE_SIZE);
        parent[s + LZH_TABLE_SIZE] = static_cast<uint16_t>(s);
    }
    unsigned i = 0;
    for (unsigned j = LZH_SYMBOLS; j <= LZH_ROOT; j++, i += 2) {
        freq[j] = static_cast<uint16_t>(freq[i] + freq[i + 1]);
        child[j] = static_cast<uint16_t>(i);
        parent[i] = parent[i + 1] = static_cast<uint16_t>(j);
    }
    for (unsigned k = 0; k < LZH_FREQ_STOPS; k++)
        freq[LZH_TABLE_SIZE + k] = 0xFFFF;
    parent[LZH_ROOT] = 0;
}

void LzhTreeRebuild(LzhTree* tree)
{
    uint16_t* freq = tree->freq;
    uint16_t* child = tree->child;
    uint16_t* parent = tree->parent;
    // Gather the leaves at the front, in their order, with halved counts.
    unsigned j = 0;
    for (unsigned i = 0; i < LZH_TABLE_SIZE; i++) {
        if (child[i] >= LZH_TABLE_SIZE) {
            freq[j] = static_cast<uint16_t>((freq[i] + 1u) / 2);
            child[j] = child[i];
            j++;
        }
    }
    // Join pairs in order, each new node after all nodes of equal count.
    unsigned i = 0;
    for (j = LZH_SYMBOLS; j < LZH_TABLE_SIZE; i += 2, j++) {
        unsigned f = freq[i] + freq[i + 1];
        unsigned k = j - 1;
        while (f < freq[k])
            k--;
        k++;
        for (unsigned m = j; m > k; m--) {
            freq[m] = freq[m - 1];
            child[m] = child[m - 1];
        }
        freq[k] = static_cast<uint16_t>(f);
        child[k] = static_cast<uint16_t>(i);
    }
    // Reconnect the parents; the root's entry keeps 0.
    for (i = 0; i < LZH_TABLE_SIZE; i++) {
        unsigned k = child[i];
        if (k >= LZH_TABLE_SIZE) {
            parent[k] = static_cast<uint16_t>(i);
        } else {
            parent[k] = parent[k + 1] = static_cast<uint16_t>(i);
        }
    }
}
