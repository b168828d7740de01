#include "tools/lzh/LzhEncode.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "load/LzhTree.h"

namespace {

// A parse is a list of steps: a literal byte (below 256), or a match packed
// as length << 16 | distance, where the match starts distance + 1 bytes back.
using LzhParse = std::vector<uint32_t>;

inline uint32_t LiteralStep(uint8_t byte)
{
    return byte;
}

inline uint32_t MatchStep(unsigned length, unsigned distance)
{
    return (length << 16) | distance;
}

struct LzhBitWriter {
    std::vector<uint8_t> out;
    uint32_t buffer = 0;  // pending bits at the top
    unsigned count = 0;

    // Writes the low n bits of code (n <= 24), most significant first.
    void Put(uint32_t code, unsigned n)
    {
        buffer |= (code & ((1u << n) - 1)) << (32 - count - n);
        count += n;
        while (count >= 8) {
            out.push_back(static_cast<uint8_t>(buffer >> 24));
            buffer <<= 8;
            count -= 8;
        }
    }

    void Finish()
    {
        if (count)
            out.push_back(static_cast<uint8_t>(buffer >> 24));
        buffer = 0;
        count = 0;
    }
};

// Writes a parse through the adaptive tree and the fixed distance code.
std::vector<uint8_t> EmitParse(const LzhParse& parse)
{
    std::unique_ptr<LzhTree> tree(new LzhTree);
    LzhTreeStart(tree.get());
    LzhBitWriter writer;
    writer.out.reserve(parse.size() + 16);
    for (uint32_t step : parse) {
        unsigned symbol = step < 256 ? step : (step >> 16) + LZH_MATCH_BASE;
        // The code's first bit is the lowest of bits: send them in reverse.
        LzhCode code = LzhSymbolCode(tree.get(), symbol);
        uint32_t forward = 0;
        for (unsigned i = 0; i < code.length; i++)
            forward = (forward << 1) | ((code.bits >> i) & 1);
        if (code.length > 24) {
            writer.Put(forward >> 24, code.length - 24);
            writer.Put(forward & 0xFFFFFF, 24);
        } else {
            writer.Put(forward, code.length);
        }
        LzhTreeUpdate(tree.get(), symbol);
        if (step >= 256) {
            unsigned distance = step & 0xFFFF;
            unsigned upper = distance >> 6;
            unsigned len = LZH_DISTANCE_CODE.codeLength[upper];
            writer.Put(LZH_DISTANCE_CODE.code[upper] >> (8 - len), len);
            writer.Put(distance & 0x3F, 6);
        }
    }
    writer.Finish();
    return std::move(writer.out);
}

// ---- The classic binary-tree match finder ----

constexpr unsigned N = LZH_RING_SIZE;
constexpr unsigned F = LZH_MAX_MATCH;
constexpr unsigned NIL = N;

struct ClassicState {
    uint8_t text[N + F - 1];
    unsigned lson[N + 1];
    unsigned rson[N + 257];
    unsigned dad[N + 1];
    unsigned matchPosition;
    unsigned matchLength;
    bool nearestOnTie;
};

void ClassicInit(ClassicState& st)
{
    for (unsigned i = N + 1; i <= N + 256; i++)
        st.rson[i] = NIL;
    for (unsigned i = 0; i < N; i++)
        st.dad[i] = NIL;
}

void ClassicInsert(ClassicState& st, unsigned r)
{
    int cmp = 1;
    const uint8_t* key = &st.text[r];
    unsigned p = N + 1 + key[0];
    st.rson[r] = st.lson[r] = NIL;
    st.matchLength = 0;
    for (;;) {
        if (cmp >= 0) {
            if (st.rson[p] != NIL) {
                p = st.rson[p];
            } else {
                st.rson[p] = r;
                st.dad[r] = p;
                return;
            }
        } else {
            if (st.lson[p] != NIL) {
                p = st.lson[p];
            } else {
                st.lson[p] = r;
                st.dad[r] = p;
                return;
            }
        }
        unsigned i;
        for (i = 1; i < F; i++) {
            cmp = key[i] - st.text[p + i];
            if (cmp != 0)
                break;
        }
        if (i > LZH_THRESHOLD) {
            unsigned position = ((r - p) & (N - 1)) - 1;
            if (i > st.matchLength) {
                st.matchPosition = position;
                st.matchLength = i;
                if (i >= F)
                    break;
            } else if (i == st.matchLength && st.nearestOnTie && position < st.matchPosition) {
                st.matchPosition = position;
            }
        }
    }
    // p matched all F bytes: r takes its place in the tree.
    st.dad[r] = st.dad[p];
    st.lson[r] = st.lson[p];
    st.rson[r] = st.rson[p];
    st.dad[st.lson[p]] = r;
    st.dad[st.rson[p]] = r;
    if (st.rson[st.dad[p]] == p)
        st.rson[st.dad[p]] = r;
    else
        st.lson[st.dad[p]] = r;
    st.dad[p] = NIL;
}

void ClassicDelete(ClassicState& st, unsigned p)
{
    if (st.dad[p] == NIL)
        return;
    unsigned q;
    if (st.rson[p] == NIL) {
        q = st.lson[p];
    } else if (st.lson[p] == NIL) {
        q = st.rson[p];
    } else {
        q = st.lson[p];
        if (st.rson[q] != NIL) {
            do {
                q = st.rson[q];
            } while (st.rson[q] != NIL);
            st.rson[st.dad[q]] = st.lson[q];
            st.dad[st.lson[q]] = st.dad[q];
            st.lson[q] = st.lson[p];
            st.dad[st.lson[p]] = q;
        }
        st.rson[q] = st.rson[p];
        st.dad[st.rson[p]] = q;
    }
    st.dad[q] = st.dad[p];
    if (st.rson[st.dad[p]] == p)
        st.rson[st.dad[p]] = q;
    else
        st.lson[st.dad[p]] = q;
    st.dad[p] = NIL;
}

LzhParse ClassicParse(const uint8_t* data, size_t size, bool nearestOnTie)
{
    LzhParse parse;
    if (size == 0)
        return parse;
    std::unique_ptr<ClassicState> state(new ClassicState);
    ClassicState& st = *state;
    std::memset(st.text, 0, sizeof st.text);
    st.nearestOnTie = nearestOnTie;
    st.matchPosition = 0;
    st.matchLength = 0;
    ClassicInit(st);
    size_t in = 0;
    unsigned s = 0;
    unsigned r = N - F;
    for (unsigned i = s; i < r; i++)
        st.text[i] = ' ';
    size_t len = 0;
    for (; len < F && in < size; len++)
        st.text[r + len] = data[in++];
    for (unsigned i = 1; i <= F; i++)
        ClassicInsert(st, r - i);
    ClassicInsert(st, r);
    do {
        if (st.matchLength > len)
            st.matchLength = static_cast<unsigned>(len);
        if (st.matchLength <= LZH_THRESHOLD) {
            st.matchLength = 1;
            parse.push_back(LiteralStep(st.text[r]));
        } else {
            parse.push_back(MatchStep(st.matchLength, st.matchPosition));
        }
        unsigned last = st.matchLength;
        unsigned i = 0;
        for (; i < last && in < size; i++) {
            uint8_t c = data[in++];
            ClassicDelete(st, s);
            st.text[s] = c;
            if (s < F - 1)
                st.text[s + N] = c;
            s = (s + 1) & (N - 1);
            r = (r + 1) & (N - 1);
            ClassicInsert(st, r);
        }
        while (i++ < last) {
            ClassicDelete(st, s);
            s = (s + 1) & (N - 1);
            r = (r + 1) & (N - 1);
            if (--len)
                ClassicInsert(st, r);
        }
    } while (len > 0);
    return parse;
}

// ---- The cost-driven parse ----

constexpr unsigned CHAIN_LIMIT = 1024;
constexpr unsigned HASH_BITS = 15;

// Bits each choice is expected to cost, from symbol counts.
struct LzhCosts {
    float symbol[LZH_SYMBOLS];
    float distance[64];  // by the distance's upper six bits
};

LzhCosts CostsFromCounts(const uint32_t* counts)
{
    LzhCosts costs;
    double total = 0;
    for (unsigned s = 0; s < LZH_SYMBOLS; s++)
        total += counts[s] + 0.5;
    for (unsigned s = 0; s < LZH_SYMBOLS; s++)
        costs.symbol[s] = static_cast<float>(std::log2(total / (counts[s] + 0.5)));
    for (unsigned u = 0; u < 64; u++)
        costs.distance[u] = static_cast<float>(LZH_DISTANCE_CODE.codeLength[u] + 6);
    return costs;
}

void CountParse(const LzhParse& parse, uint32_t* counts)
{
    std::fill(counts, counts + LZH_SYMBOLS, 0);
    for (uint32_t step : parse)
        counts[step < 256 ? step : (step >> 16) + LZH_MATCH_BASE]++;
}

// The nearest distance for each match length at every position, found once
// and reused by every parse.  The text is seen as the ring's start: 4066
// spaces, then the data.
struct MatchTable {
    // For position i: entries [start[i], start[i+1]) of (length, distance)
    // pairs, each length the longest reached at that distance, nearest first.
    std::vector<uint32_t> start;
    std::vector<uint32_t> pairs;
};

MatchTable FindMatches(const uint8_t* data, size_t size)
{
    MatchTable table;
    std::vector<uint8_t> text(LZH_START_POS + size);
    std::memset(text.data(), ' ', LZH_START_POS);
    std::memcpy(text.data() + LZH_START_POS, data, size);
    const size_t end = text.size();
    constexpr uint32_t NONE = 0xFFFFFFFFu;
    std::vector<uint32_t> head(size_t(1) << HASH_BITS, NONE);
    std::vector<uint32_t> prev(LZH_RING_SIZE, NONE);
    auto hash = [&](size_t p) {
        uint32_t v = (uint32_t(text[p]) << 16) | (uint32_t(text[p + 1]) << 8) | text[p + 2];
        return (v * 2654435761u) >> (32 - HASH_BITS);
    };
    auto insert = [&](size_t p) {
        if (p + 2 < end) {
            uint32_t h = hash(p);
            prev[p & LZH_RING_MASK] = head[h];
            head[h] = static_cast<uint32_t>(p);
        }
    };
    for (size_t p = 0; p < LZH_START_POS; p++)
        insert(p);
    table.start.reserve(size + 1);
    for (size_t r = LZH_START_POS; r < end; r++) {
        table.start.push_back(static_cast<uint32_t>(table.pairs.size()));
        size_t maxLen = std::min<size_t>(LZH_MAX_MATCH, end - r);
        if (maxLen > LZH_THRESHOLD) {
            size_t lowest = r >= LZH_RING_SIZE ? r - LZH_RING_SIZE : 0;
            unsigned best = LZH_THRESHOLD;
            uint32_t p = head[hash(r)];
            for (unsigned steps = 0; p != NONE && p >= lowest && p < r && steps < CHAIN_LIMIT; steps++) {
                if (text[p + best] == text[r + best]) {
                    unsigned len = 0;
                    while (len < maxLen && text[p + len] == text[r + len])
                        len++;
                    if (len > best) {
                        best = len;
                        table.pairs.push_back((len << 16) | static_cast<uint32_t>(r - p - 1));
                        if (len >= maxLen)
                            break;
                    }
                }
                uint32_t next = prev[p & LZH_RING_MASK];
                if (next >= p)
                    break;
                p = next;
            }
        }
        insert(r);
    }
    table.start.push_back(static_cast<uint32_t>(table.pairs.size()));
    return table;
}

LzhParse CostParse(const uint8_t* data, size_t size, const MatchTable& matches, const LzhCosts& costs)
{
    std::vector<float> cost(size + 1, INFINITY);
    std::vector<uint32_t> choice(size + 1, 0);
    cost[0] = 0;
    for (size_t i = 0; i < size; i++) {
        float here = cost[i];
        float lit = here + costs.symbol[data[i]];
        if (lit < cost[i + 1]) {
            cost[i + 1] = lit;
            choice[i + 1] = LiteralStep(data[i]);
        }
        unsigned length = LZH_THRESHOLD + 1;
        for (uint32_t k = matches.start[i]; k < matches.start[i + 1]; k++) {
            unsigned reach = matches.pairs[k] >> 16;
            unsigned distance = matches.pairs[k] & 0xFFFF;
            float base = here + costs.distance[distance >> 6];
            for (; length <= reach; length++) {
                float c = base + costs.symbol[length + LZH_MATCH_BASE];
                if (c < cost[i + length]) {
                    cost[i + length] = c;
                    choice[i + length] = MatchStep(length, distance);
                }
            }
        }
    }
    LzhParse parse;
    for (size_t i = size; i > 0;) {
        uint32_t step = choice[i];
        parse.push_back(step);
        i -= step < 256 ? 1 : step >> 16;
    }
    std::reverse(parse.begin(), parse.end());
    return parse;
}

}  // namespace

std::vector<uint8_t> LzhEncodeClassic(const uint8_t* data, size_t size, bool nearestOnTie)
{
    return EmitParse(ClassicParse(data, size, nearestOnTie));
}

std::vector<uint8_t> LzhEncode(const uint8_t* data, size_t size)
{
    if (size == 0)
        return {};
    LzhParse classic = ClassicParse(data, size, false);
    std::vector<uint8_t> best = EmitParse(classic);
    std::vector<uint8_t> nearest = LzhEncodeClassic(data, size, true);
    if (nearest.size() < best.size())
        best = std::move(nearest);

    // Refine symbol costs over a few rounds, starting from the classic parse.
    MatchTable matches = FindMatches(data, size);
    uint32_t counts[LZH_SYMBOLS];
    CountParse(classic, counts);
    for (int round = 0; round < 3; round++) {
        LzhParse parse = CostParse(data, size, matches, CostsFromCounts(counts));
        std::vector<uint8_t> out = EmitParse(parse);
        if (out.size() < best.size())
            best = std::move(out);
        CountParse(parse, counts);
    }
    return best;
}
