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

// The symbol a step is sent as.
inline unsigned StepSymbol(uint32_t step)
{
    return step < 256 ? step : (step >> 16) + LZH_MATCH_BASE;
}

// Writes steps through the adaptive tree and the fixed distance code.
void EmitSteps(LzhTree& tree, LzhBitWriter& writer, const uint32_t* steps, size_t count)
{
    for (size_t k = 0; k < count; k++) {
        uint32_t step = steps[k];
        unsigned symbol = StepSymbol(step);
        // The code's first bit is the lowest of bits: send them in reverse.
        LzhCode code = LzhSymbolCode(&tree, symbol);
        uint32_t forward = 0;
        for (unsigned i = 0; i < code.length; i++)
            forward = (forward << 1) | ((code.bits >> i) & 1);
        if (code.length > 24) {
            writer.Put(forward >> 24, code.length - 24);
            writer.Put(forward & 0xFFFFFF, 24);
        } else {
            writer.Put(forward, code.length);
        }
        LzhTreeUpdate(&tree, symbol);
        if (step >= 256) {
            unsigned distance = step & 0xFFFF;
            unsigned upper = distance >> 6;
            unsigned len = LZH_DISTANCE_CODE.codeLength[upper];
            writer.Put(LZH_DISTANCE_CODE.code[upper] >> (8 - len), len);
            writer.Put(distance & 0x3F, 6);
        }
    }
}

