// The adaptive Huffman tree of the LZH method, shared by the decoder and the
// encoder, and the method's constants and fixed distance code.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

constexpr unsigned LZH_RING_SIZE = 4096;
constexpr unsigned LZH_RING_MASK = LZH_RING_SIZE - 1;
constexpr unsigned LZH_MAX_MATCH = 30;
constexpr unsigned LZH_THRESHOLD = 2;
constexpr unsigned LZH_SYMBOLS = 256 - LZH_THRESHOLD + LZH_MAX_MATCH;  // 284
constexpr unsigned LZH_TABLE_SIZE = 2 * LZH_SYMBOLS - 1;               // 567
constexpr unsigned LZH_ROOT = LZH_TABLE_SIZE - 1;                       // 566
constexpr unsigned LZH_MAX_FREQ = 0x8000;
constexpr unsigned LZH_START_POS = LZH_RING_SIZE - LZH_MAX_MATCH;      // 4066
// A match symbol minus this is its length.
constexpr unsigned LZH_MATCH_BASE = 255 - LZH_THRESHOLD;                // 253

// Node positions are ordered by count.  The node at position n is a leaf
// for symbol c - LZH_TABLE_SIZE when its child entry c is LZH_TABLE_SIZE or
// more; else its children sit at positions c and c + 1 (always an even and
// the next odd position, so an odd position is a second child).
//
// Counts sit in one dense array, so that the end of a run of equal counts
// is found eight at a time; the child entry of a position and the parent of
// the node there sit side by side, the two things each step of the update
// and of the walk down the tree read.  Entries LZH_TABLE_SIZE + s of link
// hold only the parent field: the position of symbol s's leaf.
constexpr unsigned LZH_FREQ_STOPS = 8;

struct LzhLink {
    uint16_t child;
    uint16_t parent;
};

// Past the stops, a spare position whose count stays below its
// neighbour's as long as it is kept small: a caller that pads a path with
// it finds nothing to move there.
constexpr unsigned LZH_SPARE = LZH_TABLE_SIZE + LZH_FREQ_STOPS;

// Past the symbols' entries, a node whose parent is itself: a count
// update that goes on past the root steps there, counts it and moves
// nothing as long as its count is kept below the next.
constexpr unsigned LZH_BEYOND = LZH_TABLE_SIZE + LZH_SYMBOLS;

// The run search reads sixteen counts at a time, from at most the stop
// after the root; the counts array also reaches the node beyond the root.
constexpr unsigned LZH_FREQ_SIZE = LZH_BEYOND + 2;
static_assert(LZH_FREQ_SIZE >= LZH_TABLE_SIZE + 1 + 16);

struct LzhTree {
    // Entries 567 to 574 hold 0xFFFF, the spare 0, the ones after it
    // 0xFFFF but for the node beyond the root's, 0.
    uint16_t freq[LZH_FREQ_SIZE];
    LzhLink link[LZH_BEYOND + 1];
};

void LzhTreeStart(LzhTree* tree);
// Halves every leaf's count and builds the tree anew from them.
void LzhTreeRebuild(LzhTree* tree);

// The last position of the run of counts equal to freq[from - 1] that goes
// on from position from, or from - 1 when freq[from] differs.  The stop
// entries end every run before the table does.  Most runs end within
// sixteen, so the search looks at that many at once.
inline unsigned LzhEndOfRun(const uint16_t* freq, unsigned from)
{
    const uint16_t value = freq[from - 1];
#if defined(__SSE2__)
    const __m128i want = _mm_set1_epi16(static_cast<short>(value));
    for (unsigned m = from;; m += 16) {
        __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(freq + m));
        __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(freq + m + 8));
        __m128i same = _mm_packs_epi16(_mm_cmpeq_epi16(low, want), _mm_cmpeq_epi16(high, want));
        unsigned equal = static_cast<unsigned>(_mm_movemask_epi8(same));
        if (equal != 0xFFFF)
            return m + static_cast<unsigned>(__builtin_ctz(~equal)) - 1;
    }
#else
    const uint64_t run = 0x0001000100010001ull * value;
    for (unsigned m = from;; m += 4) {
        uint64_t four;
        std::memcpy(&four, freq + m, sizeof four);
        uint64_t differ = four ^ run;
        if (differ) {
            unsigned lane = static_cast<unsigned>(
                (std::endian::native == std::endian::little ? __builtin_ctzll(differ)
                                                            : __builtin_clzll(differ)) / 16);
            return m + lane - 1;
        }
    }
#endif
}

// Makes p the parent of the node whose child entry is c: of both children
// when c names a pair, of the leaf's position when c names a symbol.
inline void LzhSetParent(LzhLink* link, unsigned c, unsigned p)
{
    link[c].parent = static_cast<uint16_t>(p);
    link[c + (c < LZH_TABLE_SIZE)].parent = static_cast<uint16_t>(p);
}

