#include "platform/Cp437.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

struct GlyphCase {
    uint8_t byte;
    char32_t glyph;
};

TEST(Cp437Test, GlyphsAcrossTheCodePage)
{
    const GlyphCase cases[] = {
        {0x00, U' '},      {0x01, U'\u263A'}, {0x07, U'\u2022'}, {0x0D, U'\u266A'},
        {0x10, U'\u25BA'}, {0x1A, U'\u2192'}, {0x1F, U'\u25BC'}, {0x20, U' '},
        {0x41, U'A'},      {0x7E, U'~'},      {0x7F, U'\u2302'}, {0x80, U'\u00C7'},
        {0x9E, U'\u20A7'}, {0xA9, U'\u2310'}, {0xB0, U'\u2591'}, {0xB2, U'\u2593'},
        {0xB3, U'\u2502'}, {0xBA, U'\u2551'}, {0xC4, U'\u2500'}, {0xC9, U'\u2554'},
        {0xCD, U'\u2550'}, {0xD8, U'\u256A'}, {0xDB, U'\u2588'}, {0xDF, U'\u2580'},
        {0xE1, U'\u00DF'}, {0xE3, U'\u03C0'}, {0xEC, U'\u221E'}, {0xF8, U'\u00B0'},
        {0xFE, U'\u25A0'}, {0xFF, U'\u00A0'},
    };
    for (const GlyphCase& c : cases)
        EXPECT_EQ(Cp437ToUnicode(c.byte), c.glyph) << "byte " << std::hex << int(c.byte);
}

TEST(Cp437Test, EveryByteHasItsOwnGlyph)
{
    std::set<char32_t> seen;
    for (int b = 1; b < 256; b++) {
        char32_t glyph = Cp437ToUnicode(static_cast<uint8_t>(b));
        EXPECT_TRUE(seen.insert(glyph).second) << "byte " << std::hex << b << " repeats a glyph";
        // Only 20h itself may show as ASCII below 80h; no control character
        // is ever sent to the terminal.
        EXPECT_FALSE(glyph < 0x20 || (glyph >= 0x7F && glyph < 0xA0)) << "byte " << std::hex << b;
    }
}

TEST(Cp437Test, ReverseLookupCoversTheUpperHalfOnly)
{
    for (int b = 0x80; b < 256; b++)
        EXPECT_EQ(UnicodeToCp437(Cp437ToUnicode(static_cast<uint8_t>(b))), b) << std::hex << b;
    // The pictures of the control bytes must not come back as controls.
    for (char32_t cp : {U'\u266A', U'\u263A', U'\u2190', U'\u2302', U'A', U'\r'})
        EXPECT_EQ(UnicodeToCp437(cp), -1) << std::hex << uint32_t(cp);
    EXPECT_EQ(UnicodeToCp437(U'\u03B2'), 0xE1);  // beta shares the sharp s
    EXPECT_EQ(UnicodeToCp437(U'\u20AC'), -1);    // no euro sign on the PC
}

TEST(Cp437Test, LineDrawingFallbacks)
{
    const struct {
        uint8_t byte;
        Cp437Line line;
    } cases[] = {
        {0xC4, LINE_HLINE},    {0xCD, LINE_HLINE},    {0xB3, LINE_VLINE},   {0xBA, LINE_VLINE},
        {0xDA, LINE_ULCORNER}, {0xC9, LINE_ULCORNER}, {0xBB, LINE_URCORNER}, {0xC8, LINE_LLCORNER},
        {0xBC, LINE_LRCORNER}, {0xD9, LINE_LRCORNER}, {0xCC, LINE_LTEE},    {0xB9, LINE_RTEE},
        {0xCB, LINE_TTEE},     {0xCA, LINE_BTEE},     {0xCE, LINE_PLUS},    {0xB0, LINE_BOARD},
        {0xB1, LINE_CKBOARD},  {0xDB, LINE_BLOCK},    {0xF8, LINE_DEGREE},  {0x18, LINE_UARROW},
        {0x1B, LINE_LARROW},   {0xF1, LINE_PLMINUS},  {0x41, LINE_NONE},    {0xDC, LINE_NONE},
        {0x82, LINE_NONE},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Cp437LineGlyph(c.byte), c.line) << std::hex << int(c.byte);
}

TEST(Cp437Test, AsciiLookAlikes)
{
    const struct {
        uint8_t byte;
        char ascii;
    } cases[] = {
        {0x00, ' '}, {0x41, 'A'}, {0x7E, '~'}, {0x18, '^'}, {0x1A, '>'}, {0x80, 'C'},
        {0x82, 'e'}, {0x9C, 'L'}, {0xB3, '|'}, {0xBA, '|'}, {0xC4, '-'}, {0xCD, '-'},
        {0xC9, '+'}, {0xBF, '+'}, {0xD9, '+'}, {0xB1, '#'}, {0xDB, '#'}, {0xF8, 'o'},
        {0xFF, ' '},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Cp437Ascii(c.byte), c.ascii) << std::hex << int(c.byte);
    for (int b = 0; b < 256; b++) {
        char a = Cp437Ascii(static_cast<uint8_t>(b));
        EXPECT_TRUE(a >= 0x20 && a < 0x7F) << "byte " << std::hex << b;
    }
}

// The one encoder that printing and the HTML render share: control bytes
// and ASCII pass as they are in text, the upper half as its glyph, in
// one to three bytes; AppendUtf8 also writes four-byte sequences.
TEST(Cp437Test, TextAsUtf8)
{
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"Order\r\n\f", "Order\r\n\f"},
        {std::string("\x01\x1a\x7f", 3), std::string("\x01\x1a\x7f", 3)},
        {"\x9c\xe1", "\xc2\xa3\xc3\x9f"},        // pound sign, sharp s
        {"\xb3\xc9\xdb", "\xe2\x94\x82\xe2\x95\x94\xe2\x96\x88"},
        {"", ""},
    };
    std::string out = "stale";
    for (const auto& c : cases) {
        Cp437TextToUtf8(c.in.data(), c.in.size(), out);
        EXPECT_EQ(out, c.out) << c.in;
    }
    std::string wide;
    AppendUtf8(wide, U'\U0001F600');
    AppendUtf8(wide, Cp437ToUnicode(0x01));
    EXPECT_EQ(wide, "\xf0\x9f\x98\x80\xe2\x98\xba");
}

}  // namespace
