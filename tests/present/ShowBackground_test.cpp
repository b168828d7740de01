#include <gtest/gtest.h>

#include <memory>

#include "tests/present/PresentFixture.h"

namespace {

class ShowBackgroundTest : public PresentTest {};

TEST_F(ShowBackgroundTest, CopiesOnlyTheCellsTheImageHolds)
{
    struct Case {
        size_t length;  // loaded bytes, header included
        int cells;      // whole cells expected from the image
    };
    const Case cases[] = {
        {0, 0}, {5, 0}, {7, 0}, {8, 0}, {9, 1}, {17, 5}, {18, 5},
        {7 + SCREEN_BYTES, 2000}, {7 + SCREEN_BYTES + 33, 2000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        SetUp();
        SetAttribute(0x2C);
        MoveCursor(40, 12);
        // An exact-size block: reading past the loaded bytes is caught.
        std::unique_ptr<uint8_t[]> loaded(new uint8_t[c.length ? c.length : 1]);
        for (size_t i = 0; i < c.length; i++)
            loaded[i] = (i < 7) ? 0xEE : ((i - 7) % 2 == 0 ? 'X' : 0x21);
        ScopedBackground background(loaded.get(), c.length);
        ShowBackground();

        const ConsoleState& s = ConsoleSnapshot();
        int changed = 0;
        for (int i = 0; i < SCREEN_COLS * SCREEN_ROWS; i++) {
            if (s.cells[2 * i] == 'X' && s.cells[2 * i + 1] == 0x21)
                changed++;
        }
        EXPECT_EQ(changed, c.cells);
        if (c.cells < 2000) {
            // The cell after the copied ones keeps its attribute (an odd
            // length copies its character byte alone).
            int col = c.cells % SCREEN_COLS + 1;
            int row = c.cells / SCREEN_COLS + 1;
            EXPECT_EQ(Attr(col, row), TEST_BG_ATTR);
            EXPECT_EQ(Char(col, row), c.length > 7 && (c.length - 7) % 2 ? 'X' : TEST_BG_CHAR);
            EXPECT_TRUE(Untouched(25, 1, 80));
        }
        // Neither the cursor nor the colours move.
        EXPECT_EQ(CursorCol(), 40);
        EXPECT_EQ(CursorRow(), 12);
        EXPECT_EQ(CurrentAttr(), 0x2C);
    }
}

TEST_F(ShowBackgroundTest, NoImageLeavesTheScreen)
{
    ScopedBackground background(nullptr, 4007);
    ShowBackground();
    EXPECT_TRUE(Untouched(1, 1, 80));
}

}  // namespace
