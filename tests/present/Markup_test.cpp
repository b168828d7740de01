/*
 * Checks the helpers that read caret codes and lay out runs of presenter text. A code is a caret,
 * a two-letter case-sensitive name and, for some names, a fixed number of hex digits. The tests
 * check that a code cut short by the NUL counts as no code at all. Most cases read exact-size heap
 * copies of their text, so a read past the terminator is caught.
 */
#include <gtest/gtest.h>

#include "present/Markup.h"
#include "tests/present/PresentFixture.h"

namespace {

TEST(MarkupTest, HexDigitsReadMostSignificantFirstAndNonDigitsCountZero)
{
    struct Case {
        const char* text;
        int count;
        uint16_t value;
    };
    // Reading "1z3" gives 1*256 + 0*16 + 3 = 259, since the z counts as zero. "12345" read with a
    // count of 3 stops at 0x123.
    const Case cases[] = {
        {"00A", 3, 10},  {"00a", 3, 10},  {"018", 3, 24},   {"z", 1, 0},
        {"1z3", 3, 259}, {"F", 1, 15},    {"f", 1, 15},     {"FFF", 3, 4095},
        {"9", 1, 9},     {"G", 1, 0},     {"g2", 2, 2},     {"12345", 3, 0x123},
        {"/:@`", 3, 0},  {"\xff", 1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseHexDigits(c.text, c.count), c.value) << c.text;
}

// A whole code is counted as caret, name and digits, so "^GX00A" is 6. A code that the NUL cuts
// short gives 0.
TEST(MarkupTest, CodeLengthCountsNameAndDigitsAndRefusesCodesCutByTheNul)
{
    struct Case {
        const char* text;
        int length;
    };
    // Lower-case and unknown names such as "^fg1" and "^XX" take no digits, so their length is 3.
    // In "^^EP" the name is "^E".
    const Case cases[] = {
        {"^FG1x", 4}, {"^BGF", 4},  {"^TBE", 4},    {"^GX00A", 6}, {"^GY018", 6},
        {"^CE", 3},   {"^EP", 3},   {"^XX", 3},     {"^fg1", 3},   {"^^EP", 3},
        {"^", 0},     {"^F", 0},    {"^FG", 0},     {"^TB", 0},    {"^GX", 0},
        {"^GX1", 0},  {"^GY12", 0},
    };
    for (const Case& c : cases) {
        // Exact-size copies: a read past the NUL is an error under ASan.
        auto text = ExactText(c.text);
        EXPECT_EQ(CodeLength(text.get()), c.length) << c.text;
    }
}

// Counts only what the line shows, up to its LF. The caret and name of a code are hidden, and so
// are GX and GY digits.
TEST(MarkupTest, CentringCountsWhatTheLineShows)
{
    struct Case {
        const char* text;
        int count;
    };
    const Case cases[] = {
        {"^FGE^BG4PRINTING OPTIONS \n^BG7", 17},
        {"^TB3abc", 4},             // the digit of TB shows, its columns do not count
        {"^GX00Aab^GY018", 2},      // position digits hidden
        {"ab^EPcd^XXef\nxyz", 6},   // runs on past ^EP and ^XX to the LF
        {"^zzQ", 1},                // unknown name: only the three bytes are hidden
        {"^F\nG1ab\nc", 4},         // a LF in a name is passed over: "G1ab" counts
        {"word \n", 5},             // the blank left by a CR LF counts
        {"", 0},
        {"^", 0},
        {"a^F", 1},
        {"a^FG", 1},
        {"a^GX1", 1},
    };
    for (const Case& c : cases) {
        auto text = ExactText(c.text);
        EXPECT_EQ(CountVisible(text.get()), c.count) << c.text;
    }
}

// Only FG, BG and TB take one digit, and only GX and GY take three; any other name takes none.
TEST(MarkupTest, DigitCountsOfTheCodes)
{
    EXPECT_EQ(CodeDigitCount('F', 'G'), 1);
    EXPECT_EQ(CodeDigitCount('B', 'G'), 1);
    EXPECT_EQ(CodeDigitCount('T', 'B'), 1);
    EXPECT_EQ(CodeDigitCount('G', 'X'), 3);
    EXPECT_EQ(CodeDigitCount('G', 'Y'), 3);
    EXPECT_EQ(CodeDigitCount('C', 'E'), 0);
    EXPECT_EQ(CodeDigitCount('f', 'g'), 0);
    EXPECT_EQ(CodeDigitCount('G', 'F'), 0);
}

TEST(MarkupTest, RunsStopAtLineEndsCodesAndTheEdgeAndAlwaysMoveOn)
{
    struct Case {
        const char* name;
        const char* text;
        int column, left, right;
        int length;     // characters in the run
        int reached;    // column at its end
        bool lineEnd, broken, newLine;
        int next;       // where reading goes on, from the run's start
    };
    // The window runs from left to right, and column is where the run starts. With "aaa bbb" in
    // columns 0..6, the run ends after "aaa" at column 3 and reading goes on at 4, past the blank.
    // When column 7 is already past the edge, no text is taken and next stays at 0.
    const Case cases[] = {
        {"to the NUL", "abc def", 5, 5, 75, 7, 12, false, false, true, 7},
        {"to a LF, which is passed", "abc\nx", 5, 5, 75, 3, 8, true, false, true, 4},
        {"to a caret, the line goes on", "ab^FG1", 5, 5, 75, 2, 7, false, false, false, 2},
        {"broken at the last blank", "aaa bbb", 0, 0, 6, 3, 3, false, true, true, 4},
        {"broken at a blank just past the edge", "aaaaaa b", 0, 0, 6, 6, 6, false, true, true, 7},
        {"a word longer than the room is cut", "aaaaaaaa", 0, 0, 6, 6, 6, false, true, true, 6},
        {"cut at the edge just before a code", "aaaaaa^FG1", 0, 0, 6, 6, 6, false, true, false, 6},
        {"a LF at the edge ends the line", "aaaaaa\n", 0, 0, 6, 6, 6, true, false, true, 7},
        {"no room left: a new line will have room", "abc", 7, 5, 6, 0, 7, false, true, true, 0},
        {"window of one column takes one character", "abc", 5, 5, 5, 1, 6, false, true, true, 1},
        {"reversed window takes one character", "x\ny", 5, 5, 2, 1, 6, true, true, true, 2},
        {"a blank where nothing fits is passed", " abc", 5, 5, 5, 0, 5, false, true, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto text = ExactText(c.text);
        MarkupRun run = ScanRun(text.get(), c.column, c.left, c.right);
        EXPECT_EQ(run.end - text.get(), c.length);
        EXPECT_EQ(run.column, c.reached);
        EXPECT_EQ(run.lineEnd, c.lineEnd);
        EXPECT_EQ(run.broken, c.broken);
        EXPECT_EQ(run.newLine, c.newLine);
        EXPECT_EQ(run.next - text.get(), c.next);
    }
}

TEST(MarkupTest, CodesAreReadWholeOrNotAtAll)
{
    auto text = ExactText("x\n^GX01Fa^EP");
    MarkupCode code;
    // The code at offset 2 follows a LF. GX takes three digits, so its digits are "01F".
    ASSERT_TRUE(ReadCode(text.get() + 2, code));
    EXPECT_TRUE(code.Is("GX"));
    EXPECT_EQ(ParseHexDigits(code.args, 3), 0x1F);
    // 2 + 3 (caret and name) + 3 (digits) = 8.
    EXPECT_EQ(code.next, text.get() + 8);
    // The code at offset 2 opens a line because it follows the LF. The ^EP at offset 9 follows the
    // letter 'a', so it does not.
    EXPECT_TRUE(CodeOpensLine(text.get(), text.get() + 2));
    EXPECT_FALSE(CodeOpensLine(text.get(), text.get() + 9));
    // GY needs three digits but only two come before the NUL, so ReadCode refuses the code whole.
    auto cut = ExactText("^GY01");
    EXPECT_FALSE(ReadCode(cut.get(), code));
}

}  // namespace
