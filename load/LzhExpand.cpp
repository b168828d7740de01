#include "load/LzhExpand.h"

#include <cstring>

#include "load/LzhTree.h"

namespace {

// Decoder state lives in fixed storage and serves one expansion at a time.
LzhTree lzhTree;
uint8_t lzhRing[LZH_RING_SIZE];

// Output is built in a window: the last ring's worth of bytes, then up to
// a chunk of new ones, handed to the sink each time the chunk fills.  A
// match so always copies from bytes laid out in order before it.  The
// slack takes the over-long copies of the match loop.
constexpr unsigned WINDOW_HISTORY = LZH_RING_SIZE;
constexpr unsigned WINDOW_CHUNK = 1u << 15;
constexpr unsigned WINDOW_SLACK = 64;
uint8_t lzhWindow[WINDOW_HISTORY + WINDOW_CHUNK + WINDOW_SLACK];

// Compressed bytes from a source that is not plain memory are fetched into
// this buffer a run at a time.
constexpr unsigned STAGE_SIZE = 4096;
uint8_t lzhStage[STAGE_SIZE];

// The first PREFIX_BITS bits of a code, looked up: the positions the walk
// down takes, how many bits it takes (fewer for a leaf above that depth)
// and the child entry it ends at.  An entry holds while its generation is
// the current one.  When a node it passes moves, the entries that pass
// that node are marked stale; a rebuild starts a new generation.
constexpr unsigned PREFIX_BITS = 5;
struct alignas(16) LzhPrefix {
    uint16_t generation;
    uint16_t child;
    uint16_t used;
    uint16_t path[PREFIX_BITS];
};
// Sixteen bytes: an entry never straddles two cache lines.
static_assert(sizeof(LzhPrefix) == 16);
LzhPrefix lzhPrefix[1u << PREFIX_BITS];
uint16_t lzhGeneration;
// For each position whose child entry the table has read, the entries
// whose walk passes there (the first and how many, 0 when none).
uint16_t lzhSeenFirst[LZH_TABLE_SIZE];
uint16_t lzhSeenCount[LZH_TABLE_SIZE];

// The node at position n moves: the entries that pass it no longer hold.
inline void LzhForgetNode(unsigned n)
{
    if (lzhSeenCount[n]) {
        for (unsigned k = 0; k < lzhSeenCount[n]; k++)
            lzhPrefix[lzhSeenFirst[n] + k].generation = 0;
        lzhSeenCount[n] = 0;
    }
}

void LzhForgetPrefixes()
{
    // A generation number is never reused while an entry may hold it.
    if (++lzhGeneration == 0) {
        std::memset(lzhPrefix, 0, sizeof lzhPrefix);
        lzhGeneration = 1;
    }
    std::memset(lzhSeenCount, 0, sizeof lzhSeenCount);
}

[[gnu::noinline]] const LzhPrefix* LzhFillPrefix(unsigned index)
{
    LzhPrefix* prefix = &lzhPrefix[index];
    const LzhLink* link = lzhTree.link;
    unsigned n = link[LZH_ROOT].child;
    unsigned used = 0;
    for (unsigned k = 0; k < PREFIX_BITS; k++)
        prefix->path[k] = LZH_SPARE;
    do {
        n += (index >> (PREFIX_BITS - 1 - used)) & 1;
        prefix->path[used++] = static_cast<uint16_t>(n);
        unsigned shift = PREFIX_BITS - used;
        lzhSeenFirst[n] = static_cast<uint16_t>((index >> shift) << shift);
        lzhSeenCount[n] = static_cast<uint16_t>(1u << shift);
        n = link[n].child;
    } while (n < LZH_TABLE_SIZE && used < PREFIX_BITS);
    prefix->child = static_cast<uint16_t>(n);
    prefix->used = static_cast<uint16_t>(used);
    prefix->generation = lzhGeneration;
    return prefix;
}

// The node at position n, whose count equals the next one's, trades
// places with the last of that run of equal counts; answers where it went.
// The table entries that pass either node are marked stale.
[[gnu::noinline]] unsigned LzhMoveNode(unsigned n)
{
    unsigned l = LzhEndOfRun(lzhTree.freq, n + 2);
    LzhForgetNode(n);
    LzhForgetNode(l);
    LzhSwapNodes(lzhTree.link, n, l);
    return l;
}

// LzhTreeUpdateFrom, with LzhMoveNode.  The root's parent is the node
// beyond it, so the climb may overshoot the root by a step and need only
// test for its end every second step: the processor foresees the end of
// that loop more often than the exact step that reaches the root.
[[gnu::noinline]] void LzhUpdateFrom(unsigned n)
{
    uint16_t* freq = lzhTree.freq;
    const LzhLink* link = lzhTree.link;
    freq[LZH_BEYOND] = 0;
    do {
        for (unsigned k = 0; k < 2; k++) {
            unsigned f = freq[n];
            if (f == freq[n + 1])
                n = LzhMoveNode(n);
            freq[n] = static_cast<uint16_t>(f + 1);
            n = link[n].parent;
        }
    } while (n != LZH_BEYOND);
}

// A node on the decoded path at position m, whose count f equals the next
// one's, moves and is counted.  Answers whether its parent is still
// above, the position at the path's next level; if not, counts on from
// its new parent up.
[[gnu::noinline]] bool LzhMoveOnPath(unsigned m, unsigned f, unsigned above)
{
    m = LzhMoveNode(m);
    lzhTree.freq[m] = static_cast<uint16_t>(f + 1);
    unsigned up = lzhTree.link[m].parent;
    if (up == above)
        return true;
    LzhUpdateFrom(up);
    return false;
}

inline uint64_t LoadBigEndian64(const uint8_t* p)
{
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    if constexpr (std::endian::native == std::endian::little)
        v = __builtin_bswap64(v);
    return v;
}

// The bit reader: bits leave the buffer from its top.  Bytes come from
// [next, end) in memory; once they and the source run out every bit is 0.
struct LzhBits {
    uint64_t buffer;
    unsigned count;       // valid bits at the top of buffer
    const uint8_t* next;  // the next byte to take
    const uint8_t* end;
    uint32_t left;        // bytes the source may still deliver into the stage
    PtrCell* source;
    uint16_t ptrType;
};

// Brings more bytes into the stage, keeping the ones not yet taken.
void LzhRestage(LzhBits& bits)
{
    size_t keep = static_cast<size_t>(bits.end - bits.next);
    std::memmove(lzhStage, bits.next, keep);
    uint8_t* at = lzhStage + keep;
    uint8_t* stop = lzhStage + STAGE_SIZE;
    while (at < stop && bits.left) {
        int b = FetchPtr(bits.source, bits.ptrType);
        if (b < 0) {
            // DEVIATION: a source that ends early gives zero bits, not
            // its end value smeared across the buffer.
            bits.left = 0;
            break;
        }
        *at++ = static_cast<uint8_t>(b);
        bits.left--;
    }
    bits.next = lzhStage;
    bits.end = at;
}

// The refill for the last few bytes: one at a time, then zero bits.  The
// reader goes in and out by value, so that the decoding loop can keep it
// in registers: its address never escapes.
[[gnu::noinline]] LzhBits LzhRefillSlow(LzhBits bits)
{
    if (bits.left && bits.end - bits.next < 8)
        LzhRestage(bits);
    if (bits.end - bits.next >= 8) {
        bits.buffer |= LoadBigEndian64(bits.next) >> bits.count;
        bits.next += (63 - bits.count) >> 3;
        bits.count |= 56;
        return bits;
    }
    while (bits.count <= 56 && bits.next < bits.end) {
        bits.buffer |= static_cast<uint64_t>(*bits.next++) << (56 - bits.count);
        bits.count += 8;
    }
    if (bits.next == bits.end)
        bits.count = 64;
    return bits;
}

// Leaves at least 57 bits in the buffer.
inline void LzhRefill(LzhBits& bits)
{
    if (bits.end - bits.next >= 8) [[likely]] {
        bits.buffer |= LoadBigEndian64(bits.next) >> bits.count;
        bits.next += (63 - bits.count) >> 3;
        bits.count |= 56;
    } else {
        bits = LzhRefillSlow(bits);
    }
}

// Hands n bytes to the sink.
void LzhFlush(PtrCell& sink, uint16_t ptrType, const uint8_t* bytes, uint32_t n)
{
    switch (ptrType & PTR_OUT_MASK) {
    case OUT_MEMORY:
        std::memcpy(sink.memory, bytes, n);
        sink.memory += n;
        break;
    case OUT_STREAM:
        std::fwrite(bytes, 1, n, sink.stream);
        break;
    default:
        for (uint32_t i = 0; i < n; i++)
            WritePtr(&sink, bytes[i], ptrType);
        break;
    }
}

// Copies a match of length bytes (at most 32) from distance bytes back;
// the copy may overlap its source and may write up to 31 bytes past its
// end.
inline void LzhCopyMatch(uint8_t* to, unsigned distance, unsigned length)
{
    const uint8_t* from = to - distance;
    if (distance >= 16) {
        // Every length fits two sixteen-byte moves; the second reads what
        // the first wrote when the match overlaps itself.
        uint8_t sixteen[16];
        std::memcpy(sixteen, from, 16);
        std::memcpy(to, sixteen, 16);
        std::memcpy(sixteen, from + 16, 16);
        std::memcpy(to + 16, sixteen, 16);
    } else if (distance >= 8) {
        for (unsigned k = 0; k < length; k += 8) {
            uint64_t eight;
            std::memcpy(&eight, from + k, 8);
            std::memcpy(to + k, &eight, 8);
        }
    } else if (distance == 1) {
        std::memset(to, from[0], length);
    } else {
        for (unsigned k = 0; k < length; k++)
            to[k] = from[k];
    }
}

}  // namespace

