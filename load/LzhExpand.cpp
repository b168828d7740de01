#include "load/LzhExpand.h"

#include <cstring>

#include "load/LzhTree.h"

namespace {

// Decoder state lives in fixed storage and serves one expansion at a time.
LzhTree lzhTree;
uint8_t lzhRing[LZH_RING_SIZE];

// The bit reader.  Its buffer is wider than the original's 16 bits so that
// bytes are fetched in runs, but bits leave it in the same order: the top
// bit is the next one.  Once the compressed bytes run out every bit is 0.
struct LzhBits {
    uint64_t buffer;
    unsigned count;     // valid bits at the top of buffer
    uint32_t left;      // compressed bytes the source may still deliver
};

// WORD is the ptr-type word when it is known at compile time, 0 otherwise;
// the known forms let FetchPtr and WritePtr fold into the hot loop.
template <uint16_t WORD>
inline void LzhRefill(LzhBits& bits, PtrCell& source, uint16_t ptrType)
{
    const uint16_t word = WORD ? WORD : ptrType;
    while (bits.count <= 56) {
        if (bits.left == 0) {
            bits.count = 64;
            return;
        }
        int b = FetchPtr(&source, word);
        if (b < 0) {
            // DEVIATION: a source that ends early gives zero bits, not
            // its end value smeared across the buffer.
            bits.left = 0;
            bits.count = 64;
            return;
        }
        bits.left--;
        bits.buffer |= static_cast<uint64_t>(b & 0xFF) << (56 - bits.count);
        bits.count += 8;
    }
}

template <uint16_t WORD>
inline unsigned LzhInputBit(LzhBits& bits, PtrCell& source, uint16_t ptrType)
{
    if (bits.count == 0)
        LzhRefill<WORD>(bits, source, ptrType);
    unsigned bit = static_cast<unsigned>(bits.buffer >> 63);
    bits.buffer <<= 1;
    bits.count--;
    return bit;
}

template <uint16_t WORD>
inline unsigned LzhDecodeSymbol(LzhBits& bits, PtrCell& source, uint16_t ptrType)
{
    if (bits.count < 32)
        LzhRefill<WORD>(bits, source, ptrType);
    const uint16_t* child = lzhTree.child;
    unsigned n = child[LZH_ROOT];
    while (n < LZH_TABLE_SIZE)
        n = child[n + LzhInputBit<WORD>(bits, source, ptrType)];
    unsigned symbol = n - LZH_TABLE_SIZE;
    LzhTreeUpdate(&lzhTree, symbol);
    return symbol;
}

template <uint16_t WORD>
inline unsigned LzhDecodeDistance(LzhBits& bits, PtrCell& source, uint16_t ptrType)
{
    if (bits.count < 14)
        LzhRefill<WORD>(bits, source, ptrType);
    // The first byte gives the upper six bits and how many bits complete
    // the lower six (1 to 6 more).
    unsigned i = static_cast<unsigned>(bits.buffer >> 56);
    unsigned upper = static_cast<unsigned>(LZH_DISTANCE_CODE.upper[i]) << 6;
    unsigned more = LZH_DISTANCE_CODE.length[i] - 2u;
    bits.buffer <<= 8;
    i = (i << more) | static_cast<unsigned>(bits.buffer >> (64 - more));
    bits.buffer <<= more;
    bits.count -= 8 + more;
    return upper | (i & 0x3F);
}

template <uint16_t WORD>
uint32_t LzhExpandAs(PtrCell source, PtrCell sink, uint32_t expandedLength, uint32_t compressedLength,
                     uint16_t ptrType)
{
    const uint16_t word = WORD ? WORD : ptrType;
    LzhBits bits{0, 0, compressedLength};
    LzhTreeStart(&lzhTree);
    // Positions from the start position on keep what the last expansion
    // left there; a well-formed stream writes each before reading it.
    std::memset(lzhRing, ' ', LZH_START_POS);
    uint8_t* ring = lzhRing;
    unsigned r = LZH_START_POS;
    uint32_t count = 0;
    while (count < expandedLength) {
        unsigned c = LzhDecodeSymbol<WORD>(bits, source, ptrType);
        if (c < 256) {
            WritePtr(&sink, static_cast<uint8_t>(c), word);
            ring[r] = static_cast<uint8_t>(c);
            r = (r + 1) & LZH_RING_MASK;
            count++;
            continue;
        }
        unsigned from = r - LzhDecodeDistance<WORD>(bits, source, ptrType) - 1;
        unsigned length = c - LZH_MATCH_BASE;
        // DEVIATION: a damaged stream's last match may run past the expanded
        // length; its extra bytes go to the ring only, never to the sink.
        uint32_t room = expandedLength - count;
        unsigned emit = length < room ? length : static_cast<unsigned>(room);
        unsigned k = 0;
        for (; k < emit; k++) {
            uint8_t b = ring[(from + k) & LZH_RING_MASK];
            WritePtr(&sink, b, word);
            ring[r] = b;
            r = (r + 1) & LZH_RING_MASK;
        }
        for (; k < length; k++) {
            ring[r] = ring[(from + k) & LZH_RING_MASK];
            r = (r + 1) & LZH_RING_MASK;
        }
        count += emit;
    }
    return count;
}

}  // namespace

uint32_t LzhExpand(PtrCell source, PtrCell sink, uint32_t expandedLength, uint32_t compressedLength,
                   uint16_t ptrType)
{
    if (expandedLength == 0)
        return 0;
    // Pick the kind once so the hot loop does not ask per byte.
    switch (ptrType & (PTR_IN_MASK | PTR_OUT_MASK)) {
    case IN_MEMORY | OUT_MEMORY:
        return LzhExpandAs<IN_MEMORY | OUT_MEMORY>(source, sink, expandedLength, compressedLength, ptrType);
    case IN_HANDLE | OUT_MEMORY:
        return LzhExpandAs<IN_HANDLE | OUT_MEMORY>(source, sink, expandedLength, compressedLength, ptrType);
    default:
        return LzhExpandAs<0>(source, sink, expandedLength, compressedLength, ptrType);
    }
}
