/*
 * Compresses and expands data with LZSS over a 4096-byte ring. Literals and match lengths share
 * one adaptive Huffman tree; a match distance is sent as a fixed prefix code for its upper six
 * bits plus six raw bits. The encoder finds matches with a binary search tree of the ring's
 * strings, one tree per first byte, and packs codes into a 32-bit buffer flushed a byte at a time.
 * The decoder reads a bit or a byte at a time from a 16-bit buffer and rebuilds the same ring.
 * Both sides start the ring as spaces and update their code trees after every symbol in the same
 * order, so the trees stay equal. The four public functions pair each side with memory or stdio
 * byte sources and sinks.
 */
#include "bench/ClassicLzh.h"

#include <cstring>
#include <memory>

namespace classic {

namespace {

constexpr int N = 4096;              // ring size
constexpr int F = 30;                // longest match
constexpr int THRESHOLD = 2;         // longest match still sent as literals
constexpr int NIL = N;               // no node in the match tree
// Symbols 0..255 are literals and 256..283 are match lengths 3..30: length L is symbol 255 -
// THRESHOLD + L, so there are 284 symbols.
constexpr int N_CHAR = 256 - THRESHOLD + F;  // literals and match lengths
constexpr int T = N_CHAR * 2 - 1;    // nodes of the code tree
constexpr int R = T - 1;             // its root
// When the root's count reaches this, Update halves every count first, keeping counts inside 16
// bits.
constexpr unsigned MAX_FREQ = 0x8000;

// The fixed code for the upper six bits of a distance, from its ranges:
// first code byte, last code byte, first upper value, code bytes per value,
// code length.
struct Range {
    int first, last, firstUpper, perUpper, length;
};
// Each upper value owns a block of first code bytes. Upper 1 gets 0x20..0x2F, so any byte starting
// with the bits 0010 decodes to 1 with length 4. The six ranges give 1+3+8+12+24+16 = 64 upper
// values.
constexpr Range RANGES[] = {{0x00, 0x1F, 0, 32, 3}, {0x20, 0x4F, 1, 16, 4},  {0x50, 0x8F, 4, 8, 5},
                            {0x90, 0xBF, 12, 4, 6}, {0xC0, 0xEF, 24, 2, 7}, {0xF0, 0xFF, 48, 1, 8}};

struct DistanceTables {
    uint8_t dCode[256], dLen[256];  // by first code byte
    uint8_t pCode[64], pLen[64];    // by upper value
    DistanceTables()
    {
        for (const Range& r : RANGES) {
            for (int b = r.first; b <= r.last; b++) {
                // Byte 0x25 lies in the second range: u = 1 + 5/16 = 1.
                int u = r.firstUpper + (b - r.first) / r.perUpper;
                dCode[b] = static_cast<uint8_t>(u);
                dLen[b] = static_cast<uint8_t>(r.length);
                // Only the first byte of a block is kept for encoding; its top length bits are the
                // code.
                if ((b - r.first) % r.perUpper == 0) {
                    pCode[u] = static_cast<uint8_t>(b);
                    pLen[u] = static_cast<uint8_t>(r.length);
                }
            }
        }
    }
};
// Built during static initialization; both coders only read it.
const DistanceTables TABLES;

// The adaptive code tree, kept sorted by count.
struct Huff {
    // Counts, ascending by node position; freq[T] holds 0xFFFF, which stops Update's scan.
    uint16_t freq[T + 1];
    // Entries T..T+N_CHAR-1 map each symbol to the position of its leaf.
    int16_t prnt[T + N_CHAR];
    // For an internal node, the position of its left child, with the right child at the next
    // position. A value of T or more marks a leaf for symbol son - T.
    int16_t son[T];

