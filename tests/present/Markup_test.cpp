#include <gtest/gtest.h>

#include "present/Presenter.h"
#include "tests/present/PresentFixture.h"

namespace {

TEST(ShellTextTest, HexDigitsReadMostSignificantFirstAndNonDigitsCountZero)
{
    struct Case {
        const char* text;
        int count;
        uint16_t value;
    };
    const Case cases[] = {
        {"00A", 3, 10},  {"00a", 3, 10},  {"018", 3, 24},   {"z", 1, 0},
        {"1z3", 3, 259}, {"F", 1, 15},    {"f", 1, 15},     {"FFF", 3, 4095},
        {"9", 1, 9},     {"G", 1, 0},     {"g2", 2, 2},     {"12345", 3, 0x123},
        {"/:@`", 3, 0},  {"\xff", 1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseHexDigits(c.text, c.count), c.value) << c.text;
}

TEST(ShellTextTest, CodeLengthCountsNameAndDigitsAndRefusesCodesCutByTheNul)
{
    struct Case {
        const char* text;
        int length;
    };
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

TEST(ShellTextTest, CentringCountsWhatTheLineShows)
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

TEST(ShellTextTest, DigitCountsOfTheCodes)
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

}  // namespace
