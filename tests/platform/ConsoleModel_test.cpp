/*
 * Exercises the console model through the headless back end: printing, cursor motion, wrapping and
 * scrolling on the 80 by 25 grid, attribute setters, clearing, copying raw cells to video memory,
 * key reading and the reading position. Every test starts from HeadlessReset, which leaves
 * attribute 0x07 and the cursor at column 1, row 1. State is read back through CursorCol,
 * CursorRow, ConsoleSnapshot and the support helpers RowText, CellChar and CellAttr.
 */
#include <gtest/gtest.h>

#include "platform/ConsoleModel.h"
#include "platform/headless/Headless.h"
#include "tests/support/Screen.h"

namespace {

class ConsoleModelTest : public ::testing::Test {
protected:
    // Resetting before every test keeps the shared headless screen, key queue and beep count from
    // carrying over between tests.
    void SetUp() override { HeadlessReset(); }
};

TEST_F(ConsoleModelTest, StartsInLightGreyWithTheCursorHome)
{
    EXPECT_EQ(CurrentAttr(), 0x07);
    EXPECT_EQ(CursorCol(), 1);
    EXPECT_EQ(CursorRow(), 1);
}

struct PrintCase {
    const char* name;
    // Columns and rows are 1-based, as MoveCursor takes them.
    int col, row;        // cursor before
    const char* text;
    int endCol, endRow;  // cursor after
};

TEST_F(ConsoleModelTest, CursorMovesAsThePcConsoleMovesIt)
{
    // Writing in column 80 moves the cursor to column 1 of the next row at once, so "abc" from
    // column 79 ends at column 2 of row 6. A doubled percent sign prints one character while a
    // lone one prints itself, so "100%%" advances four columns.
    const PrintCase cases[] = {
        {"plain text", 10, 5, "abc", 13, 5},
        {"CR returns to column 1", 10, 5, "ab\r", 1, 5},
        {"LF keeps the column", 10, 5, "ab\n", 12, 6},
        {"BS steps left", 10, 5, "ab\b", 11, 5},
        {"BS stops at column 1", 1, 5, "\b\b", 1, 5},
        {"BEL does not move", 10, 5, "\a", 10, 5},
        {"wrap after column 80", 79, 5, "abc", 2, 6},
        {"writing column 80 wraps at once", 80, 5, "x", 1, 6},
        {"LF on row 25 stays on row 25", 7, 25, "\n", 7, 25},
        {"%% is one character", 10, 5, "100%%", 14, 5},
        {"a lone % is itself", 10, 5, "5% off", 16, 5},
    };
    for (const PrintCase& c : cases) {
        // Each case resets first, since the cursor and screen are shared between cases.
        HeadlessReset();
        MoveCursor(c.col, c.row);
        ConsolePrint(c.text);
        EXPECT_EQ(CursorCol(), c.endCol) << c.name;
        EXPECT_EQ(CursorRow(), c.endRow) << c.name;
    }
}

TEST_F(ConsoleModelTest, TextIsDrawnInTheCurrentAttributeWithPercentPairsHalved)
{
    SetAttribute(0x4E);
    MoveCursor(3, 2);
    // The %d and %s print as text; only the %% pair is halved, leaving ten characters in columns 3
    // to 12.
    ConsolePrint("100%% %d %s");
    EXPECT_EQ(RowText(2, 3, 12), "100% %d %s");
    EXPECT_EQ(CellAttr(ConsoleSnapshot(), 3, 2), 0x4E);
    EXPECT_EQ(CellAttr(ConsoleSnapshot(), 12, 2), 0x4E);
    // Column 13 was never written, so it keeps the 0x07 left by the reset.
    EXPECT_EQ(CellAttr(ConsoleSnapshot(), 13, 2), 0x07);
}

TEST_F(ConsoleModelTest, BelBeepsAndDrawsNothing)
{
    MoveCursor(1, 1);
    // The BEL takes no cell and does not move the cursor, so b lands right after a.
    ConsolePrint("a\ab");
    EXPECT_EQ(HeadlessBeeps(), 1);
    EXPECT_EQ(RowText(1, 1, 3), "ab ");
}

TEST_F(ConsoleModelTest, ScrollBringsInABlankRowInTheCurrentAttribute)
{
    MoveCursor(1, 1);
    ConsolePrint("top");
    MoveCursor(1, 2);
    ConsolePrint("second");
    SetAttribute(0x1F);
    MoveCursor(80, 25);
    // Writing in column 80 of row 25 wraps, and wrapping off the last row scrolls the screen up
    // one row: row 2 becomes row 1 and the z ends up on row 24.
    ConsolePrint("z");
    const ConsoleState& s = ConsoleSnapshot();
    EXPECT_EQ(RowText(1, 1, 6), "second");
    EXPECT_EQ(CellChar(s, 80, 24), 'z');
    EXPECT_EQ(CellAttr(s, 80, 24), 0x1F);
    // The row brought in at the bottom takes the 0x1F set before the write, not the 0x07 of the
    // reset.
    for (int col = 1; col <= SCREEN_COLS; col++) {
        EXPECT_EQ(CellChar(s, col, 25), ' ');
        EXPECT_EQ(CellAttr(s, col, 25), 0x1F);
    }
    EXPECT_EQ(CursorCol(), 1);
    EXPECT_EQ(CursorRow(), 25);
}

TEST_F(ConsoleModelTest, MovesOffTheScreenAreIgnored)
{
    MoveCursor(10, 5);
    // Column 0 or 81 and row 0 or 26 lie just outside the 1-based 80 by 25 grid; each move is
    // dropped and the cursor stays at 10, 5.
    const int offScreen[][2] = {{81, 5}, {10, 26}, {0, 5}, {10, 0}, {-1, -1}};
    for (const auto& pos : offScreen) {
        MoveCursor(pos[0], pos[1]);
        EXPECT_EQ(CursorCol(), 10);
        EXPECT_EQ(CursorRow(), 5);
    }
    ConsolePrint("x");
    EXPECT_EQ(CellChar(ConsoleSnapshot(), 10, 5), 'x');
}

TEST_F(ConsoleModelTest, ColourSettersTouchOnlyTheirBits)
{
    struct Case {
        uint8_t before;
        int fg, bg;  // -1: not set
        uint8_t after;
    };
    // SetBackground puts the low three bits of its value into bits 4-6, so 12 gives 4 and 0x47.
    // SetForeground replaces the low four bits and bit 7 together, so 0x8F sets blink and 1 on
    // 0xCF clears it.
    const Case cases[] = {
        {0x07, -1, 12, 0x47},  // background keeps only the low three bits
        {0x07, -1, 9, 0x17},
        {0x47, 14, -1, 0x4E},  // foreground keeps the background bits
        {0x47, 0x8F, -1, 0xCF},  // bit 7 comes with the foreground
        {0xCF, 1, -1, 0x41},
        {0xF0, -1, 2, 0xA0},  // blink bit survives a background change
    };
    for (const Case& c : cases) {
        SetAttribute(c.before);
        if (c.fg >= 0)
            SetForeground(c.fg);
        if (c.bg >= 0)
            SetBackground(c.bg);
        EXPECT_EQ(CurrentAttr(), c.after) << std::hex << int(c.before) << " fg " << c.fg << " bg " << c.bg;
    }
}

TEST_F(ConsoleModelTest, ClearScreenUsesTheCurrentAttribute)
{
    MoveCursor(30, 12);
    ConsolePrint("text");
    SetAttribute(0x1E);
    // The fill uses the attribute current at the call, and the cursor goes home.
    ClearScreen();
    const ConsoleState& s = ConsoleSnapshot();
    for (int row = 1; row <= SCREEN_ROWS; row++)
        for (int col = 1; col <= SCREEN_COLS; col++) {
            ASSERT_EQ(CellChar(s, col, row), ' ');
            ASSERT_EQ(CellAttr(s, col, row), 0x1E);
        }
    EXPECT_EQ(CursorCol(), 1);
    EXPECT_EQ(CursorRow(), 1);
}

TEST_F(ConsoleModelTest, CopyToVideoFillsFromTheTopLeftAndStopsAtTheScreen)
{
    // The image holds character and attribute byte pairs, 100 bytes more than the screen takes,
    // with the letters cycling from A to Z.
    std::vector<uint8_t> image(SCREEN_BYTES + 100, 0);
    for (size_t i = 0; i < image.size(); i += 2) {
        image[i] = 'A' + (i / 2) % 26;
        image[i + 1] = 0x30;
    }
    MoveCursor(7, 7);
    // Six bytes are three cells, written from the top-left whatever the cursor position; the
    // fourth cell stays blank.
    CopyToVideo(image.data(), 6);
    EXPECT_EQ(RowText(1, 1, 4), "ABC ");
    CopyToVideo(image.data(), image.size());
    // The last cell on the screen is pair 1999, and 1999 % 26 is 23, so it holds X; the copy stops
    // at the screen's end.
    EXPECT_EQ(CellChar(ConsoleSnapshot(), 80, 25), 'A' + 1999 % 26);
    // CopyToVideo leaves the cursor where MoveCursor put it.
    EXPECT_EQ(CursorCol(), 7);
    EXPECT_EQ(CursorRow(), 7);
}

TEST_F(ConsoleModelTest, ExtendedKeysArriveAsZeroThenTheirScanCode)
{
    // An extended key is read by two GetKey calls, 0 and then the scan code; once the queue is
    // empty GetKey throws KeysExhausted instead of waiting.
    HeadlessPushKeys({'a', ExtendedKey(81), 27});
    EXPECT_TRUE(KeyWaiting());
    EXPECT_EQ(GetKey(), 'a');
    EXPECT_EQ(GetKey(), 0);
    EXPECT_TRUE(KeyWaiting());  // the scan code still waits
    EXPECT_EQ(GetKey(), 81);
    EXPECT_EQ(GetKey(), 27);
    EXPECT_FALSE(KeyWaiting());
    EXPECT_THROW(GetKey(), KeysExhausted);
}

TEST_F(ConsoleModelTest, KeyWaitingNeverConsumesAKey)
{
    // The idle entry makes the first poll report no key; the polls after it see the q without
    // taking it.
    HeadlessPushKeys({HEADLESS_IDLE, 'q'});
    EXPECT_FALSE(KeyWaiting());
    EXPECT_TRUE(KeyWaiting());
    EXPECT_TRUE(KeyWaiting());
    EXPECT_EQ(GetKey(), 'q');
}

TEST_F(ConsoleModelTest, TheReadingPositionStaysOnTheScreenItWasSetFor)
{
    SetReadingPosition(7, 4);
    EXPECT_EQ(ConsoleSnapshot().readCol, 7);
    EXPECT_EQ(ConsoleSnapshot().readRow, 4);
    // Off the screen: ignored.  The same place again: no change to show.
    unsigned generation = ConsoleSnapshot().generation;
    // The off-grid positions are ignored, and setting the current position again leaves generation
    // unchanged.
    for (auto [col, row] : {std::pair{0, 4}, {81, 4}, {7, 0}, {7, 26}, {7, 4}})
        SetReadingPosition(col, row);
    EXPECT_EQ(ConsoleSnapshot().readCol, 7);
    EXPECT_EQ(ConsoleSnapshot().readRow, 4);
    EXPECT_EQ(ConsoleSnapshot().generation, generation);
    // A new screen forgets it; writing and copying to the screen do not.
    ConsolePrint("text");
    uint8_t cells[4] = {'a', 0x07, 'b', 0x07};
    CopyToVideo(cells, sizeof cells);
    EXPECT_EQ(ConsoleSnapshot().readCol, 7);
    // ClearScreen and SetColorTextMode both reset readCol to 0, while printing and CopyToVideo
    // keep it.
    ClearScreen();
    EXPECT_EQ(ConsoleSnapshot().readCol, 0);
    SetReadingPosition(1, 25);
    SetColorTextMode();
    EXPECT_EQ(ConsoleSnapshot().readCol, 0);
}

}  // namespace