    // Leaves take positions 0..283 with count 1, and each internal node j pairs positions i and
    // i+1 in turn, so the root lands at R = 566. prnt[R] = 0 ends Update's climb.
    void Start()
    {
        int i, j;
        for (i = 0; i < N_CHAR; i++) {
            freq[i] = 1;
            son[i] = static_cast<int16_t>(i + T);
            prnt[i + T] = static_cast<int16_t>(i);
        }
        i = 0;
        j = N_CHAR;
        while (j <= R) {
            freq[j] = static_cast<uint16_t>(freq[i] + freq[i + 1]);
            son[j] = static_cast<int16_t>(i);
            prnt[i] = prnt[i + 1] = static_cast<int16_t>(j);
            i += 2;
            j++;
        }
        freq[T] = 0xFFFF;
        prnt[R] = 0;
    }

    void Reconst()
    {
        int i, j, k;
        j = 0;
        // Leaves move to the front with halved counts, rounded up so none becomes 0.
        for (i = 0; i < T; i++) {
            if (son[i] >= T) {
                freq[j] = static_cast<uint16_t>((freq[i] + 1) / 2);
                son[j] = son[i];
                j++;
            }
        }
        // Each new parent of the pair i, i+1 is inserted where its count keeps the array
        // ascending, shifting later nodes up one. memmove takes bytes, two per 16-bit entry.
        for (i = 0, j = N_CHAR; j < T; i += 2, j++) {
            unsigned f = freq[j] = static_cast<uint16_t>(freq[i] + freq[i + 1]);
            for (k = j - 1; f < freq[k]; k--) {
            }
            k++;
            size_t l = static_cast<size_t>(j - k) * 2;
            std::memmove(&freq[k + 1], &freq[k], l);
            freq[k] = static_cast<uint16_t>(f);
            std::memmove(&son[k + 1], &son[k], l);
            son[k] = static_cast<int16_t>(i);
        }
        // Parents are recomputed from son because the insertions moved nodes.
        for (i = 0; i < T; i++) {
            if ((k = son[i]) >= T)
                prnt[k] = static_cast<int16_t>(i);
            else
                prnt[k] = prnt[k + 1] = static_cast<int16_t>(i);
        }
    }

    void Update(int c)
    {
        if (freq[R] == MAX_FREQ)
            Reconst();
        // Climbs from the symbol's leaf to the root, adding one to each count.
        c = prnt[c + T];
        do {
            unsigned k = ++freq[c];
            int l = c + 1;
            // When a count passes its right neighbour's, the node swaps, subtree and all, with the
            // last node whose count is still smaller, keeping counts ascending. Example: counts
            // 4,4,4,4,6 at c..c+4; c becomes 5, the scan stops at c+4, l becomes c+3, and c swaps
            // with c+3.
            if (k > freq[l]) {
                while (k > freq[++l]) {
                }
                l--;
                freq[c] = freq[l];
                freq[l] = static_cast<uint16_t>(k);
                // An internal child re-parents both halves of its pair; a leaf re-parents only its
                // own entry.
                int i = son[c];
                prnt[i] = static_cast<int16_t>(l);
                if (i < T)
                    prnt[i + 1] = static_cast<int16_t>(l);
                int j = son[l];
                son[l] = static_cast<int16_t>(i);
                prnt[j] = static_cast<int16_t>(c);
                if (j < T)
                    prnt[j + 1] = static_cast<int16_t>(c);
                son[c] = static_cast<int16_t>(j);
                c = l;
            }
        } while ((c = prnt[c]) != 0);
    }
};

struct MemIn {
    const uint8_t* p;
    const uint8_t* end;
    // Past the end it returns EOF, which the decoder reads as zero bits.
    int Get() { return p < end ? *p++ : EOF; }
};

struct MemOut {
    uint8_t* p;
    uint8_t* end;
    void Put(int c)
    {
        // Bytes beyond end are dropped, so Expand never writes past size.
        if (p < end)
            *p++ = static_cast<uint8_t>(c);
    }
};

struct VecOut {
    std::vector<uint8_t> bytes;
    void Put(int c) { bytes.push_back(static_cast<uint8_t>(c)); }
};

struct FileIn {
    std::FILE* f;
    int Get() { return std::getc(f); }
};

struct FileOut {
    std::FILE* f;
    void Put(int c) { std::putc(c, f); }
};

template <class In, class Out>
struct Decoder {
    Huff huff;
    uint8_t text[N + F - 1];
    // Unread bits, left-aligned; getlen counts them.
    uint16_t getbuf = 0;
    uint8_t getlen = 0;
    In in;
    Out out;

