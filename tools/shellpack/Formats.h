// Writers of rendered screens: text, ANSI, HTML and PNG, and the VGA font
// and PNG reading that the PNG form and its checks need.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// One screen: 80x25 cells of character and attribute bytes, row by row.
using Cells = std::vector<uint8_t>;

// UTF-8, one line per row, trailing blanks left out.
std::string ScreenText(const Cells& cells);
// The same with SGR colours and blink, for a terminal (less -R).
std::string ScreenAnsi(const Cells& cells);

struct VgaFont;
// One self-contained page: each screen as 80x25 cells of 8x16 pixels in
// the VGA palette, each cell drawn from the font's glyph (a glyph sheet in
// the page), so it looks as the PNG does; blinking cells blink.
std::string ScreensHtml(const std::vector<Cells>& screens, const std::vector<std::string>& captions,
                        const std::string& title, const VgaFont& font);

// Code page 437 bytes as UTF-8, CR LF as LF (printed text).
std::string PrintedText(const std::string& bytes);

// The 8x16 VGA font (PSF1, 256 glyphs in code page 437 order).
struct VgaFont {
    uint8_t glyphs[256][16];
};
// The font file: $SHELLPACK_FONT, else the console-data package's file.
std::string DefaultFontPath();
// Reads a PSF1 font, gzip-compressed or not; false with a message.
bool LoadVgaFont(const std::string& path, VgaFont& font, std::string& error);

constexpr int PNG_WIDTH = 640;
constexpr int PNG_HEIGHT = 400;

// Palette indices (0-15) of the 640x400 pixels of a screen; blinking
// cells in their visible phase.
std::vector<uint8_t> ScreenPixels(const Cells& cells, const VgaFont& font);
// Writes 640x400 palette indices as a 4-bit PNG with the VGA palette.
bool WritePng(std::FILE* out, const std::vector<uint8_t>& pixels, std::string& error);

// A PNG read as 0xRRGGBB pixels, row by row.
struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};
bool ReadPng(const std::string& path, RgbImage& image, std::string& error);