// The bits the steps take, sent through the tree; the tree counts them.
uint64_t CountBits(LzhTree& tree, const uint32_t* steps, size_t count)
{
    uint64_t bits = 0;
    for (size_t k = 0; k < count; k++) {
        uint32_t step = steps[k];
        unsigned symbol = StepSymbol(step);
        bits += LzhSymbolCode(&tree, symbol).length;
        LzhTreeUpdate(&tree, symbol);
        if (step >= 256)
            bits += LZH_DISTANCE_CODE.codeLength[(step & 0xFFFF) >> 6] + 6u;
    }
    return bits;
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
    unsigned matchPosition;  // the first found of the longest
    unsigned matchNearest;   // the nearest of the longest
    unsigned matchLength;
    // When set, each insert adds the matches it meets: each longer than
    // the last, the nearest of equals (length << 16 | distance).
    std::vector<uint32_t>* pairs;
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
    std::vector<uint32_t>* pairs = st.pairs;
    const size_t firstPair = pairs ? pairs->size() : 0;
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
            if (pairs) {
                uint32_t pair = (i << 16) | position;
                if (pairs->size() == firstPair || i > pairs->back() >> 16)
                    pairs->push_back(pair);
                else if (i == pairs->back() >> 16 && pair < pairs->back())
                    pairs->back() = pair;
            }
            if (i > st.matchLength) {
                st.matchPosition = st.matchNearest = position;
                st.matchLength = i;
                if (i >= F)
                    break;
            } else if (i == st.matchLength && position < st.matchNearest) {
                st.matchNearest = position;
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

// For each position of a block, the nearest distance for each match length:
// entries [start[i], start[i+1]) of (length << 16 | distance), each length
// the longest reached at that distance, nearest first.
struct MatchTable {
    std::vector<uint32_t> start;
    std::vector<uint32_t> pairs;
};

// The classic parse, a step at a time, in its two forms at once: the
// first found or the nearest of the longest matches (the same steps but
// for their distances).
class ClassicFinder {
public:
    // With matches set, the matches met at each data position are kept
    // there, in order, until taken.
    ClassicFinder(const uint8_t* data, size_t size, bool matches = false)
        : st_(new ClassicState), data_(data), size_(size), keep_(matches)
    {
        ClassicState& st = *st_;
        st.pairs = nullptr;
        std::memset(st.text, 0, sizeof st.text);
        st.matchPosition = 0;
        st.matchNearest = 0;
        st.matchLength = 0;
        ClassicInit(st);
        for (unsigned i = s_; i < r_; i++)
            st.text[i] = ' ';
        for (; len_ < F && in_ < size_; len_++)
            st.text[r_ + len_] = data_[in_++];
        if (len_ == 0)
            return;
        for (unsigned i = 1; i <= F; i++)
            ClassicInsert(st, r_ - i);
        Insert();
    }

    // Moves the matches of data positions below to into table (the
    // positions taken last time onwards), keeping the rest.
    void TakeMatches(size_t to, MatchTable& table)
    {
        size_t count = to - taken_;
        table.start.assign(starts_.begin(), starts_.begin() + static_cast<std::ptrdiff_t>(count + 1));
        uint32_t end = table.start.back();
        table.pairs.assign(pairs_.begin(), pairs_.begin() + end);
        pairs_.erase(pairs_.begin(), pairs_.begin() + end);
        starts_.erase(starts_.begin(), starts_.begin() + static_cast<std::ptrdiff_t>(count));
        for (uint32_t& s : starts_)
            s -= end;
        taken_ = to;
    }

    // The next step in both forms; false after the last.
    bool Next(uint32_t& step, uint32_t& nearest)
    {
        if (len_ == 0)
            return false;
        ClassicState& st = *st_;
        if (st.matchLength > len_)
            st.matchLength = static_cast<unsigned>(len_);
        if (st.matchLength <= LZH_THRESHOLD) {
            st.matchLength = 1;
            step = nearest = LiteralStep(st.text[r_]);
        } else {
            step = MatchStep(st.matchLength, st.matchPosition);
            nearest = MatchStep(st.matchLength, st.matchNearest);
        }
        unsigned last = st.matchLength;
        unsigned i = 0;
        for (; i < last && in_ < size_; i++) {
            uint8_t c = data_[in_++];
            ClassicDelete(st, s_);
            st.text[s_] = c;
            if (s_ < F - 1)
                st.text[s_ + N] = c;
            s_ = (s_ + 1) & (N - 1);
            r_ = (r_ + 1) & (N - 1);
            Insert();
        }
        while (i++ < last) {
            ClassicDelete(st, s_);
            s_ = (s_ + 1) & (N - 1);
            r_ = (r_ + 1) & (N - 1);
            if (--len_)
                Insert();
        }
        return true;
    }

private:
    // Inserts the next data position, noting its matches when asked to.
    void Insert()
    {
        if (keep_) {
            if (starts_.empty())
                starts_.push_back(0);
            st_->pairs = &pairs_;
        }
        ClassicInsert(*st_, r_);
        if (keep_)
            starts_.push_back(static_cast<uint32_t>(pairs_.size()));
    }

    std::unique_ptr<ClassicState> st_;
    const uint8_t* data_;
    size_t size_;
    bool keep_;
    // Matches since position taken_: those of taken_ + k are
    // pairs_[starts_[k], starts_[k + 1]).
    size_t taken_ = 0;
    std::vector<uint32_t> starts_;
    std::vector<uint32_t> pairs_;
    size_t in_ = 0;
    unsigned s_ = 0;
    unsigned r_ = N - F;
    size_t len_ = 0;
};

// ---- The cost-driven parse ----

constexpr unsigned HASH_BITS = 12;

// How hard the encoder works.  Inputs the shell loads (below 64 KB) take
// milliseconds whatever is done, so they get the thorough search: long
// hash chains, three rounds, and of the classic parse (in both forms) and
// the rounds, the one that takes the fewest bytes is written.  Beyond, the
// matches the classic finder's tree meets are reused with short hash
// chains and one round, which is written: a second round saved too little
// output for the time it cost (README, Benchmarks).
struct Effort {
    unsigned chainLimit;
    int rounds;
    bool thorough;
};
constexpr Effort THOROUGH{1024, 3, true};
constexpr Effort QUICK{8, 1, false};
constexpr size_t THOROUGH_UP_TO = 0xFFFF;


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

// Positions are counted in the text the ring starts with: 4066 spaces,
// then the data.  The parse works a block at a time, so its tables stay
// the same size whatever the input's.
constexpr size_t BLOCK = size_t(1) << 16;

// A hash-chain match finder that goes through the text once, a block of
// positions at a time.
class MatchFinder {
public:
    MatchFinder(const uint8_t* data, size_t size, unsigned chainLimit)
        : chainLimit_(chainLimit), text_(LZH_START_POS + size), head_(size_t(1) << HASH_BITS, NONE), prev_(LZH_RING_SIZE, NONE)
    {
        std::memset(text_.data(), ' ', LZH_START_POS);
        if (size)
            std::memcpy(text_.data() + LZH_START_POS, data, size);
        for (size_t p = 0; p < LZH_START_POS; p++)
            Insert(p);
    }

    // The matches at data positions [from, to), which must follow the
    // last block found; at most chainLimit candidates each.
    void Find(size_t from, size_t to, MatchTable& table)
    {
        table.start.clear();
        table.pairs.clear();
        const size_t end = text_.size();
        const uint8_t* text = text_.data();
        for (size_t r = LZH_START_POS + from; r < LZH_START_POS + to; r++) {
            table.start.push_back(static_cast<uint32_t>(table.pairs.size()));
            size_t maxLen = std::min<size_t>(LZH_MAX_MATCH, end - r);
            if (maxLen > LZH_THRESHOLD) {
                size_t lowest = r >= LZH_RING_SIZE ? r - LZH_RING_SIZE : 0;
                unsigned best = LZH_THRESHOLD;
                uint32_t p = head_[Hash(r)];
                for (unsigned steps = 0; p != NONE && p >= lowest && p < r && steps < chainLimit_; steps++) {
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
                    uint32_t next = prev_[p & LZH_RING_MASK];
                    if (next >= p)
                        break;
                    p = next;
                }
            }
            Insert(r);
        }
        table.start.push_back(static_cast<uint32_t>(table.pairs.size()));
    }

private:
    static constexpr uint32_t NONE = 0xFFFFFFFFu;

    uint32_t Hash(size_t p) const
    {
        uint32_t v = (uint32_t(text_[p]) << 16) | (uint32_t(text_[p + 1]) << 8) | text_[p + 2];
        return (v * 2654435761u) >> (32 - HASH_BITS);
    }

    void Insert(size_t p)
    {
        if (p + 2 < text_.size()) {
            uint32_t h = Hash(p);
            prev_[p & LZH_RING_MASK] = head_[h];
            head_[h] = static_cast<uint32_t>(p);
        }
    }

    unsigned chainLimit_;
    std::vector<uint8_t> text_;
    std::vector<uint32_t> head_;
    std::vector<uint32_t> prev_;
};

// Joins two tables of the same positions: for each length, the nearest
// distance either found.
void MergeMatches(const MatchTable& a, const MatchTable& b, MatchTable& out)
{
    out.start.clear();
    out.pairs.clear();
    for (size_t i = 0; i + 1 < a.start.size(); i++) {
        out.start.push_back(static_cast<uint32_t>(out.pairs.size()));
        // Each list is in order of length, and so of distance.  From the
        // longest down, keep each pair nearer than every longer one.
        size_t ka = a.start[i + 1], kb = b.start[i + 1];
        size_t first = out.pairs.size();
        uint32_t nearest = 0x10000;
        while (ka > a.start[i] || kb > b.start[i]) {
            uint32_t pa = ka > a.start[i] ? a.pairs[ka - 1] : 0;
            uint32_t pb = kb > b.start[i] ? b.pairs[kb - 1] : 0;
            // The longer first; of equal lengths the nearer.
            bool takeA = pb == 0 || (pa != 0 && ((pa >> 16) != (pb >> 16) ? pa > pb : (pa & 0xFFFF) < (pb & 0xFFFF)));
            uint32_t pair = takeA ? pa : pb;
            if (takeA)
                ka--;
            else
                kb--;
            if ((pair & 0xFFFF) < nearest) {
                out.pairs.push_back(pair);
                nearest = pair & 0xFFFF;
            }
        }
        std::reverse(out.pairs.begin() + static_cast<std::ptrdiff_t>(first), out.pairs.end());
    }
    out.start.push_back(static_cast<uint32_t>(out.pairs.size()));
}

// The cheapest steps from data position from to exactly position to, by
// the costs, given the block's matches.
void CostParse(const uint8_t* data, size_t from, size_t to, const MatchTable& matches, const LzhCosts& costs,
               std::vector<uint32_t>& parse)
{
    const size_t size = to - from;
    std::vector<float> cost(size + 1, INFINITY);
    std::vector<uint32_t> choice(size + 1, 0);
    cost[0] = 0;
    for (size_t i = 0; i < size; i++) {
        float here = cost[i];
        float lit = here + costs.symbol[data[from + i]];
        if (lit < cost[i + 1]) {
            cost[i + 1] = lit;
            choice[i + 1] = LiteralStep(data[from + i]);
        }
        unsigned length = LZH_THRESHOLD + 1;
        for (uint32_t k = matches.start[i]; k < matches.start[i + 1]; k++) {
            unsigned reach = std::min<size_t>(matches.pairs[k] >> 16, size - i);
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
    parse.clear();
    for (size_t i = size; i > 0;) {
        uint32_t step = choice[i];
        parse.push_back(step);
        i -= step < 256 ? 1 : step >> 16;
    }
    std::reverse(parse.begin(), parse.end());
}

size_t StepLength(uint32_t step)
{
    return step < 256 ? 1 : step >> 16;
}

}  // namespace

std::vector<uint8_t> LzhEncodeClassic(const uint8_t* data, size_t size, bool nearestOnTie)
{
    std::unique_ptr<LzhTree> tree(new LzhTree);
    LzhTreeStart(tree.get());
    LzhBitWriter writer;
    ClassicFinder finder(data, size);
    uint32_t first, nearest;
    while (finder.Next(first, nearest))
        EmitSteps(*tree, writer, nearestOnTie ? &nearest : &first, 1);
    writer.Finish();
    return std::move(writer.out);
}

std::vector<uint8_t> LzhEncode(const uint8_t* data, size_t size)
{
    if (size == 0)
        return {};
    // Block by block: the classic parse, then rounds of the cost-driven
    // parse, the first round's costs taken from the classic parse's
    // counts, each next one's from the last one's.
    const Effort effort = size <= THOROUGH_UP_TO ? THOROUGH : QUICK;
    std::unique_ptr<LzhTree> tree(new LzhTree);
    std::unique_ptr<LzhTree> trial(new LzhTree);
    std::unique_ptr<LzhTree> classicTree(new LzhTree);
    LzhTreeStart(tree.get());
    LzhTreeStart(classicTree.get());
    uint64_t classicBits = 0;
    LzhBitWriter writer;
    writer.out.reserve(size / 2 + 16);
    ClassicFinder classic(data, size, !effort.thorough);
    MatchFinder finder(data, size, effort.chainLimit);
    MatchTable treeMatches, chainMatches, matches;
    std::vector<uint32_t> classicSteps, nearestSteps, round, best;
    uint32_t counts[LZH_SYMBOLS];
    size_t from = 0;
    while (from < size) {
        // The classic steps decide where the block ends.
        classicSteps.clear();
        nearestSteps.clear();
        size_t to = from;
        uint32_t first, nearest;
        while (to < from + BLOCK && classic.Next(first, nearest)) {
            classicSteps.push_back(first);
            nearestSteps.push_back(nearest);
            to += StepLength(first);
        }
        // The classic encoder's own size, over the whole input.
        classicBits += CountBits(*classicTree, classicSteps.data(), classicSteps.size());
        if (effort.thorough) {
            finder.Find(from, to, matches);
        } else {
            classic.TakeMatches(to, treeMatches);
            finder.Find(from, to, chainMatches);
            MergeMatches(treeMatches, chainMatches, matches);
        }

        // Candidates are compared by the whole bytes the output would take
        // after them; the first of equals wins.
        const uint64_t written = writer.out.size() * 8 + writer.count;
        uint64_t bestBytes = 0;
        auto consider = [&](std::vector<uint32_t>& steps) {
            *trial = *tree;
            uint64_t bytes = (written + CountBits(*trial, steps.data(), steps.size()) + 7) / 8;
            if (best.empty() || bytes < bestBytes) {
                bestBytes = bytes;
                best.swap(steps);
            }
        };
        best.clear();
        CountParse(classicSteps, counts);
        if (effort.thorough) {
            consider(classicSteps);
            consider(nearestSteps);
        }
        for (int r = 0; r < effort.rounds; r++) {
            CostParse(data, from, to, matches, CostsFromCounts(counts), round);
            CountParse(round, counts);
            if (effort.thorough)
                consider(round);
        }
        if (effort.thorough)
            EmitSteps(*tree, writer, best.data(), best.size());
        else
            EmitSteps(*tree, writer, round.data(), round.size());
        from = to;
    }
    writer.Finish();
    // Never larger than the classic encoder's stream: where the choices
    // misjudge, that is written instead.
    if (writer.out.size() > (classicBits + 7) / 8)
        return LzhEncodeClassic(data, size, false);
    return std::move(writer.out);
}