    Decoder(In i, Out o) : in(i), out(o) {}

    int GetBit()
    {
        // Refills until more than 8 bits wait, placing each byte just below the bits already held;
        // a missing byte gives zeros.
        while (getlen <= 8) {
            int i = in.Get();
            if (i < 0)
                i = 0;
            getbuf = static_cast<uint16_t>(getbuf | (i << (8 - getlen)));
            getlen = static_cast<uint8_t>(getlen + 8);
        }
        int i = getbuf;
        getbuf = static_cast<uint16_t>(getbuf << 1);
        getlen--;
        return (i >> 15) & 1;
    }

    int GetByte()
    {
        while (getlen <= 8) {
            int i = in.Get();
            if (i < 0)
                i = 0;
            getbuf = static_cast<uint16_t>(getbuf | (i << (8 - getlen)));
            getlen = static_cast<uint8_t>(getlen + 8);
        }
        int i = getbuf;
        getbuf = static_cast<uint16_t>(getbuf << 8);
        getlen = static_cast<uint8_t>(getlen - 8);
        // The next 8 bits of the stream, not necessarily an aligned input byte.
        return i >> 8;
    }

    int DecodeChar()
    {
        // Starts at the root's left child. Each bit picks that child or its sibling, and son of
        // the chosen node leads on until a leaf.
        int c = huff.son[R];
        while (c < T) {
            c += GetBit();
            c = huff.son[c];
        }
        c -= T;
        huff.Update(c);
        return c;
    }

    int DecodePosition()
    {
        // Example: position 100 arrives as 0010 100100. The byte 0x29 gives upper 1 and length 4,
        // and 2 more bits make i = 0xA4, whose low six bits are 36, so the result is 64 | 36 =
        // 100.
        int i = GetByte();
        int c = TABLES.dCode[i] << 6;
        int j = TABLES.dLen[i] - 2;
        while (j--)
            i = (i << 1) + GetBit();
        return c | (i & 0x3F);
    }

    void Run(size_t textsize)
    {
        // An empty output needs no stream; the encoder writes none for empty input.
        if (textsize == 0)
            return;
        huff.Start();
        std::memset(text, ' ', N - F);
        int r = N - F;
        for (size_t count = 0; count < textsize;) {
            int c = DecodeChar();
            if (c < 256) {
                out.Put(c);
                text[r++] = static_cast<uint8_t>(c);
                r &= N - 1;
                count++;
            } else {
                // A match 100 bytes back arrives as 99, and i = r - 99 - 1 = r - 100.
                int i = (r - DecodePosition() - 1) & (N - 1);
                int j = c - 255 + THRESHOLD;
                // Copying a byte at a time lets a match overlap the bytes it is writing.
                for (int k = 0; k < j; k++) {
                    c = text[(i + k) & (N - 1)];
                    out.Put(c);
                    text[r++] = static_cast<uint8_t>(c);
                    r &= N - 1;
                    count++;
                }
            }
        }
    }
};

// The binary search tree of the ring's strings, for the longest match.
struct MatchTree {
    // The F - 1 bytes past N mirror the ring's first bytes, so an F-byte comparison from any
    // position needs no wrap.
    uint8_t text[N + F - 1];
    // Positions 0..N-1 are ring strings and N is NIL. rson[N+1+b] roots the tree of strings
    // starting with byte b. dad has an entry at N, so writes to a NIL child's parent stay in
    // bounds.
    int lson[N + 1], rson[N + 257], dad[N + 1];
    int matchPosition = 0, matchLength = 0;

