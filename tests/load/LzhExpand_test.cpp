// The LZH decoder: hand-assembled streams for its edge cases, streams from
// a second, deliberately plain encoder, and round trips through LzhEncode.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>

#include "load/LzhTree.h"
#include "platform/headless/Headless.h"
#include "tests/load/LoadFixtures.h"
#include "tools/lzh/LzhEncode.h"

namespace {

// Bits assembled most significant first, as the decoder reads them.
struct BitString {
    Bytes bytes;
    unsigned used = 0;

    void Put(const std::string& bits)
    {
        for (char c : bits) {
            if (used % 8 == 0)
                bytes.push_back(0);
            if (c == '1')
                bytes.back() |= static_cast<uint8_t>(0x80 >> (used % 8));
            used++;
        }
    }
};

// The code of a symbol in the starting tree, derived from the start rule
// alone: node j >= 284 has children 2(j - 284) and 2(j - 284) + 1, so the
// parent of node n is 284 + n / 2, and an odd node is a second child.
std::string StartCode(unsigned symbol)
{
    std::string bits;
    for (unsigned n = symbol; n != 566; n = 284 + n / 2)
        bits.insert(bits.begin(), (n & 1) ? '1' : '0');
    return bits;
}

// A stream read from a temporary file, to see how many bytes were fetched.
struct StreamSource {
    std::FILE* file;
    explicit StreamSource(const Bytes& bytes) : file(std::tmpfile())
    {
        if (!bytes.empty())
            std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::rewind(file);
    }
    ~StreamSource() { std::fclose(file); }
    long Fetched() const { return std::ftell(file); }
};

Bytes ExpandFromStream(StreamSource& src, uint32_t expanded, uint32_t compressed)
{
    Bytes out(expanded);
    uint32_t n = LzhExpand(PtrStream(src.file), PtrMemory(out.data()), expanded, compressed,
                           IN_STREAM | OUT_MEMORY);
    out.resize(n);
    return out;
}

TEST(LzhExpand, ExpandedLengthZeroFetchesAndWritesNothing)
{
    StreamSource src(Bytes{1, 2, 3, 4, 5});
    uint8_t canary = 0x5A;
    uint32_t n = LzhExpand(PtrStream(src.file), PtrMemory(&canary), 0, 5, IN_STREAM | OUT_MEMORY);
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(src.Fetched(), 0);
    EXPECT_EQ(canary, 0x5A);
}

TEST(LzhExpand, HandAssembledMatches)
{
    struct Case {
        const char* what;
        std::vector<std::string> bits;
        uint32_t expanded;
        std::string expected;
    };
    const std::string distance0 = "000" "000000";  // 3-bit code for upper 0, low six bits
    const Case cases[] = {
        // The ring before the start position holds spaces.
        {"5-byte match at distance 0 first", {StartCode(258), distance0}, 5, "     "},
        // After 'A' is counted its leaf trades places with the 30-byte
        // match's leaf, which so takes over 'A''s old code.
        {"literal, then 30 bytes at distance 0", {StartCode('A'), StartCode('A'), distance0}, 31,
         std::string(31, 'A')},
        // A damaged stream whose last match runs past the expanded length:
        // the extra bytes are dropped.
        {"match cut at the expanded length", {StartCode('A'), StartCode('A'), distance0}, 10,
         std::string(10, 'A')},
        // Distance 4065 (an 8-bit code, upper bits 63) reaches ring position 0.
        {"5-byte match from ring position 0", {StartCode(258), "11111111" "100001"}, 5, "     "},
    };
    for (const Case& c : cases) {
        BitString s;
        for (const std::string& part : c.bits)
            s.Put(part);
        Bytes out = Expand(s.bytes, c.expanded);
        EXPECT_EQ(ToString(out), c.expected) << c.what;
        EXPECT_EQ(out.size(), c.expanded) << c.what;
    }
}

TEST(LzhExpand, MissingInputReadsAsZeroBits)
{
    // With no compressed bytes every bit is 0: the first symbol is the leaf
    // reached by first children only.
    StreamSource none(Bytes{9, 9, 9});
    Bytes fromNothing = ExpandFromStream(none, 200, 0);
    EXPECT_EQ(none.Fetched(), 0);
    ASSERT_EQ(fromNothing.size(), 200u);
    EXPECT_EQ(fromNothing[0], '8');
    // The same as a stream of zero bytes, and as a stream that ends long
    // before its stated compressed length.
    EXPECT_EQ(Expand(Bytes(400, 0), 200), fromNothing);
    StreamSource shortStream(Bytes{});
    EXPECT_EQ(ExpandFromStream(shortStream, 200, 1000), fromNothing);
}

TEST(LzhExpand, NeverFetchesPastTheCompressedLength)
{
    Bytes data = CrLfText(3000);
    Bytes stream = LzhEncode(data.data(), data.size());
    Bytes withTail = stream;
    withTail.insert(withTail.end(), 64, 0xEE);
    StreamSource src(withTail);
    EXPECT_EQ(ExpandFromStream(src, 3000, static_cast<uint32_t>(stream.size())), data);
    EXPECT_LE(src.Fetched(), static_cast<long>(stream.size()));
}

// ---- A second encoder: plain greedy parse, nearest of the longest matches
// by brute force, distance code written from its published rule.  It shares
// only the adaptive tree with the code under test.

void PutDistance(BitString& s, unsigned d)
{
    unsigned u = d >> 6;
    unsigned len, first;
    if (u == 0) {
        len = 3, first = 0x00;
    } else if (u < 4) {
        len = 4, first = 0x20 + (u - 1) * 16;
    } else if (u < 12) {
        len = 5, first = 0x50 + (u - 4) * 8;
    } else if (u < 24) {
        len = 6, first = 0x90 + (u - 12) * 4;
    } else if (u < 48) {
        len = 7, first = 0xC0 + (u - 24) * 2;
    } else {
        len = 8, first = 0xF0 + (u - 48);
    }
    std::string bits;
    for (unsigned i = 0; i < len; i++)
        bits += ((first >> (7 - i)) & 1) ? '1' : '0';
    for (int i = 5; i >= 0; i--)
        bits += ((d >> i) & 1) ? '1' : '0';
    s.Put(bits);
}

Bytes GreedyEncode(const Bytes& data)
{
    std::unique_ptr<LzhTree> tree(new LzhTree);
    LzhTreeStart(tree.get());
    BitString s;
    auto putSymbol = [&](unsigned symbol) {
        std::string bits;
        for (unsigned k = tree->link[symbol + 567].parent; k != 566; k = tree->link[k].parent)
            bits.insert(bits.begin(), (k & 1) ? '1' : '0');
        s.Put(bits);
        LzhTreeUpdate(tree.get(), symbol);
    };
    Bytes text(4066 + data.size(), ' ');
    std::copy(data.begin(), data.end(), text.begin() + 4066);
    for (size_t r = 4066; r < text.size();) {
        size_t maxLen = std::min<size_t>(30, text.size() - r);
        size_t bestLen = 0, bestDist = 0;
        for (size_t back = 1; back <= 4096 && back <= r; back++) {
            size_t len = 0;
            while (len < maxLen && text[r - back + len] == text[r + len])
                len++;
            if (len > bestLen) {
                bestLen = len;
                bestDist = back - 1;
            }
        }
        if (bestLen >= 3) {
            putSymbol(253 + static_cast<unsigned>(bestLen));
            PutDistance(s, static_cast<unsigned>(bestDist));
            r += bestLen;
        } else {
            putSymbol(text[r]);
            r++;
        }
    }
    return s.bytes;
}

TEST(LzhExpand, ExpandsAPlainGreedyEncodersStreams)
{
    const Bytes inputs[] = {CrLfText(5000), Runs(3000), FarRepeats(9000), RandomBytes(300, 1)};
    for (const Bytes& data : inputs) {
        Bytes stream = GreedyEncode(data);
        EXPECT_EQ(Expand(stream, static_cast<uint32_t>(data.size())), data) << data.size();
    }
}

// ---- A reference decoder written step by step from the method's rules:
// a 16-bit bit buffer refilled to 9-16 bits, linear scans in the tree
// update, the distance tables from their ranges.  Only the two decided
// changes are taken over: missing input reads as zero bits, and a last
// match's bytes past the expanded length are dropped.

struct RefDecoder {
    uint16_t freq[568];
    uint16_t child[567];
    uint16_t parent[851];
    uint8_t ring[4096];
    uint8_t upper[256];
    uint8_t codeLength[256];
    uint16_t buffer;
    uint8_t count;
    const uint8_t* source;
    uint32_t left;

