// Layout of shell text in the window, checked cell by cell.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/present/PresentFixture.h"

namespace {

class LayoutTest : public PresentTest {};

// Characters expected from a column of a row; '.' is an untouched cell.
struct Cells {
    int row;
    int col;
    std::string text;
};

struct LayoutCase {
    const char* name;
    std::string text;
    std::vector<Cells> cells;
};

std::string Repeat(const std::string& s, int n)
{
    std::string out;
    for (int i = 0; i < n; i++)
        out += s;
    return out;
}

TEST_F(LayoutTest, PrintOptionsDialogueLaysOutCellForCell)
{
    const std::string text =
        "\n\n\n\n^CE^FGE^BG4PRINTING OPTIONS \n^BG7\n\n\n"
        "^TBE^FG01. Print entire manual  (approx. 12 pages)\n\n"
        "^TBE2. Print order form only\n\n\n\n\n"
        "^TBF^TB2^FG4Press a number to select or\n\n"
        "^TBF^TB2Press ESC to return to Options Menu^EP";
    ASSERT_EQ(Present(text, TP_CHOOSE12, {'1'}, false), 1);

    // Four empty runs: one black-on-grey blank at column 5 of rows 3 to 6.
    for (int row = 3; row <= 6; row++) {
        EXPECT_EQ(Char(5, row), ' ') << row;
        EXPECT_EQ(Attr(5, row), 0x70) << row;
        EXPECT_TRUE(Untouched(row, 6, 80)) << row;
        EXPECT_TRUE(Untouched(row, 1, 4)) << row;
    }
    // The centred title: an 18-cell yellow-on-red bar from 32 to 49.
    EXPECT_EQ(RowText(7, 31, 50), ". PRINTING OPTIONS .");
    EXPECT_TRUE(AllAttr(7, 32, 49, 0x4E));
    EXPECT_TRUE(Untouched(7, 1, 31));
    EXPECT_TRUE(Untouched(7, 50, 80));
    // ^BG7 at a line start; its LF is an empty run in yellow on grey.
    EXPECT_EQ(Char(5, 8), ' ');
    EXPECT_EQ(Attr(5, 8), 0x7E);
    EXPECT_EQ(Char(5, 9), ' ');
    EXPECT_EQ(Char(5, 10), ' ');
    // Row 11 from column 19 to 61, black on grey.
    EXPECT_EQ(RowText(11, 18, 62), ". 1. Print entire manual  (approx. 12 pages).");
    EXPECT_TRUE(AllAttr(11, 19, 61, 0x70));
    EXPECT_EQ(RowText(11, 5, 6), "..");
    EXPECT_EQ(RowText(13, 18, 44), ". 2. Print order form only.");
    EXPECT_EQ(RowText(18, 21, 50), ". Press a number to select or.");
    EXPECT_TRUE(AllAttr(18, 22, 49, 0x74));
    EXPECT_EQ(RowText(20, 21, 58), ". Press ESC to return to Options Menu.");
    // No status line in this mode.
    EXPECT_TRUE(Untouched(25, 1, 80));
}

TEST_F(LayoutTest, RunsCodesAndLineBreaks)
{
    const std::string a64(64, 'a');
    const std::string a70(70, 'a');
    const std::string s75 = Repeat("abcd ", 14) + "wxyzw";  // 75 characters
    const std::string s80 = Repeat("abcdefghi ", 7) + "abcdefghij";
    const LayoutCase cases[] = {
        {"the blank of a run after a code covers the last character",
         "Press ^FG4ENTER^FG0, then\n^XX", {{3, 4, ". Press ENTE , then."}}},
        {"empty lines draw one blank each",
         "\n\nA\n^XX", {{3, 4, ". ."}, {4, 4, ". ."}, {5, 4, ". A."}}},
        {"a run that reaches winRight exactly stays on its row",
         a64 + " bcdef\n^XX", {{3, 4, ". " + a64 + " bcdef."}, {4, 4, ".."}}},
        {"one character more moves the last word, its blank not drawn",
         a64 + " bcdefg\n^XX", {{3, 4, ". " + a64 + "......."}, {4, 4, ". bcdefg."}}},
        {"a word longer than the window is cut at winRight",
         std::string(75, 'a') + "\n^XX", {{3, 4, ". " + a70 + "."}, {4, 4, ". aaaaa."}}},
        {"a word at the edge then a LF stays whole",
         a70 + "\nb\n^XX", {{3, 5, " " + a70 + "."}, {4, 4, ". b."}}},
        {"a line of only codes ended by CR LF takes no row",
         "^FG4^BG1\r\nText\r\n^XX", {{3, 4, ". Text ."}, {4, 4, "."}}},
        {"the same line ended by LF alone takes a row",
         "^FG4^BG1\nText\n^XX", {{3, 4, ". ."}, {4, 4, ". Text."}}},
        {"a code line inside a document takes no row",
         "One\r\n^FG4\r\nTwo\r\n^XX", {{3, 4, ". One ."}, {4, 4, ". Two ."}}},
        {"a code after text on the same line keeps its line end",
         "One ^FG4\r\nTwo\r\n^XX", {{3, 4, ". One  ."}, {4, 4, ". Two ."}}},
        {"^^EP is an unknown code followed by P", "^^EPx^XX", {{3, 4, ". Px."}}},
        {"an unknown lower-case name shows its digit", "^fg1x\n^XX", {{3, 4, ". 1x."}}},
        {"100%% shows one percent sign", "100%% off\n^XX", {{3, 4, ". 100% off."}}},
        {"a lone percent sign shows as itself", "50% %d\n^XX", {{3, 4, ". 50% %d."}}},
        {"^TBE moves 14 columns", "^TBE2. Print order form only\n^XX",
         {{3, 18, ". 2. Print order form only."}}},
        {"^GX and ^GY place the run", "^GX00A^GY018Hi^XX", {{24, 9, ". Hi."}, {3, 5, "."}}},
        {"centring counts the digit of ^TB as one character",
         "^CE^TB3abc\n^XX", {{3, 40, ". abc."}}},
        {"a centred line of 75 characters starts at column 3",
         "^CE" + s75 + "\n^XX", {{3, 2, ". " + s75 + "."}}},
        {"a centred line of 80 breaks at its last blank and goes on at 10",
         "^CE" + s80 + "\n^XX",
         {{3, 1, " " + s80.substr(0, 69) + ".........."}, {4, 9, ". abcdefghij."}}},
        {"centring ends with the line", "^CEab\ncd\n^XX", {{3, 38, ". ab."}, {4, 4, ". cd."}}},
        {"the console acts on a CR in the text", "ab\rc\n^XX", {{3, 1, "c... ab."}}},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        ASSERT_EQ(Present(c.text, TP_MENU), 0);
        for (const Cells& cells : c.cells) {
            EXPECT_EQ(RowText(cells.row, cells.col, cells.col + int(cells.text.size()) - 1),
                      cells.text)
                << "row " << cells.row;
        }
    }
}

TEST_F(LayoutTest, ColoursComeFromTheCodesAndBackgroundKeepsThreeBits)
{
    ASSERT_EQ(Present("A ^BG9B ^FGFC ^FG4^BGCD ^fgE\n^XX", TP_MENU), 0);
    EXPECT_EQ(RowText(3, 4, 15), ". A B C D E.");
    EXPECT_EQ(Attr(6, 3), 0x70);   // the record's colours
    EXPECT_EQ(Attr(7, 3), 0x10);   // ^BG9: background 1, its run's blank included
    EXPECT_EQ(Attr(8, 3), 0x10);
    EXPECT_EQ(Attr(10, 3), 0x1F);  // ^FGF: colour 15
    EXPECT_EQ(Attr(12, 3), 0x44);  // ^BGC acts as 4
    EXPECT_EQ(Attr(14, 3), 0x44);  // ^fg is skipped and sets nothing
}

TEST_F(LayoutTest, RowsBelowTheWindowAreNotClipped)
{
    // Nothing checks winBottom: the text goes on below row 22.
    std::string text;
    for (int i = 0; i < 21; i++)
        text += "x\n";
    ASSERT_EQ(Present(text + "y\n^XX", TP_MENU), 0);
    EXPECT_EQ(RowText(23, 4, 7), ". x.");
    EXPECT_EQ(RowText(24, 4, 7), ". y.");
}

TEST_F(LayoutTest, TheNulOrACodeCutByItEndsTheCall)
{
    const char* texts[] = {
        "abc", "abc\n", "abc^", "abc^F", "abc^FG", "abc^TB", "abc^GX1", "abc^GY12",
        "abc^CE", "abc\n^CEde^F", "abc^E",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        SetUp();
        // The call ends without waiting: the key stays unread.
        EXPECT_EQ(Present(text, TP_MENU, {'9'}, false), 0);
        EXPECT_EQ(RowText(3, 4, 8), ". abc");
        EXPECT_EQ(HeadlessKeysLeft(), 1u);
    }
}

TEST_F(LayoutTest, RunsOf150CharactersAreFatal)
{
    // A centred line of n characters starts at (71 - n) / 2, truncated
    // toward zero; the first run holds up to 75 minus that column.
    struct Case {
        int length;
        bool fatal;
    };
    const Case cases[] = {{219, false}, {220, false}, {221, true}, {400, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        SetUp();
        std::string message = FatalMessage("^CE" + std::string(c.length, 'x') + "\n^XX", TP_MENU);
        EXPECT_EQ(message, c.fatal ? "SHELL ERROR : Print buffer string too long!" : "");
    }
}

TEST_F(LayoutTest, EpWhileDrawingAStatusLineIsFatal)
{
    ScopedRecursing recursing;
    EXPECT_EQ(FatalMessage("x^EP", TP_MENU), "SHELL ERROR : Can't use ^EP when recursing!");
}

TEST_F(LayoutTest, DuringAStatusLineEveryRunLandsOnRow25)
{
    {
        ScopedRecursing recursing;
        ASSERT_EQ(Present("a\n^GY003b\nc^XX", TP_MENU), 0);
    }
    // Each run goes to row 25 at its own column; later ones cover earlier ones.
    EXPECT_EQ(RowText(25, 4, 7), ". c.");
    EXPECT_TRUE(Untouched(3, 1, 80));
    EXPECT_TRUE(Untouched(4, 1, 80));
}

}  // namespace
