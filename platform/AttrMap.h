// The PC text attribute on a terminal: foreground 0-15 in bits 0-3,
// background 0-7 in bits 4-6, bit 7 blink.
#pragma once

#include <cstdint>

// How many colours the terminal can show, as far as the mapping cares.
enum ColorDepth {
    DEPTH_NONE,  // no colour (monochrome, NO_COLOR): bars reversed, red bold
    DEPTH_8,     // eight colours; bright foregrounds through bold
    DEPTH_16,    // sixteen colours; bright foregrounds as colours 8-15
    DEPTH_256,   // the 256-colour palette: the VGA colours themselves
};

// The depth for the terminal's colour count (terminfo "colors").
// Direct-colour terminals report millions, but take colour numbers above 7
// as RGB values, so only the eight indexed colours are used there.
ColorDepth DepthForColors(int colors);

// Bit 7 is shown as blink (the terminal's SGR blink), as on a PC whose
// video card is set for blinking rather than bright backgrounds.
struct TermAttr {
    int fg;      // terminal colour number, -1 for none (DEPTH_NONE)
    int bg;
    bool bold;
    bool blink;
    bool reverse;
};

TermAttr MapAttribute(uint8_t attr, ColorDepth depth);

// ANSI colour number (0-7) of a PC colour's low three bits: the PC
// numbers blue as 1 and red as 4, ANSI the other way round.
int PcToAnsi(int pc);

// The 256-colour palette entry nearest to a PC colour 0-15 in the VGA
// palette (the 6x6x6 cube or the grey ramp, never the themable 0-15).
int PcTo256(int pc);

// The VGA palette, 0xRRGGBB.
uint32_t VgaRgb(int pc);