    RefDecoder()
    {
        struct Range {
            unsigned first, last, firstUpper, perUpper, length;
        };
        const Range ranges[] = {{0x00, 0x1F, 0, 32, 3}, {0x20, 0x4F, 1, 16, 4},  {0x50, 0x8F, 4, 8, 5},
                                {0x90, 0xBF, 12, 4, 6}, {0xC0, 0xEF, 24, 2, 7}, {0xF0, 0xFF, 48, 1, 8}};
        for (const Range& r : ranges) {
            for (unsigned b = r.first; b <= r.last; b++) {
                upper[b] = static_cast<uint8_t>(r.firstUpper + (b - r.first) / r.perUpper);
                codeLength[b] = static_cast<uint8_t>(r.length);
            }
        }
    }

    void Start()
    {
        for (unsigned s = 0; s < 284; s++) {
            freq[s] = 1;
            child[s] = static_cast<uint16_t>(s + 567);
            parent[s + 567] = static_cast<uint16_t>(s);
        }
        for (unsigned i = 0, j = 284; j <= 566; j++, i += 2) {
            freq[j] = static_cast<uint16_t>(freq[i] + freq[i + 1]);
            child[j] = static_cast<uint16_t>(i);
            parent[i] = parent[i + 1] = static_cast<uint16_t>(j);
        }
        freq[567] = 0xFFFF;
        parent[566] = 0;
    }

