// Compares renders of a page.
//   render_check same A.png B.png
//       the two images have the same size and the same pixels.
//   render_check browser SHOT.png REF.png REF.txt COL,ROW...
//       SHOT is a browser's screenshot of the HTML render of the page whose
//       PNG render is REF and text render REF.txt.  Every blank cell must
//       show exactly its colour over its whole 8x16 box, which holds only
//       when the cells sit on the 80x25 grid; each chosen cell (1-based)
//       must show its background and its glyph's ink in its colour, with
//       the ink at about the height the VGA glyph has it.
// Exit status 0 when the images agree, 1 when not, 2 on a usage error.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "tools/shellpack/Formats.h"

namespace {

constexpr int COLS = 80;
constexpr int ROWS = 25;

bool Load(const char* path, RgbImage& image)
{
    std::string error;
    if (!ReadPng(path, image, error)) {
        std::fprintf(stderr, "render_check: %s\n", error.c_str());
        return false;
    }
    return true;
}

// The code points of each row of a text render, padded with blanks.
std::vector<std::u32string> ReadCells(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<std::u32string> rows;
    std::string line;
    while (rows.size() < ROWS && std::getline(in, line)) {
        std::u32string row;
        for (size_t i = 0; i < line.size();) {
            unsigned char c = static_cast<unsigned char>(line[i]);
            int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
            char32_t cp = extra == 0 ? c : c & (0x3F >> extra);
            for (int k = 1; k <= extra && i + k < line.size(); k++)
                cp = (cp << 6) | (static_cast<unsigned char>(line[i + k]) & 0x3F);
            row += cp;
            i += 1 + extra;
        }
        row.resize(COLS, U' ');
        rows.push_back(row);
    }
    rows.resize(ROWS, std::u32string(COLS, U' '));
    return rows;
}

int Distance(uint32_t a, uint32_t b)
{
    int d = 0;
    for (int shift = 0; shift <= 16; shift += 8)
        d += std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF));
    return d;
}

struct CellColours {
    uint32_t bg;  // the most frequent colour
    uint32_t fg;  // the other colour of the glyph, if any
    bool ink;
    double inkY;  // mean row of the ink, 0-15
};

// Splits a cell of the reference (two exact colours) into background and ink.
CellColours Reference(const RgbImage& image, int col, int row)
{
    std::map<uint32_t, int> count;
    for (int y = 0; y < 16; y++)
        for (int x = 0; x < 8; x++)
            count[image.At(col * 8 + x, row * 16 + y)]++;
    CellColours c{0, 0, false, 0};
    int best = -1;
    for (auto& [colour, n] : count) {
        if (n > best) {
            best = n;
            c.bg = colour;
        }
    }
    for (auto& [colour, n] : count) {
        if (colour != c.bg)
            c.fg = colour;
    }
    c.ink = count.size() > 1;
    int inkPixels = 0;
    for (int y = 0; y < 16; y++) {
        for (int x = 0; x < 8; x++) {
            if (c.ink && image.At(col * 8 + x, row * 16 + y) == c.fg) {
                c.inkY += y;
                inkPixels++;
            }
        }
    }
    if (inkPixels)
        c.inkY /= inkPixels;
    return c;
}

int Same(const char* a, const char* b)
{
    RgbImage x, y;
    if (!Load(a, x) || !Load(b, y))
        return 1;
    if (x.width != y.width || x.height != y.height) {
        std::fprintf(stderr, "render_check: %s is %dx%d, %s is %dx%d\n", a, x.width, x.height, b, y.width, y.height);
        return 1;
    }
    for (int py = 0; py < x.height; py++) {
        for (int px = 0; px < x.width; px++) {
            if (x.At(px, py) != y.At(px, py)) {
                std::fprintf(stderr, "render_check: %s and %s differ at pixel %d,%d (cell %d,%d): %06x against %06x\n", a,
                             b, px, py, px / 8 + 1, py / 16 + 1, x.At(px, py), y.At(px, py));
                return 1;
            }
        }
    }
    return 0;
}

