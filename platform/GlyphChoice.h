// How a terminal draws each byte of code page 437: as its Unicode glyph,
// as a piece of the terminal's line-drawing set, or as an ASCII look-alike,
// by what the terminal's fonts hold and the locale can write.
#pragma once

#include <cstdint>

#include "platform/Cp437.h"

// Which glyphs are drawn as their Unicode characters.
enum GlyphSet {
    GLYPHS_UNICODE,  // all that the locale can write
    GLYPHS_CONSOLE,  // ASCII and Latin-1; the rest as line pieces or ASCII
    GLYPHS_ASCII,    // ASCII; the rest as line pieces or ASCII look-alikes
};

// From the values of STARVANE_ASCII and TERM (null when unset).
// STARVANE_ASCII=1 asks for the plain glyphs, =0 for every glyph the locale
// can write.  Otherwise the Linux console, whose fonts hold 256 or 512
// glyphs and lack many of the code page's, keeps to ASCII, Latin-1 and its
// line-drawing set; every other terminal gets all glyphs.
GlyphSet ChooseGlyphSet(const char* asciiSetting, const char* term);

struct GlyphChoice {
    enum Kind { UNICODE, LINE, ASCII };
    Kind kind;
    char32_t ch;     // UNICODE: the glyph; ASCII: the look-alike
    Cp437Line line;  // LINE: the piece
};

// How byte is drawn.  A glyph of the set that the locale can write
// (showable: in one terminal column) is drawn as its Unicode character; any
// other becomes the terminal's line-drawing piece, or else an ASCII
// look-alike.
GlyphChoice ChooseGlyph(uint8_t byte, GlyphSet set, bool (*showable)(char32_t));