    // The rebuild rule: every leaf, in the order it holds, keeps half its
    // count rounded up; then, over a list kept in count order, each pair of
    // nodes in turn (first and second, third and fourth, ...) gets a new
    // parent, placed after every node whose count is not above its own.
    void Rebuild()
    {
        struct Node {
            unsigned count;
            unsigned child;
        };
        std::vector<Node> list;
        for (unsigned i = 0; i < 567; i++) {
            if (child[i] >= 567)
                list.push_back({(freq[i] + 1u) >> 1, child[i]});
        }
        for (unsigned first = 0; list.size() < 567; first += 2) {
            Node joined{list[first].count + list[first + 1].count, first};
            auto after = std::upper_bound(list.begin(), list.end(), joined.count,
                                          [](unsigned c, const Node& node) { return c < node.count; });
            list.insert(after, joined);
        }
        for (unsigned i = 0; i < 567; i++) {
            freq[i] = static_cast<uint16_t>(list[i].count);
            child[i] = static_cast<uint16_t>(list[i].child);
        }
        std::fill(parent, parent + 851, 0);
        for (unsigned i = 0; i < 567; i++) {
            if (child[i] >= 567) {
                parent[child[i]] = static_cast<uint16_t>(i);
            } else {
                parent[child[i]] = static_cast<uint16_t>(i);
                parent[child[i] + 1] = static_cast<uint16_t>(i);
            }
        }
    }

