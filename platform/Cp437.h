// Code page 437, the PC's character set, as a terminal shows it: every byte
// as a Unicode glyph, a line-drawing class for terminals that only have the
// terminal line-drawing set, and an ASCII look-alike as the last resort.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The glyph of a byte.  The control bytes 01h-1Fh and 7Fh show as the
// pictures the PC draws for them; 00h shows as a blank.
char32_t Cp437ToUnicode(uint8_t ch);

// The byte 80h-FFh whose glyph is the code point, or -1 when the upper half
// of the code page has no such glyph.  ASCII and the control pictures are
// not looked up: a key typed as U+266A must not arrive as CR.
int UnicodeToCp437(char32_t cp);

// Glyphs that the terminal's own line-drawing set can show.  Double lines
// fall back to the single-line piece of the same shape.
enum Cp437Line {
    LINE_NONE,
    LINE_HLINE,
    LINE_VLINE,
    LINE_ULCORNER,
    LINE_URCORNER,
    LINE_LLCORNER,
    LINE_LRCORNER,
    LINE_LTEE,
    LINE_RTEE,
    LINE_TTEE,
    LINE_BTEE,
    LINE_PLUS,
    LINE_BOARD,
    LINE_CKBOARD,
    LINE_BLOCK,
    LINE_DIAMOND,
    LINE_BULLET,
    LINE_DEGREE,
    LINE_PLMINUS,
    LINE_UARROW,
    LINE_DARROW,
    LINE_LARROW,
    LINE_RARROW,
    LINE_LEQUAL,
    LINE_GEQUAL,
    LINE_PI,
    LINE_STERLING,
};

Cp437Line Cp437LineGlyph(uint8_t ch);

// A printable ASCII character (20h-7Eh) that looks most like the byte's
// glyph; ASCII bytes answer themselves.
char Cp437Ascii(uint8_t ch);

// Appends the code point as UTF-8.
void AppendUtf8(std::string& out, char32_t cp);

// Text in code page 437 as UTF-8, into out (replaced): ASCII and the control
// bytes (line ends, form feeds) stay as they are, the upper half becomes
// its glyphs.
void Cp437TextToUtf8(const char* data, size_t n, std::string& out);