// The nodes at positions n and l, of equal counts, trade places: only
// their child entries change hands.
inline void LzhSwapNodes(LzhLink* link, unsigned n, unsigned l)
{
    unsigned i = link[n].child;
    unsigned j = link[l].child;
    link[n].child = static_cast<uint16_t>(j);
    link[l].child = static_cast<uint16_t>(i);
    LzhSetParent(link, i, l);
    LzhSetParent(link, j, n);
}

// Counts one more of symbol s and moves nodes so the order holds again.
// A node whose count is about to pass the next one trades places with the
// last node of its run of equal counts; as both counts are equal, only the
// child entries change hands.
// LzhTreeUpdateFrom does the counting from the node at position n up and
// answers the count the last nodes to move had before (0: none moved).
inline unsigned LzhTreeUpdateFrom(LzhTree* tree, unsigned n)
{
    uint16_t* freq = tree->freq;
    LzhLink* link = tree->link;
    unsigned moved = 0;
    do {
        unsigned f = freq[n];
        if (f == freq[n + 1]) {
            unsigned l = LzhEndOfRun(freq, n + 2);
            LzhSwapNodes(link, n, l);
            n = l;
            moved = f;
        }
        freq[n] = static_cast<uint16_t>(f + 1);
        n = link[n].parent;
    } while (n != 0);
    return moved;
}

inline void LzhTreeUpdate(LzhTree* tree, unsigned s)
{
    if (tree->freq[LZH_ROOT] == LZH_MAX_FREQ)
        LzhTreeRebuild(tree);
    LzhTreeUpdateFrom(tree, tree->link[s + LZH_TABLE_SIZE].parent);
}

// The symbol's code length and its bits, first bit lowest; the encoder's
// view of the tree.
struct LzhCode {
    uint32_t bits;
    unsigned length;
};

inline LzhCode LzhSymbolCode(const LzhTree* tree, unsigned s)
{
    LzhCode code{0, 0};
    for (unsigned k = tree->link[s + LZH_TABLE_SIZE].parent; k != LZH_ROOT; k = tree->link[k].parent)
        code.bits = (code.bits << 1) | (k & 1), code.length++;
    return code;
}

// The fixed code for the upper six bits of a distance, indexed by the first
// eight bits of the code: the upper bits and the code's length in bits.
struct LzhDistanceCode {
    uint8_t upper[256];
    uint8_t length[256];
    // The inverse, for the encoder: the first byte of each upper value's
    // range (its code in the top bits) and the code length.
    uint8_t code[64];
    uint8_t codeLength[64];
};

constexpr LzhDistanceCode LzhMakeDistanceCode()
{
    // For each code length, how many upper values share it; a value of
    // length L spans 2^(8-L) first bytes.
    constexpr unsigned valuesOfLength[9] = {0, 0, 0, 1, 3, 8, 12, 24, 16};
    LzhDistanceCode table{};
    unsigned byte = 0;
    unsigned upper = 0;
    for (unsigned len = 3; len <= 8; len++) {
        for (unsigned v = 0; v < valuesOfLength[len]; v++, upper++) {
            table.code[upper] = static_cast<uint8_t>(byte);
            table.codeLength[upper] = static_cast<uint8_t>(len);
            for (unsigned k = 0; k < (1u << (8 - len)); k++, byte++) {
                table.upper[byte] = static_cast<uint8_t>(upper);
                table.length[byte] = static_cast<uint8_t>(len);
            }
        }
    }
    return table;
}

inline constexpr LzhDistanceCode LZH_DISTANCE_CODE = LzhMakeDistanceCode();

static_assert(LZH_DISTANCE_CODE.upper[0x1F] == 0 && LZH_DISTANCE_CODE.length[0x1F] == 3);
static_assert(LZH_DISTANCE_CODE.upper[0x20] == 1 && LZH_DISTANCE_CODE.length[0x4F] == 4);
static_assert(LZH_DISTANCE_CODE.upper[0x50] == 4 && LZH_DISTANCE_CODE.upper[0x8F] == 11);
static_assert(LZH_DISTANCE_CODE.upper[0x90] == 12 && LZH_DISTANCE_CODE.length[0xBF] == 6);
static_assert(LZH_DISTANCE_CODE.upper[0xC0] == 24 && LZH_DISTANCE_CODE.upper[0xEF] == 47);
static_assert(LZH_DISTANCE_CODE.upper[0xF0] == 48 && LZH_DISTANCE_CODE.upper[0xFF] == 63);
static_assert(LZH_DISTANCE_CODE.length[0xFF] == 8);