    void Update(unsigned s)
    {
        if (freq[566] == 0x8000)
            Rebuild();
        unsigned n = parent[s + 567];
        do {
            unsigned k = ++freq[n];
            if (k > freq[n + 1]) {
                unsigned l = n + 1;
                while (k > freq[l + 1])
                    l++;
                freq[n] = freq[l];
                freq[l] = static_cast<uint16_t>(k);
                unsigned i = child[n];
                parent[i] = static_cast<uint16_t>(l);
                if (i < 567)
                    parent[i + 1] = static_cast<uint16_t>(l);
                unsigned j = child[l];
                child[l] = static_cast<uint16_t>(i);
                parent[j] = static_cast<uint16_t>(n);
                if (j < 567)
                    parent[j + 1] = static_cast<uint16_t>(n);
                child[n] = static_cast<uint16_t>(j);
                n = l;
            }
            n = parent[n];
        } while (n != 0);
    }

    void Refill()
    {
        while (count <= 8) {
            unsigned b = 0;
            if (left != 0) {
                b = *source++;
                left--;
            }
            buffer = static_cast<uint16_t>(buffer | (b << (8 - count)));
            count = static_cast<uint8_t>(count + 8);
        }
    }

    unsigned InputBit()
    {
        Refill();
        unsigned bit = buffer >> 15;
        buffer = static_cast<uint16_t>(buffer << 1);
        count--;
        return bit;
    }

    unsigned InputByte()
    {
        Refill();
        unsigned byte = buffer >> 8;
        buffer = static_cast<uint16_t>(buffer << 8);
        count = static_cast<uint8_t>(count - 8);
        return byte;
    }

    unsigned DecodeSymbol()
    {
        unsigned n = child[566];
        while (n < 567) {
            n += InputBit();
            n = child[n];
        }
        Update(n - 567);
        return n - 567;
    }

    unsigned DecodeDistance()
    {
        uint16_t i = static_cast<uint16_t>(InputByte());
        unsigned high = static_cast<unsigned>(upper[i]) << 6;
        for (unsigned j = codeLength[i] - 2u; j > 0; j--)
            i = static_cast<uint16_t>(i * 2 + InputBit());
        return high | (i & 0x3F);
    }

