/*
 * Checks how PC text attributes become terminal colours. PcTo256 and PcToAnsi pick palette indices
 * for the sixteen PC colours. MapAttribute splits an attribute byte into foreground, background
 * and the bold, blink and reverse flags for a given ColorDepth, and DepthForColors picks that
 * depth from a terminal's colour count. Rgb256 and Distance rebuild the 256-colour palette here,
 * so the nearest-colour choice can be checked against every entry.
 */
#include "platform/AttrMap.h"

#include <gtest/gtest.h>

namespace {

// 256-colour palette entry as RGB: 16-231 the 6x6x6 cube, 232-255 greys.
uint32_t Rgb256(int index)
{
    // Indices 232-255 are greys rising by 10 from 8: 232 gives 0x080808 and 255 gives 8 + 230 =
    // 238, so 0xEEEEEE.
    if (index >= 232) {
        uint32_t v = 8 + 10 * (index - 232);
        return v << 16 | v << 8 | v;
    }
    const uint32_t levels[6] = {0x00, 0x5F, 0x87, 0xAF, 0xD7, 0xFF};
    int i = index - 16;
    // i splits into base-6 digits, red i/36, green i/6%6 and blue i%6: index 196 gives i = 180,
    // digits 5, 0, 0, so 0xFF0000. Indices below 16 would make i negative.
    return levels[i / 36] << 16 | levels[i / 6 % 6] << 8 | levels[i % 6];
}

// Squared Euclidean distance over the three 8-bit channels; only the order of distances matters,
// so no square root is taken.
int Distance(uint32_t a, uint32_t b)
{
    int d = 0;
    for (int shift : {16, 8, 0}) {
        int x = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        d += x * x;
    }
    return d;
}

TEST(AttrMapTest, PaletteEntriesAreTheNearestToVga)
{
    for (int pc = 0; pc < 16; pc++) {
        int chosen = PcTo256(pc);
        // ASSERT rather than EXPECT ends the test before Rgb256 could be given an index below 16.
        ASSERT_GE(chosen, 16) << "the themable colours 0-15 are never used";
        int best = Distance(Rgb256(chosen), VgaRgb(pc));
        // Ties pass: the chosen entry need only be no farther from the VGA colour than any other
        // entry from 16 to 255.
        for (int i = 16; i < 256; i++)
            EXPECT_LE(best, Distance(Rgb256(i), VgaRgb(pc))) << "PC " << pc << " vs " << i;
    }
}

TEST(AttrMapTest, BrownIsNotYellowAndGreysAreGrey)
{
    EXPECT_EQ(Rgb256(PcTo256(6)), 0xAF5F00u);  // brown
    EXPECT_EQ(Rgb256(PcTo256(14)), 0xFFFF5Fu);  // yellow
    for (int grey : {7, 8}) {
        uint32_t rgb = Rgb256(PcTo256(grey));
        // Equal red, green and blue bytes make the entry a pure grey.
        EXPECT_EQ(rgb >> 16, rgb & 0xFF) << grey;
        EXPECT_EQ((rgb >> 8) & 0xFF, rgb & 0xFF) << grey;
    }
    EXPECT_GT(Rgb256(PcTo256(7)) & 0xFF, Rgb256(PcTo256(8)) & 0xFF);  // light grey is lighter
}

TEST(AttrMapTest, AnsiSwapsRedAndBlue)
{
    // PC colour bits run blue, green, red from bit 0 while ANSI runs red, green, blue, so 1 and 4,
    // and 3 and 6, trade places; the bright colours 8-15 share their base colour's ANSI number.
    const int ansi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    for (int pc = 0; pc < 8; pc++) {
        EXPECT_EQ(PcToAnsi(pc), ansi[pc]) << pc;
        EXPECT_EQ(PcToAnsi(pc + 8), ansi[pc]) << pc + 8;
    }
}

TEST(AttrMapTest, AttributesAtEachDepth)
{
    const struct {
        uint8_t attr;
        ColorDepth depth;
        TermAttr want;
    } cases[] = {
        // black on light grey: the documents' colours
        {0x70, DEPTH_256, {16, 248, false, false, false}},
        {0x70, DEPTH_16, {0, 7, false, false, false}},
        {0x70, DEPTH_8, {0, 7, false, false, false}},
        {0x70, DEPTH_NONE, {-1, -1, false, false, false}},
        // bright white on black: the splash
        {0x0F, DEPTH_256, {231, 16, false, false, false}},
        {0x0F, DEPTH_16, {15, 0, false, false, false}},
        {0x0F, DEPTH_8, {7, 0, true, false, false}},
        {0x0F, DEPTH_NONE, {-1, -1, false, false, false}},
        // light red on blue: both swapped
        {0x1C, DEPTH_16, {9, 4, false, false, false}},
        {0x1C, DEPTH_8, {1, 4, true, false, false}},
        // bit 7 blinks and takes nothing from the background
        {0xCE, DEPTH_256, {227, 124, false, true, false}},
        {0xCE, DEPTH_16, {11, 1, false, true, false}},
        {0x87, DEPTH_8, {7, 0, false, true, false}},
        // Without colour: bars (titles, status lines) reversed whatever
        // their text, red text bold, the picture's colours plain
        {0x4F, DEPTH_NONE, {-1, -1, false, false, true}},
        {0x4E, DEPTH_NONE, {-1, -1, false, false, true}},
        {0x2F, DEPTH_NONE, {-1, -1, false, false, true}},
        {0x6F, DEPTH_NONE, {-1, -1, false, false, true}},
        {0x74, DEPTH_NONE, {-1, -1, true, false, false}},
        {0x7C, DEPTH_NONE, {-1, -1, true, false, false}},
        {0x71, DEPTH_NONE, {-1, -1, false, false, false}},
        {0x1E, DEPTH_NONE, {-1, -1, false, false, false}},
        {0x7F, DEPTH_NONE, {-1, -1, false, false, false}},
        {0x08, DEPTH_NONE, {-1, -1, false, false, false}},
        {0xF4, DEPTH_NONE, {-1, -1, true, true, false}},
    };
    // In the attribute byte the low four bits are the foreground, bits 4-6 the background and bit
    // 7 blink: 0xCE is foreground 14 on background 4, blinking. At DEPTH_8 a bright foreground
    // drops to its base colour with bold set, as 0x0F becomes 7 plus bold.
    for (const auto& c : cases) {
        TermAttr got = MapAttribute(c.attr, c.depth);
        SCOPED_TRACE(testing::Message() << "attr " << std::hex << int(c.attr) << " depth " << c.depth);
        EXPECT_EQ(got.fg, c.want.fg);
        EXPECT_EQ(got.bg, c.want.bg);
        EXPECT_EQ(got.bold, c.want.bold);
        EXPECT_EQ(got.blink, c.want.blink);
        EXPECT_EQ(got.reverse, c.want.reverse);
    }
}

TEST(AttrMapTest, DepthFromColourCount)
{
    const struct {
        int colors;
        ColorDepth depth;
    } cases[] = {
        {-1, DEPTH_NONE}, {0, DEPTH_NONE}, {2, DEPTH_NONE}, {8, DEPTH_8}, {16, DEPTH_16},
        {88, DEPTH_16},   {256, DEPTH_256}, {0x1000000, DEPTH_8},
    };
    // Counts below 8 give no colour, 8 to 15 give eight colours, 16 to 255 give sixteen and 256
    // gives the full palette; the 0x1000000 case is expected to give eight.
    for (const auto& c : cases)
        EXPECT_EQ(DepthForColors(c.colors), c.depth) << c.colors;
}

}  // namespace
