// The adaptive Huffman tree of the LZH method, shared by the decoder and the
// encoder, and the method's constants and fixed distance code.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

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

// Nodes are ordered by frequency; the children of node n are child[n] and
// child[n] + 1, always an even and the next odd index.  A child entry of
// LZH_TABLE_SIZE or more is a leaf for symbol (entry - LZH_TABLE_SIZE);
// parent[LZH_TABLE_SIZE + s] is the node of symbol s's leaf.
// The scan for the end of a run of equal counts reads four counts at a time,
// so the stop entries run on for three more.
constexpr unsigned LZH_FREQ_STOPS = 4;

struct LzhTree {
    uint16_t freq[LZH_TABLE_SIZE + LZH_FREQ_STOPS];  // entries from 567 on hold 0xFFFF
    uint16_t child[LZH_TABLE_SIZE];
    uint16_t parent[LZH_TABLE_SIZE + LZH_SYMBOLS];
};

void LzhTreeStart(LzhTree* tree);
// Halves every leaf's count and builds the tree anew from them.
void LzhTreeRebuild(LzhTree* tree);

// The last index of the run of counts equal to freq[from].
inline unsigned LzhEndOfRun(const uint16_t* freq, unsigned from)
{
    const uint64_t run = 0x0001000100010001ull * freq[from];
    unsigned m = from + 1;
    for (;;) {
        uint64_t four;
        std::memcpy(&four, freq + m, sizeof four);
        uint64_t differ = four ^ run;
        if (differ) {
            // The first differing count, in memory order.
            unsigned lane = static_cast<unsigned>(
                (std::endian::native == std::endian::little ? __builtin_ctzll(differ)
                                                            : __builtin_clzll(differ)) / 16);
            return m + lane - 1;
        }
        m += 4;
    }
}

// Counts one more of symbol s and moves nodes so the order holds again.
inline void LzhTreeUpdate(LzhTree* tree, unsigned s)
{
    uint16_t* freq = tree->freq;
    uint16_t* child = tree->child;
    uint16_t* parent = tree->parent;
    if (freq[LZH_ROOT] == LZH_MAX_FREQ)
        LzhTreeRebuild(tree);
    unsigned n = parent[s + LZH_TABLE_SIZE];
    do {
        unsigned k = ++freq[n];
        if (k > freq[n + 1]) {
            // Exchange n with the last node whose count is still below k.
            // Counts never fall, so that is the last of the run of k - 1
            // that starts at n + 1; look at four counts at a time.
            unsigned l = LzhEndOfRun(freq, n + 1);
            freq[n] = freq[l];
            freq[l] = static_cast<uint16_t>(k);
            unsigned i = child[n];
            parent[i] = static_cast<uint16_t>(l);
            if (i < LZH_TABLE_SIZE)
                parent[i + 1] = static_cast<uint16_t>(l);
            unsigned j = child[l];
            child[l] = static_cast<uint16_t>(i);
            parent[j] = static_cast<uint16_t>(n);
            if (j < LZH_TABLE_SIZE)
                parent[j + 1] = static_cast<uint16_t>(n);
            child[n] = static_cast<uint16_t>(j);
            n = l;
        }
        n = parent[n];
    } while (n != 0);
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
