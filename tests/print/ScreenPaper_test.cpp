// The screen and the paper read the markup with one reader: fed the same
// random texts, they break lines, centre and pass over codes alike.
//
// A paper line's position k (from 0) is the screen's column k + 1: the
// screen prints each run after a blank on the column before it.
// Where the rules make them differ, the texts or the comparison allow for it:
// - ^GX/^GY place text on the screen and mean nothing on paper: not used.
// - "%%" is one "%" on paper per line but on the screen per run: no "%".
// - A ^CE after text moves back over the line; paper ends the line after
//   the run placed last, the screen keeps what was there: ^CE opens lines.
// - The screen's opening blank covers the last character before a code
//   that follows text directly (texts put a blank there): where a text
//   does not, that cell may show a blank on the screen alone.
// - A run cut at the right edge just before a code completes the line on
//   paper, while the screen goes on in the same row: texts whose codes do
//   not follow a word and a blank stay short of the edge.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/headless/Headless.h"
#include "platform/headless/HeadlessPrinter.h"
#include "print/PrintDocument.h"
#include "tests/support/HeadlessState.h"
#include "tests/support/Screen.h"

namespace {

constexpr int WIN_TOP = 1;

class TextMaker {
public:
    TextMaker(unsigned seed, bool blankBeforeCodes) : rng_(seed), blankBeforeCodes_(blankBeforeCodes) {}

    int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng_); }

    std::string Text(int width)
    {
        std::string text;
        int lines = Pick(1, 8);
        for (int i = 0; i < lines; i++)
            text += Line(width);
        switch (Pick(0, 4)) {
        case 0: text += "Unended " + Word(); break;
        case 1: text += "^XX after the end"; break;
        case 2: text += Word() + "^F"; break;  // a code cut short by the NUL
        default: break;
        }
        return text;
    }

private:
    std::string Word()
    {
        static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCXYZ0123456789.,!?-\xb0\xdb";
        std::string word;
        int length = Pick(1, 12);
        for (int i = 0; i < length; i++)
            word += letters[Pick(0, sizeof letters - 2)];
        return word;
    }

    std::string Code()
    {
        static const char hex[] = "0123456789ABCDEFabcz";
        switch (Pick(0, 5)) {
        case 0: return std::string("^FG") + hex[Pick(0, 19)];
        case 1: return std::string("^BG") + hex[Pick(0, 19)];
        case 2: return std::string("^TB") + static_cast<char>('0' + Pick(0, 5));
        case 3: return "^QZ";  // no such code: its three bytes are passed
        case 4: return "^fg";  // names are upper case: no digit follows
        default: return "^^" + std::string(1, static_cast<char>('A' + Pick(0, 25)));
        }
    }

    std::string Line(int width)
    {
        std::string line;
        if (Pick(0, 3) == 0)
            line += Pick(0, 1) ? "^CE" : Code() + "^CE";
        // Lines that ignore the blank before codes stay short of the edge.
        int target = blankBeforeCodes_ ? Pick(0, width * 3 / 2) : Pick(0, 12);
        std::string body;
        bool textSeen = false;  // the line holds text, not only codes
        bool lastWasWord = false;
        bool lastWasTab = false;
        while (static_cast<int>(body.size()) < target) {
            int what = Pick(0, 9);
            if (what < 6) {
                body += Word();
                textSeen = lastWasWord = true;
                lastWasTab = false;
            } else if (what < 8) {
                body += ' ';
                textSeen = true;
                lastWasWord = lastWasTab = false;
            } else {
                std::string code = Code();
                bool tab = code.compare(0, 3, "^TB") == 0;
                // One tab at a time keeps every cell on the 80 columns.
                if (tab && lastWasTab)
                    continue;
                // As texts are written: a code after text follows a word
                // and a blank.
                if (blankBeforeCodes_ && textSeen)
                    body += (lastWasWord ? "" : Word()) + " ";
                body += code;
                lastWasWord = false;
                lastWasTab = tab;
            }
        }
        // A centred line no wider than the window, so it starts inside it.
        if (line.find("^CE") != std::string::npos && CountVisible(body.c_str()) > width)
            body.resize(static_cast<size_t>(width / 2));
        line += body;
        // A line of codes alone takes no line when it ends in CR LF.
        if (Pick(0, 6) == 0)
            line = Code() + Code();
        return line + (Pick(0, 2) ? "\r\n" : "\n");
    }

    std::mt19937 rng_;
    bool blankBeforeCodes_;
};