    void InitTree()
    {
        for (int i = N + 1; i <= N + 256; i++)
            rson[i] = NIL;
        for (int i = 0; i < N; i++)
            dad[i] = NIL;
    }

    void InsertNode(int r)
    {
        int cmp = 1;
        uint8_t* key = &text[r];
        // cmp starts at 1, so from a root the search only goes right, and roots need no lson.
        int p = N + 1 + key[0];
        rson[r] = lson[r] = NIL;
        matchLength = 0;
        int i;
        for (;;) {
            if (cmp >= 0) {
                if (rson[p] != NIL) {
                    p = rson[p];
                } else {
                    rson[p] = r;
                    dad[r] = p;
                    return;
                }
            } else {
                if (lson[p] != NIL) {
                    p = lson[p];
                } else {
                    lson[p] = r;
                    dad[r] = p;
                    return;
                }
            }
            // Byte 0 is equal by the choice of tree, so comparison starts at 1.
            for (i = 1; i < F; i++) {
                if ((cmp = key[i] - text[p + i]) != 0)
                    break;
            }
            // Only a strictly longer match replaces the best, so among equals the first found is
            // kept.
            if (i > THRESHOLD && i > matchLength) {
                matchPosition = ((r - p) & (N - 1)) - 1;
                if ((matchLength = i) >= F)
                    break;
            }
        }
        // At a full F-byte match, r takes p's place and p leaves the tree, so the nearer of two
        // equal strings is kept.
        dad[r] = dad[p];
        lson[r] = lson[p];
        rson[r] = rson[p];
        dad[lson[p]] = r;
        dad[rson[p]] = r;
        if (rson[dad[p]] == p)
            rson[dad[p]] = r;
        else
            lson[dad[p]] = r;
        dad[p] = NIL;
    }

    // A position outside the tree (dad NIL) is left alone. With two children, p's predecessor q,
    // the rightmost node of its left subtree, is cut out and takes p's place.
    void DeleteNode(int p)
    {
        int q;
        if (dad[p] == NIL)
            return;
        if (rson[p] == NIL) {
            q = lson[p];
        } else if (lson[p] == NIL) {
            q = rson[p];
        } else {
            q = lson[p];
            if (rson[q] != NIL) {
                do {
                    q = rson[q];
                } while (rson[q] != NIL);
                rson[dad[q]] = lson[q];
                dad[lson[q]] = dad[q];
                lson[q] = lson[p];
                dad[lson[p]] = q;
            }
            rson[q] = rson[p];
            dad[rson[p]] = q;
        }
        dad[q] = dad[p];
        if (rson[dad[p]] == p)
            rson[dad[p]] = q;
        else
            lson[dad[p]] = q;
        dad[p] = NIL;
    }

};

template <class In, class Out>
struct Encoder : MatchTree {
    Huff huff;
    // Pending bits, left-aligned; fewer than 8 remain between calls.
    uint32_t putbuf = 0;
    unsigned putlen = 0;
    In in;
    Out out;

    Encoder(In i, Out o) : in(i), out(o) {}

    // Sends the top l bits of c (l <= 24).
    void Putcode(unsigned l, uint32_t c)
    {
        putbuf |= c >> putlen;
        putlen += l;
        while (putlen >= 8) {
            out.Put(static_cast<int>(putbuf >> 24));
            putbuf <<= 8;
            putlen -= 8;
        }
    }

    void EncodeChar(int c)
    {
        // The path from the leaf up, collected into the top bits.
        uint32_t code = 0;
        unsigned len = 0;
        // A bit is the node's position parity, matching the decoder's c += bit. Bits are gathered
        // leaf first, each shifted in on top, so the bit nearest the root goes out first.
        int k = huff.prnt[c + T];
        do {
            code >>= 1;
            if (k & 1)
                code |= 0x80000000u;
            len++;
        } while ((k = huff.prnt[k]) != R);
        Putcode(len, code);
        huff.Update(c);
    }

