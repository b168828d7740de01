/*
 * Decides which glyphs a terminal is given and how each byte is drawn. ChooseGlyphSet picks the
 * set from the settings; ChooseGlyph tries the byte's Unicode glyph inside that set and the
 * showable test, then the line-drawing piece, then the ASCII look-alike.
 */
#include "platform/GlyphChoice.h"

#include <cstring>

namespace {

bool InGlyphSet(char32_t ch, GlyphSet set)
{
    switch (set) {
    case GLYPHS_UNICODE:
        return true;
    case GLYPHS_CONSOLE:
        // Bytes 7Fh-9Fh are excluded, so DEL and the C1 controls are never written.
        return ch < 0x7F || (ch >= 0xA0 && ch <= 0xFF);
    case GLYPHS_ASCII:
        return ch < 0x7F;
    }
    return false;
}

}  // namespace

GlyphSet ChooseGlyphSet(const char* asciiSetting, const char* term)
{
    // An empty value counts as unset; any value but "0", such as "yes", selects ASCII.
    if (asciiSetting && *asciiSetting)
        return std::strcmp(asciiSetting, "0") == 0 ? GLYPHS_UNICODE : GLYPHS_ASCII;
    // A prefix test, so "linux-16color" also counts as the console.
    if (term && std::strncmp(term, "linux", 5) == 0)
        return GLYPHS_CONSOLE;
    return GLYPHS_UNICODE;
}

GlyphChoice ChooseGlyph(uint8_t byte, GlyphSet set, bool (*showable)(char32_t))
{
    char32_t uni = Cp437ToUnicode(byte);
    if (InGlyphSet(uni, set) && showable(uni))
        return {GlyphChoice::UNICODE, uni, LINE_NONE};
    Cp437Line line = Cp437LineGlyph(byte);
    if (line != LINE_NONE)
        return {GlyphChoice::LINE, 0, line};
    return {GlyphChoice::ASCII, static_cast<char32_t>(Cp437Ascii(byte)), LINE_NONE};
}
