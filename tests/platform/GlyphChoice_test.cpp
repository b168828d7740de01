/*
 * Tests how CP437 bytes are drawn. ChooseGlyphSet picks a glyph set from an ascii setting and the
 * terminal name, and ChooseGlyph turns a byte, that set and a predicate on what the locale can
 * show into a Unicode character, a line-drawing piece or an ASCII look-alike.
 */
#include "platform/GlyphChoice.h"

#include <gtest/gtest.h>

namespace {

TEST(GlyphChoiceTest, SetFromTheEnvironment)
{
    const struct {
        const char* ascii;
        const char* term;
        GlyphSet want;
    } cases[] = {
        {nullptr, "xterm-256color", GLYPHS_UNICODE},
        {nullptr, nullptr, GLYPHS_UNICODE},
        {nullptr, "linux", GLYPHS_CONSOLE},
        {nullptr, "linux-16color", GLYPHS_CONSOLE},
        {"", "linux", GLYPHS_CONSOLE},  // set but empty: as if unset
        {"1", "xterm", GLYPHS_ASCII},
        {"yes", "xterm", GLYPHS_ASCII},
        {"0", "linux", GLYPHS_UNICODE},
        {"1", "linux", GLYPHS_ASCII},
    };
    // A non-empty setting other than 0 forces ASCII and 0 forces Unicode even on linux. An empty
    // setting counts as unset, and then linux and linux-16color get the console set while any
    // other or unset name gets Unicode.
    for (const auto& c : cases)
        EXPECT_EQ(ChooseGlyphSet(c.ascii, c.term), c.want)
            << (c.ascii ? c.ascii : "(unset)") << " " << (c.term ? c.term : "(unset)");
}

bool AllShowable(char32_t)
{
    // Predicate for a locale that can show every character.
    return true;
}

// A locale with a legacy code page: only ASCII can be written.
bool AsciiShowable(char32_t ch)
{
    return ch < 0x80;
}

TEST(GlyphChoiceTest, EachByteAsGlyphLinePieceOrLookAlike)
{
    using K = GlyphChoice::Kind;
    // Line-drawing bytes become LINE pieces in the console or ASCII set, or whenever their glyph
    // cannot be shown. Accented letters stay Unicode in the console set unless the locale cannot
    // show them, and become look-alikes in the ASCII set. Plain ASCII, NUL and 0xFF stay Unicode
    // in every case shown.
    const struct {
        uint8_t byte;
        GlyphSet set;
        bool (*showable)(char32_t);
        K kind;
        char32_t ch;
        Cp437Line line;
    } cases[] = {
        {'A', GLYPHS_ASCII, AsciiShowable, K::UNICODE, U'A', LINE_NONE},
        {0xB3, GLYPHS_UNICODE, AllShowable, K::UNICODE, U'\u2502', LINE_NONE},
        {0xB3, GLYPHS_CONSOLE, AllShowable, K::LINE, 0, LINE_VLINE},
        {0xB3, GLYPHS_UNICODE, AsciiShowable, K::LINE, 0, LINE_VLINE},
        {0xC9, GLYPHS_ASCII, AllShowable, K::LINE, 0, LINE_ULCORNER},
        {0x82, GLYPHS_UNICODE, AllShowable, K::UNICODE, U'\u00E9', LINE_NONE},
        {0x82, GLYPHS_CONSOLE, AllShowable, K::UNICODE, U'\u00E9', LINE_NONE},
        {0x82, GLYPHS_ASCII, AllShowable, K::ASCII, U'e', LINE_NONE},
        {0x82, GLYPHS_CONSOLE, AsciiShowable, K::ASCII, U'e', LINE_NONE},
        {0x01, GLYPHS_UNICODE, AllShowable, K::UNICODE, U'\u263A', LINE_NONE},
        {0x01, GLYPHS_CONSOLE, AllShowable, K::ASCII, U'o', LINE_NONE},
        {0x00, GLYPHS_ASCII, AsciiShowable, K::UNICODE, U' ', LINE_NONE},
        {0xFF, GLYPHS_CONSOLE, AllShowable, K::UNICODE, U'\u00A0', LINE_NONE},
        {0x18, GLYPHS_ASCII, AllShowable, K::LINE, 0, LINE_UARROW},
        {0xDB, GLYPHS_CONSOLE, AllShowable, K::LINE, 0, LINE_BLOCK},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "byte " << std::hex << int(c.byte) << " set " << c.set);
        GlyphChoice got = ChooseGlyph(c.byte, c.set, c.showable);
        EXPECT_EQ(got.kind, c.kind);
        // Only the field that belongs to the returned kind is compared.
        if (c.kind == K::LINE)
            EXPECT_EQ(got.line, c.line);
        else
            EXPECT_EQ(got.ch, c.ch);
    }
    // Whatever the set, every byte is drawn somehow, and never as a control.
    for (GlyphSet set : {GLYPHS_UNICODE, GLYPHS_CONSOLE, GLYPHS_ASCII}) {
        for (int b = 0; b < 256; b++) {
            // The sweep uses AsciiShowable, the narrower predicate, so the fallbacks are taken
            // wherever a set allows them.
            GlyphChoice got = ChooseGlyph(static_cast<uint8_t>(b), set, AsciiShowable);
            if (got.kind == K::LINE)
                EXPECT_NE(got.line, LINE_NONE) << b;
            else
                EXPECT_GE(got.ch, 0x20u) << b;
        }
    }
}

}  // namespace
