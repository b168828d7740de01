// PC attribute to terminal colours.
#include "platform/AttrMap.h"

namespace {

constexpr uint32_t vgaPalette[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

// Nearest entries of the 256-colour palette: cube levels 00 5F 87 AF D7 FF,
// grey ramp 08 + 10n.  AA is nearest AF and 55 nearest 5F, so brown is
// AF5F00 (130); the two greys sit on the grey ramp (248 A8A8A8, 240 585858).
constexpr int palette256[16] = {
    16, 19, 34, 37, 124, 127, 130, 248,
    240, 63, 83, 87, 203, 207, 227, 231,
};

}  // namespace

ColorDepth DepthForColors(int colors)
{
    if (colors > 256)
        return DEPTH_8;
    if (colors >= 256)
        return DEPTH_256;
    if (colors >= 16)
        return DEPTH_16;
    if (colors >= 8)
        return DEPTH_8;
    return DEPTH_NONE;
}

int PcToAnsi(int pc)
{
    return (pc & 2) | ((pc & 1) << 2) | ((pc & 4) >> 2);
}

int PcTo256(int pc)
{
    return palette256[pc & 15];
}

uint32_t VgaRgb(int pc)
{
    return vgaPalette[pc & 15];
}

TermAttr MapAttribute(uint8_t attr, ColorDepth depth)
{
    int fg = attr & 0x0F;
    int bg = (attr >> 4) & 0x07;
    TermAttr out{-1, -1, false, (attr & 0x80) != 0, false};
    switch (depth) {
    case DEPTH_256:
        out.fg = PcTo256(fg);
        out.bg = PcTo256(bg);
        break;
    case DEPTH_16:
        out.fg = PcToAnsi(fg) + (fg & 8);
        out.bg = PcToAnsi(bg);
        break;
    case DEPTH_8:
        out.fg = PcToAnsi(fg);
        out.bg = PcToAnsi(bg);
        out.bold = (fg & 8) != 0;
        break;
    case DEPTH_NONE:
        // Without colour the meaning stays: a bar (a title or status line
        // on green, cyan, red, magenta or brown) shows reversed, red text
        // (keys and numbers in the texts) bold on any other background;
        // the rest, the background picture among it, is plain glyphs.
        out.reverse = bg >= 2 && bg <= 6;
        out.bold = !out.reverse && (fg & 7) == 4;
        break;
    }
    return out;
}