uint32_t LzhExpand(PtrCell source, PtrCell sink, uint32_t expandedLength, uint32_t compressedLength,
                   uint16_t ptrType)
{
    if (expandedLength == 0)
        return 0;
    switch (ptrType & PTR_OUT_MASK) {
    case OUT_HANDLE:
    case OUT_RESERVED:
        // Refused before a byte is decoded, as at the first byte written.
        PtrRefuse();
    default:
        break;
    }

    LzhBits bits{0, 0, nullptr, nullptr, 0, &source, ptrType};
    if ((ptrType & PTR_IN_MASK) == IN_MEMORY) {
        bits.next = source.memory;
        bits.end = source.memory + compressedLength;
    } else {
        bits.next = bits.end = lzhStage;
        bits.left = compressedLength;
    }

    LzhTreeStart(&lzhTree);
    // The rebuild keeps the root's parent.
    lzhTree.link[LZH_ROOT].parent = LZH_BEYOND;
    std::memset(lzhPrefix, 0, sizeof lzhPrefix);
    lzhGeneration = 0;
    LzhForgetPrefixes();
    // Positions from the start position on keep what the last expansion
    // left there; a well-formed stream writes each before reading it.
    std::memset(lzhRing, ' ', LZH_START_POS);
    // Window byte i stands for ring position (LZH_START_POS + i) mod 4096.
    uint8_t* const window = lzhWindow;
    const unsigned start = LZH_START_POS & LZH_RING_MASK;
    std::memcpy(window, lzhRing + start, LZH_RING_SIZE - start);
    std::memcpy(window + (LZH_RING_SIZE - start), lzhRing, start);

    const LzhLink* link = lzhTree.link;
    uint16_t* freq = lzhTree.freq;
    uint8_t* out = window + WINDOW_HISTORY;
    uint32_t owed = expandedLength;  // bytes still to hand to the sink
    uint64_t made = 0;               // bytes made, a cut last match's tail included
    for (;;) {
        // Decode until the chunk is full or every byte owed is made.
        uint32_t room = WINDOW_CHUNK - static_cast<uint32_t>(out - (window + WINDOW_HISTORY));
        uint8_t* const stop = out + (owed < room ? owed : room);
        uint8_t* const chunkStart = window + WINDOW_HISTORY;
        while (out < stop) {
            // A code is at most 23 bits and a distance 14, within the 56
            // bits a refill leaves.
            LzhRefill(bits);
            uint64_t buffer = bits.buffer;
            // Walk down, noting each position taken.  The counts keep the
            // tree a Huffman tree of at most 0x8000 in all, so no path is
            // longer than 23.
            // The first steps come from the table of prefixes.
            uint16_t path[32];
            const LzhPrefix* prefix = &lzhPrefix[buffer >> (64 - PREFIX_BITS)];
            if (prefix->generation != lzhGeneration) [[unlikely]]
                prefix = LzhFillPrefix(static_cast<unsigned>(buffer >> (64 - PREFIX_BITS)));
            std::memcpy(path, prefix->path, sizeof prefix->path);
            unsigned used = prefix->used;
            unsigned n = prefix->child;
            buffer <<= used;
            while (n < LZH_TABLE_SIZE) {
                n += static_cast<unsigned>(buffer >> 63);
                path[used++] = static_cast<uint16_t>(n);
                n = link[n].child;
                buffer <<= 1;
            }
            unsigned c = n - LZH_TABLE_SIZE;
            // Count it, back up the same path: the positions are known, so
            // the steps do not wait on each other.  A node that moves to
            // a place under another parent leaves the path; from there on
            // the parents are followed.
            if (freq[LZH_ROOT] == LZH_MAX_FREQ) [[unlikely]] {
                LzhTreeRebuild(&lzhTree);
                LzhForgetPrefixes();
                LzhUpdateFrom(link[n].parent);
            } else {
                // Below the table's depth as many steps as the walk took,
                // then always PREFIX_BITS (padded with the spare
                // position), so that loop runs the same way each time.
                freq[LZH_SPARE] = 0;
                auto step = [&](unsigned level) {
                    unsigned m = path[level];
                    unsigned f = freq[m];
                    if (f == freq[m + 1]) [[unlikely]]
                        return LzhMoveOnPath(m, f, level ? path[level - 1] : LZH_ROOT);
                    freq[m] = static_cast<uint16_t>(f + 1);
                    return true;
                };
                bool on = true;
                for (unsigned level = used; on && level > PREFIX_BITS;)
                    on = step(--level);
                for (unsigned level = PREFIX_BITS; on && level > 0;)
                    on = step(--level);
                if (on)
                    freq[LZH_ROOT]++;
            }
            if (c < 256) {
                *out++ = static_cast<uint8_t>(c);
                bits.buffer = buffer;
                bits.count -= used;
                continue;
            }
            // The first byte gives the distance's upper six bits and how
            // many bits complete the lower six (1 to 6 more).
            unsigned i = static_cast<unsigned>(buffer >> 56);
            unsigned upper = static_cast<unsigned>(LZH_DISTANCE_CODE.upper[i]) << 6;
            unsigned more = LZH_DISTANCE_CODE.length[i] - 2u;
            buffer <<= 8;
            i = (i << more) | static_cast<unsigned>(buffer >> (64 - more));
            bits.buffer = buffer << more;
            bits.count -= used + 8 + more;
            unsigned distance = (upper | (i & 0x3F)) + 1;
            unsigned length = c - LZH_MATCH_BASE;
            LzhCopyMatch(out, distance, length);
            out += length;
        }
        // DEVIATION: a damaged stream's last match may run past the
        // expanded length; its extra bytes go to the ring only, never to
        // the sink.
        uint32_t made_here = static_cast<uint32_t>(out - chunkStart);
        uint32_t give = made_here < owed ? made_here : owed;
        made += made_here;
        LzhFlush(sink, ptrType, chunkStart, give);
        owed -= give;
        if (owed == 0)
            break;
        std::memmove(window, out - WINDOW_HISTORY, WINDOW_HISTORY);
        out = window + WINDOW_HISTORY;
    }
    // The ring keeps the last 4096 bytes made, for the next expansion.
    const uint8_t* last = out - WINDOW_HISTORY;
    const unsigned end = static_cast<unsigned>((LZH_START_POS + made) & LZH_RING_MASK);
    std::memcpy(lzhRing + end, last, LZH_RING_SIZE - end);
    std::memcpy(lzhRing, last + (LZH_RING_SIZE - end), end);
    return expandedLength;
}
