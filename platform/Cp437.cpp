// Code page 437 glyph tables.
#include "platform/Cp437.h"

namespace {

// 00h-1Fh and 7Fh: the pictures of the control bytes; 00h is a blank.
constexpr char32_t lowGlyphs[32] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};

// 80h-FFh.
constexpr char32_t highGlyphs[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// ASCII look-alikes of 00h-1Fh, 7Fh (last) and 80h-FFh.
constexpr char lowAscii[] = " oo**** #o#oodd*><|!PS_|^v><L-^v^";
// Eight rows of sixteen, one row for each 10h block from 80h on; Cp437Ascii indexes it by the byte
// minus 80h, so it must hold exactly 128 characters.
constexpr char highAscii[] =
    "CueaaaaceeeiiiAA"
    "EaAooouuyOUcLYPf"
    "aiounNao?--//!<>"
    "###|++++++|+++++"
    "++++-++++++++-++"
    "+++++++++++#_||-"
    "aBGpSsutFOOd8oen"
    "=+><()/~o..vn2# ";

}  // namespace

// Bytes 20h-7Eh are their own code points. Control bytes and 80h-FFh come from the two tables, and
// 7Fh gets a fixed value, so no byte comes back as a control code.
char32_t Cp437ToUnicode(uint8_t ch)
{
    if (ch < 0x20)
        return lowGlyphs[ch];
    if (ch == 0x7F)
        return 0x2302;
    if (ch < 0x80)
        return ch;
    return highGlyphs[ch - 0x80];
}

int UnicodeToCp437(char32_t cp)
{
    // Below 80h the answer is -1, leaving ASCII to the caller; the control pictures of lowGlyphs
    // are never searched either, so they also give -1.
    if (cp < 0x80)
        return -1;
    // A linear search over the high half, where the first matching entry wins; the look-alikes are
    // tried only when none matches.
    for (int i = 0; i < 128; i++) {
        if (highGlyphs[i] == cp)
            return 0x80 + i;
    }
    // Look-alikes the PC used the same byte for.
    switch (cp) {
    case 0x03B2:  // Greek beta, drawn as the sharp s
        return 0xE1;
    case 0x03BC:  // Greek mu
        return 0xE6;
    case 0x2126:  // ohm sign
        return 0xEA;
    case 0x2211:  // n-ary sum
        return 0xE4;
    case 0x2205:  // empty set
    case 0x2300:  // diameter sign
        return 0xED;
    case 0x2208:  // element of
        return 0xEE;
    default:
        return -1;
    }
}

// Several bytes share one kind (0xC4 and 0xCD both give LINE_HLINE, for example), and any byte not
// listed gives LINE_NONE.
Cp437Line Cp437LineGlyph(uint8_t ch)
{
    switch (ch) {
    case 0xC4: case 0xCD:
        return LINE_HLINE;
    case 0xB3: case 0xBA:
        return LINE_VLINE;
    case 0xDA: case 0xC9: case 0xD5: case 0xD6:
        return LINE_ULCORNER;
    case 0xBF: case 0xBB: case 0xB7: case 0xB8:
        return LINE_URCORNER;
    case 0xC0: case 0xC8: case 0xD3: case 0xD4:
        return LINE_LLCORNER;
    case 0xD9: case 0xBC: case 0xBD: case 0xBE:
        return LINE_LRCORNER;
    case 0xC3: case 0xCC: case 0xC6: case 0xC7:
        return LINE_LTEE;
    case 0xB4: case 0xB9: case 0xB5: case 0xB6:
        return LINE_RTEE;
    case 0xC2: case 0xCB: case 0xD1: case 0xD2:
        return LINE_TTEE;
    case 0xC1: case 0xCA: case 0xCF: case 0xD0:
        return LINE_BTEE;
    case 0xC5: case 0xCE: case 0xD7: case 0xD8:
        return LINE_PLUS;
    case 0xB0:
        return LINE_BOARD;
    case 0xB1: case 0xB2:
        return LINE_CKBOARD;
    case 0xDB: case 0xFE:
        return LINE_BLOCK;
    case 0x04:
        return LINE_DIAMOND;
    case 0x07: case 0xF9: case 0xFA:
        return LINE_BULLET;
    case 0xF8:
        return LINE_DEGREE;
    case 0xF1:
        return LINE_PLMINUS;
    case 0x18: case 0x1E:
        return LINE_UARROW;
    case 0x19: case 0x1F:
        return LINE_DARROW;
    case 0x1B: case 0x11:
        return LINE_LARROW;
    case 0x1A: case 0x10:
        return LINE_RARROW;
    case 0xF3:
        return LINE_LEQUAL;
    case 0xF2:
        return LINE_GEQUAL;
    case 0xE3:
        return LINE_PI;
    case 0x9C:
        return LINE_STERLING;
    default:
        return LINE_NONE;
    }
}

// Follows the layout of Cp437ToUnicode: control bytes index lowAscii 0-31, 7Fh uses its entry 32,
// 20h-7Eh pass through, and 80h-FFh index highAscii, so lowAscii needs 33 characters.
char Cp437Ascii(uint8_t ch)
{
    if (ch < 0x20)
        return lowAscii[ch];
    if (ch == 0x7F)
        return lowAscii[32];
    if (ch < 0x80)
        return static_cast<char>(ch);
    return highAscii[ch - 0x80];
}

// Picks one to four bytes by the code point's range; for example, 0xE9 is below 800h and becomes
// C3 A9, that is C0h | 3 followed by 80h | 29h.
void AppendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        // Four bytes for code points from 10000h up; no value in this file's tables reaches this
        // branch.
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

void Cp437TextToUtf8(const char* data, size_t n, std::string& out)
{
    // Replaces whatever out held instead of appending to it.
    out.clear();
    for (size_t i = 0; i < n; i++) {
        auto byte = static_cast<uint8_t>(data[i]);
        // Bytes below 80h pass through unchanged, so control bytes and 7Fh stay controls here,
        // unlike in Cp437ToUnicode, which gives them pictures; only the high half goes through
        // highGlyphs.
        AppendUtf8(out, byte < 0x80 ? byte : highGlyphs[byte - 0x80]);
    }
}