std::vector<std::string> PaperLines(const std::string& bytes)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(bytes.substr(start, end - start));
    EXPECT_EQ(start, bytes.size()) << "the paper ends with a line end";
    return lines;
}

// Shows and prints text in the window left..right; answers the paper's
// lines, or false when the text needs more rows than the screen has.
bool ShowAndPrint(const std::string& text, int left, int right, std::vector<std::string>& paper)
{
    ResetRunState();
    std::vector<char> printed(text.begin(), text.end());
    printed.push_back('\0');
    PresenterInfo info{};
    info.pages[0] = printed.data();
    info.winLeft = static_cast<int16_t>(left);
    info.winTop = WIN_TOP;
    info.winRight = static_cast<int16_t>(right);
    info.winBottom = SCREEN_ROWS;
    info.bgColor = 1;
    info.fgColor = 7;
    IndexPages(info);
    EXPECT_EQ(PrintDocument(info), 0);
    paper = PaperLines(HeadlessPrinterOutput());
    if (WIN_TOP + static_cast<int>(paper.size()) - 1 > SCREEN_ROWS)
        return false;

    std::vector<char> shown(text.begin(), text.end());
    shown.push_back('\0');
    info.pages[0] = shown.data();
    IndexPages(info);
    EXPECT_EQ(TextPresenter(info, TP_MENU), 0);
    return true;
}

// The screen row that shows as paper line.
std::string ScreenFromPaper(const std::string& line)
{
    std::string row = line;
    row.resize(SCREEN_COLS, ' ');
    return row;
}

void Compare(unsigned seed, bool blankBeforeCodes)
{
    TextMaker maker(seed, blankBeforeCodes);
    int shownTexts = 0;
    for (int i = 0; i < 300; i++) {
        int left = maker.Pick(1, 8);
        int right = maker.Pick(blankBeforeCodes ? left + 1 : 50, 56);
        std::string text = maker.Text(right - left + 1);
        std::vector<std::string> paper;
        if (!ShowAndPrint(text, left, right, paper))
            continue;
        shownTexts++;
        SCOPED_TRACE("window " + std::to_string(left) + ".." + std::to_string(right) + ", text:\n" + text);
        for (int row = WIN_TOP; row <= SCREEN_ROWS; row++) {
            size_t index = static_cast<size_t>(row - WIN_TOP);
            std::string expected = ScreenFromPaper(index < paper.size() ? paper[index] : "");
            std::string screen = RowText(row);
            if (blankBeforeCodes) {
                ASSERT_EQ(screen, expected) << "row " << row;
                continue;
            }
            for (int col = 0; col < SCREEN_COLS; col++) {
                if (screen[col] != expected[col]) {
                    ASSERT_EQ(screen[col], ' ') << "row " << row << " column " << col + 1 << "\n"
                                                << screen << "\n" << expected;
                }
            }
        }
    }
    // Most texts fit the screen: the comparison is not vacuous.
    EXPECT_GT(shownTexts, 200);
}

TEST(ScreenAndPaperTest, TextsWithBlanksBeforeCodesLookTheSame)
{
    Compare(1u, true);
}

TEST(ScreenAndPaperTest, TextsWithCodesRightAfterTextDifferOnlyByTheOpeningBlank)
{
    Compare(2u, false);
}

}  // namespace