    Bytes Expand(const Bytes& stream, uint32_t expanded)
    {
        buffer = 0;
        count = 0;
        source = stream.data();
        left = static_cast<uint32_t>(stream.size());
        Bytes out;
        if (expanded == 0)
            return out;
        Start();
        std::memset(ring, ' ', 4066);
        unsigned r = 4066;
        while (out.size() < expanded) {
            unsigned c = DecodeSymbol();
            if (c < 256) {
                out.push_back(static_cast<uint8_t>(c));
                ring[r] = static_cast<uint8_t>(c);
                r = (r + 1) & 0xFFF;
                continue;
            }
            unsigned from = (r - DecodeDistance() - 1) & 0xFFF;
            for (unsigned k = 0; k < c - 253; k++) {
                uint8_t b = ring[(from + k) & 0xFFF];
                if (out.size() < expanded)
                    out.push_back(b);
                ring[r] = b;
                r = (r + 1) & 0xFFF;
            }
        }
        return out;
    }
};

TEST(LzhExpand, TreeFollowsTheUpdateAndRebuildRulesStepByStep)
{
    // Skewed symbols make many exchanges; 150,000 of them pass through
    // four rebuilds.  The tables must agree after every single update.
    std::unique_ptr<RefDecoder> ref(new RefDecoder);
    std::unique_ptr<LzhTree> tree(new LzhTree);
    ref->Start();
    LzhTreeStart(tree.get());
    std::mt19937 rng(12);
    std::geometric_distribution<unsigned> skewed(0.02);
    int rebuilds = 0;
    for (int step = 0; step < 150000; step++) {
        unsigned s = (step / 20000) % 2 ? 283 - skewed(rng) % 284 : skewed(rng) % 284;
        rebuilds += ref->freq[566] == 0x8000;
        ref->Update(s);
        LzhTreeUpdate(tree.get(), s);
        ASSERT_EQ(0, std::memcmp(ref->freq, tree->freq, sizeof ref->freq)) << "step " << step;
        for (unsigned n = 0; n < 567; n++)
            ASSERT_EQ(ref->child[n], tree->link[n].child) << "step " << step << ", node " << n;
        for (unsigned k = 0; k < 851; k++)
            ASSERT_EQ(ref->parent[k], tree->link[k].parent) << "step " << step << ", entry " << k;
    }
    EXPECT_GE(rebuilds, 4);
}

TEST(LzhExpand, AgreesWithTheReferenceOnArbitraryStreams)
{
    // Damaged and truncated streams exercise every path: long matches at
    // any distance, matches cut at the end, input running out.  Ring
    // positions 4066-4095 keep what the last expansion left, so both
    // decoders are first given the same 30 bytes there.
    std::unique_ptr<RefDecoder> ref(new RefDecoder);
    const Bytes prime = RandomBytes(30, 13);
    const Bytes primeStream = LzhEncode(prime.data(), prime.size());
    struct Case {
        size_t streamBytes;
        uint32_t expanded;
    };
    const Case cases[] = {{0, 100}, {1, 500}, {3, 31}, {200, 5000}, {5000, 4000}, {70000, 60000}, {2000, 65535}};
    uint32_t seed = 20;
    for (const Case& c : cases) {
        for (int variant = 0; variant < 3; variant++) {
            Bytes stream = RandomBytes(c.streamBytes, seed++);
            if (variant == 1) {
                for (uint8_t& b : stream)
                    b &= 0x0F;  // mostly first children: shallow, frequent symbols
            } else if (variant == 2) {
                Bytes text = Mixed(c.expanded);
                stream = LzhEncode(text.data(), text.size());
                stream.resize(stream.size() * 2 / 3);  // a good stream cut short
            }
            ASSERT_EQ(Expand(primeStream, 30), prime);
            std::memcpy(ref->ring + 4066, prime.data(), 30);
            Bytes want = ref->Expand(stream, c.expanded);
            ASSERT_EQ(want.size(), c.expanded);
            EXPECT_EQ(Expand(stream, c.expanded), want) << c.streamBytes << " bytes, variant " << variant;
        }
    }
}

// ---- Round trips through the project's encoder.

struct RoundTrip {
    const char* name;
    Bytes data;
};

std::vector<RoundTrip> RoundTrips()
{
    return {
        {"empty", {}},
        {"one byte", {'x'}},
        {"CR LF text", CrLfText(60000)},
        {"binary", RandomBytes(70000, 2)},  // over 32,484 symbols: rebuilds
        {"long runs", Runs(200000)},
        {"matches across the ring's end", FarRepeats(50000)},
        {"mixed", Mixed(150000)},
    };
}

TEST(LzhExpand, RoundTripsThroughBothEncoders)
{
    for (const RoundTrip& t : RoundTrips()) {
        uint32_t size = static_cast<uint32_t>(t.data.size());
        Bytes best = LzhEncode(t.data.data(), t.data.size());
        Bytes classic = LzhEncodeClassic(t.data.data(), t.data.size(), false);
        Bytes classicNear = LzhEncodeClassic(t.data.data(), t.data.size(), true);
        EXPECT_EQ(Expand(best, size), t.data) << t.name;
        EXPECT_EQ(Expand(classic, size), t.data) << t.name;
        EXPECT_EQ(Expand(classicNear, size), t.data) << t.name;
        EXPECT_LE(best.size(), classic.size()) << t.name;
        EXPECT_LE(best.size(), classicNear.size()) << t.name;
    }
}

TEST(LzhExpand, EncoderBeatsTheClassicParseOnText)
{
    Bytes text = CrLfText(60000);
    size_t best = LzhEncode(text.data(), text.size()).size();
    size_t classic = LzhEncodeClassic(text.data(), text.size(), false).size();
    EXPECT_LT(best, classic);
}

TEST(LzhExpand, BackToBackExpansionsAreIndependent)
{
    // Each expansion starts its tree, bits and ring afresh.
    Bytes a = CrLfText(40000), b = RandomBytes(5000, 4);
    Bytes sa = LzhEncode(a.data(), a.size()), sb = LzhEncode(b.data(), b.size());
    EXPECT_EQ(Expand(sa, 40000), a);
    EXPECT_EQ(Expand(sb, 5000), b);
    EXPECT_EQ(Expand(sa, 40000), a);
}

// ---- The byte source and sink.

TEST(BytePtr, SourceKinds)
{
    uint8_t bytes[] = {0xC3, 0x07};
    struct Case {
        uint16_t word;
        int first;
        bool moves;
    };
    const Case cases[] = {
        {0x0404, 0xC3, true}, {0x04F4, 0xC3, true}, {0xF004, 0xC3, true},  // ignored bits
        {0x0000, 0, false},   {0x0008, 0, false},   {0x0003, 0, false},
    };
    for (const Case& c : cases) {
        PtrCell cell = PtrMemory(bytes);
        EXPECT_EQ(FetchPtr(&cell, c.word), c.first) << std::hex << c.word;
        EXPECT_EQ(cell.memory, c.moves ? bytes + 1 : bytes) << std::hex << c.word;
    }
}

TEST(BytePtr, SinkKinds)
{
    struct Case {
        uint16_t word;
        bool stores;
    };
    const Case cases[] = {{0x0404, true}, {0xF4F0, true}, {0x0000, false}, {0x0300, false}, {0x0F00, false}};
    for (const Case& c : cases) {
        uint8_t out[2] = {0, 0};
        PtrCell cell = PtrMemory(out);
        EXPECT_EQ(WritePtr(&cell, 0x41, c.word), 0) << std::hex << c.word;
        EXPECT_EQ(out[0], c.stores ? 0x41 : 0) << std::hex << c.word;
        EXPECT_EQ(cell.memory, c.stores ? out + 1 : out) << std::hex << c.word;
    }
}

TEST(BytePtr, StreamKindsMoveBytesThroughTheStream)
{
    StreamSource src(Bytes{0x10, 0xFF});
    PtrCell in = PtrStream(src.file);
    EXPECT_EQ(FetchPtr(&in, IN_STREAM), 0x10);
    EXPECT_EQ(FetchPtr(&in, IN_STREAM), 0xFF);
    EXPECT_EQ(FetchPtr(&in, IN_STREAM), -1);

    std::FILE* f = std::tmpfile();
    PtrCell out = PtrStream(f);
    EXPECT_EQ(WritePtr(&out, 'Z', OUT_STREAM), 'Z');
    std::rewind(f);
    EXPECT_EQ(std::fgetc(f), 'Z');
    std::fclose(f);
}

TEST(BytePtr, RefusedSinksEndTheProgramWithStatusOne)
{
    for (uint16_t word : {uint16_t(0x0104), uint16_t(0x0804), uint16_t(0x8104)}) {
        HeadlessReset();
        uint8_t out[1] = {0};
        PtrCell cell = PtrMemory(out);
        try {
            WritePtr(&cell, 1, word);
            ADD_FAILURE() << "no refusal for " << std::hex << word;
        } catch (const HeadlessExit& e) {
            EXPECT_EQ(e.status, 1);
        }
        EXPECT_EQ(HeadlessStdout(), "WritePtr - unsupported ptr type\n");
        EXPECT_EQ(out[0], 0);
    }
}

TEST(BytePtr, RefusedSinkStopsTheDecoderAtItsFirstByte)
{
    HeadlessReset();
    uint8_t out[4] = {};
    uint8_t in[1] = {0};
    EXPECT_THROW(LzhExpand(PtrMemory(in), PtrMemory(out), 4, 1, IN_MEMORY | OUT_RESERVED), HeadlessExit);
    EXPECT_EQ(HeadlessStdout(), "WritePtr - unsupported ptr type\n");
}

}  // namespace