    void EncodePosition(int c)
    {
        // Position 100: upper 1 sends the top 4 bits of 0x20, 0010, then 36 as the six bits
        // 100100.
        int i = c >> 6;
        Putcode(TABLES.pLen[i], static_cast<uint32_t>(TABLES.pCode[i]) << 24);
        Putcode(6, static_cast<uint32_t>(c & 0x3F) << 26);
    }

    void Run()
    {
        int c, i, len, r, s, last;
        huff.Start();
        InitTree();
        // s is the oldest ring position, overwritten next; r is the current string's start, F
        // bytes behind the end of the look-ahead.
        s = 0;
        r = N - F;
        for (i = s; i < r; i++)
            text[i] = ' ';
        for (len = 0; len < F && (c = in.Get()) != EOF; len++)
            text[r + len] = static_cast<uint8_t>(c);
        // Empty input writes nothing, not even a padding byte.
        if (len == 0)
            return;
        // Inserting the F all-space strings before r lets the first bytes match the spaces the
        // decoder also starts with. Inserting r sets the first match.
        for (i = 1; i <= F; i++)
            InsertNode(r - i);
        InsertNode(r);
        do {
            // Near the end a match may run past the bytes left.
            if (matchLength > len)
                matchLength = len;
            if (matchLength <= THRESHOLD) {
                // A short match goes out as one literal and advances one byte.
                matchLength = 1;
                EncodeChar(text[r]);
            } else {
                EncodeChar(255 - THRESHOLD + matchLength);
                EncodePosition(matchPosition);
            }
            last = matchLength;
            for (i = 0; i < last && (c = in.Get()) != EOF; i++) {
                // Before s is overwritten, its string leaves the tree.
                DeleteNode(s);
                text[s] = static_cast<uint8_t>(c);
                if (s < F - 1)
                    text[s + N] = static_cast<uint8_t>(c);
                s = (s + 1) & (N - 1);
                r = (r + 1) & (N - 1);
                InsertNode(r);
            }
            while (i++ < last) {
                DeleteNode(s);
                s = (s + 1) & (N - 1);
                r = (r + 1) & (N - 1);
                // After the input ends, the window slides without reading. len counts the
                // look-ahead left, and a string is inserted only while some remains.
                if (--len)
                    InsertNode(r);
            }
        } while (len > 0);
        // The last partial byte goes out padded with zero bits.
        if (putlen)
            out.Put(static_cast<int>(putbuf >> 24));
    }
};

}  // namespace

std::vector<uint8_t> Encode(const uint8_t* data, size_t size)
{
    // The codec state is tens of kilobytes of arrays; make_unique puts it on the heap.
    auto e = std::make_unique<Encoder<MemIn, VecOut>>(MemIn{data, data + size}, VecOut{});
    e->Run();
    return std::move(e->out.bytes);
}

void Expand(const uint8_t* in, size_t inSize, uint8_t* out, size_t size)
{
    auto d = std::make_unique<Decoder<MemIn, MemOut>>(MemIn{in, in + inSize}, MemOut{out, out + size});
    // Writes exactly size bytes at most. A short stream decodes on as zero bits until size bytes
    // are produced.
    d->Run(size);
}

void EncodeFile(std::FILE* in, std::FILE* out)
{
    auto e = std::make_unique<Encoder<FileIn, FileOut>>(FileIn{in}, FileOut{out});
    e->Run();
}

void ExpandFile(std::FILE* in, std::FILE* out, size_t size)
{
    auto d = std::make_unique<Decoder<FileIn, FileOut>>(FileIn{in}, FileOut{out});
    d->Run(size);
}

}  // namespace classic