int Browser(int argc, char** argv)
{
    RgbImage shot, ref;
    if (!Load(argv[2], shot) || !Load(argv[3], ref))
        return 1;
    if (ref.width != COLS * 8 || ref.height != ROWS * 16 || shot.width < ref.width || shot.height < ref.height) {
        std::fprintf(stderr, "render_check: the screenshot is %dx%d, the reference %dx%d; both should be 640x400\n",
                     shot.width, shot.height, ref.width, ref.height);
        return 1;
    }
    std::vector<std::u32string> cells = ReadCells(argv[4]);
    int failures = 0;
    int blanks = 0;
    for (int row = 0; row < ROWS; row++) {
        for (int col = 0; col < COLS; col++) {
            if (cells[row][col] != U' ')
                continue;
            blanks++;
            uint32_t want = ref.At(col * 8, row * 16);
            for (int y = 0; y < 16; y++) {
                for (int x = 0; x < 8; x++) {
                    uint32_t got = shot.At(col * 8 + x, row * 16 + y);
                    if (got != want) {
                        if (failures++ < 10)
                            std::fprintf(stderr,
                                         "render_check: blank cell %d,%d shows %06x at pixel %d,%d of its box, not %06x\n",
                                         col + 1, row + 1, got, x, y, want);
                        y = 16;
                        break;
                    }
                }
            }
        }
    }
    for (int i = 5; i < argc; i++) {
        int col = 0, row = 0;
        if (std::sscanf(argv[i], "%d,%d", &col, &row) != 2 || col < 1 || col > COLS || row < 1 || row > ROWS) {
            std::fprintf(stderr, "render_check: bad cell %s\n", argv[i]);
            return 2;
        }
        col--;
        row--;
        CellColours want = Reference(ref, col, row);
        // Background: the most frequent colour of the browser's cell.
        std::map<uint32_t, int> count;
        int inkPixels = 0;
        double inkY = 0;
        int nearFg = 0;
        for (int y = 0; y < 16; y++) {
            for (int x = 0; x < 8; x++) {
                uint32_t p = shot.At(col * 8 + x, row * 16 + y);
                count[p]++;
                // Anti-aliased ink lies between the colours; count what is
                // nearer the ink colour than the background.
                if (want.ink && Distance(p, want.fg) < Distance(p, want.bg)) {
                    inkPixels++;
                    inkY += y;
                    if (Distance(p, want.fg) <= 48)
                        nearFg++;
                }
            }
        }
        uint32_t bg = 0;
        int best = -1;
        for (auto& [colour, n] : count) {
            if (n > best) {
                best = n;
                bg = colour;
            }
        }
        std::string what = "cell " + std::to_string(col + 1) + "," + std::to_string(row + 1);
        if (bg != want.bg) {
            std::fprintf(stderr, "render_check: %s has background %06x, not %06x\n", what.c_str(), bg, want.bg);
            failures++;
        }
        if (want.ink) {
            if (nearFg == 0) {
                std::fprintf(stderr, "render_check: %s shows no ink in %06x\n", what.c_str(), want.fg);
                failures++;
            } else if (std::fabs(inkY / inkPixels - want.inkY) > 4) {
                std::fprintf(stderr, "render_check: %s has its ink at row %.1f of the cell, the VGA glyph at %.1f\n",
                             what.c_str(), inkY / inkPixels, want.inkY);
                failures++;
            }
        }
    }
    if (blanks < 100) {
        std::fprintf(stderr, "render_check: only %d blank cells to check the grid with\n", blanks);
        failures++;
    }
    return failures ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "same" && argc == 4)
        return Same(argv[2], argv[3]);
    if (mode == "browser" && argc >= 5)
        return Browser(argc, argv);
    std::fprintf(stderr, "usage: render_check same A.png B.png\n"
                         "       render_check browser SHOT.png REF.png REF.txt [COL,ROW...]\n");
    return 2;
}
