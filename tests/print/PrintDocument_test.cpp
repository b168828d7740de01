#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <vector>

#include "platform/Keys.h"
#include "platform/headless/Headless.h"
#include "platform/headless/HeadlessPrinter.h"
#include "print/PrintDocument.h"

namespace {

// One printed line: indent blanks, the text, CR LF.
std::string Line(const std::string& text, int indent = 5)
{
    return std::string(indent, ' ') + text + "\r\n";
}

std::string Separator(char ch)
{
    return "\r\n" + std::string(PD_SEPARATOR_LEN, ch) + "\r\n\r\n";
}

const std::string PAGE_END = Separator('-');
const std::string DOC_END = Separator('=');

// Characters that show where a long line was cut: A-Z over and over.
std::string Letters(int n, int from = 0)
{
    std::string s;
    for (int i = from; i < from + n; i++)
        s += static_cast<char>('A' + i % 26);
    return s;
}

struct Printout {
    std::string bytes;
    int result;
};

class PrintDocumentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        HeadlessReset();
        HeadlessPrinterReset();
    }

    // Prints text as a document file holds it (the NUL added), indexed as
    // the print flow does.
    Printout Print(const std::string& text, int left = 5, int right = 75)
    {
        buffer.assign(text.begin(), text.end());
        buffer.push_back('\0');
        info = PresenterInfo{};
        info.pages[0] = buffer.data();
        info.document = buffer.data();
        info.winLeft = static_cast<int16_t>(left);
        info.winTop = 3;
        info.winRight = static_cast<int16_t>(right);
        info.winBottom = 22;
        IndexPages(info);
        int result = PrintDocument(info);
        return {HeadlessPrinterOutput(), result};
    }

    std::vector<char> buffer;
    PresenterInfo info;
};

struct Case {
    const char* name;
    std::string document;
    std::string expected;
    int left = 5;
    int right = 75;
};

std::vector<Case> LayoutCases()
{
    const std::string w70 = Letters(70);
    const std::string w71 = Letters(71);
    // Seven nine-letter words fill 69 positions; the eighth does not fit.
    std::string paragraph;
    for (int i = 0; i < 8; i++)
        paragraph += (i ? " " : "") + std::string(9, static_cast<char>('a' + i));
    std::string firstSeven = paragraph.substr(0, 69);
    return {
        {"five letter word", "Hello\r\n^EP\r\n", Line("Hello ") + DOC_END},
        {"empty line", "\r\n^EP\r\n", "\r\n" + DOC_END},
        {"line of blanks", "     \r\n^EP\r\n", "\r\n" + DOC_END},
        {"line of codes only", "^FG4\r\nText\r\n^EP\r\n", Line("Text ") + DOC_END},
        {"line of codes with bare LF", "^FG4\nText\n^EP\n", "\r\n" + Line("Text") + DOC_END},
        {"70-letter word", w70 + "\n^EP\n", Line(w70) + DOC_END},
        {"71-letter word", w71 + "\n^EP\n", Line(w70) + Line(w71.substr(70)) + DOC_END},
        {"70-character line", w70 + "\r\n^EP\r\n", Line(w70) + "\r\n" + DOC_END},
        {"69-character line", Letters(69) + "\r\n^EP\r\n", Line(Letters(69) + " ") + DOC_END},
        {"wrap at the last blank in the room", paragraph + "\r\n^EP\r\n",
         Line(firstSeven) + Line("hhhhhhhhh ") + DOC_END},
        {"wrap at a blank just past the room", w70 + " next\r\n^EP\r\n",
         Line(w70) + Line("next ") + DOC_END},
        {"centring 20 characters", "^CE" + Letters(19) + "\r\n^EP\r\n",
         Line(Letters(19) + " ", 30) + DOC_END},
        {"centring skips colour codes", "^CE^FG1Hello\r\n^EP\r\n", Line("Hello ", 37) + DOC_END},
        {"tab at a line start", "^TB5Hello\r\n^EP\r\n", Line("Hello ", 10) + DOC_END},
        {"tab inside a line", "Word^TB3more text\r\n^EP\r\n", Line("Word   more text ") + DOC_END},
        {"position codes skipped", "^GX010^GY005At^BGFhere\r\n^EP\r\n", Line("Athere ") + DOC_END},
        {"unrecognised code", "^zzText ^^EPx\r\n^EP\r\n", Line("Text Px ") + DOC_END},
        {"two pages", "Page one\r\n^EP\r\nPage two\r\n^EP\r\n",
         Line("Page one ") + PAGE_END + Line("Page two ") + DOC_END},
        {"^XX on the first page", "Intro\r\n^XX\r\nMore\r\n^EP\r\n", Line("Intro ")},
        {"text after the last ^EP", "Last\r\n^EP\r\nNever\r\n", Line("Last ") + DOC_END},
        {"percent pair", "100%% off\r\n^EP\r\n", Line("100% off ") + DOC_END},
        {"lone percent", "5% off\r\n^EP\r\n", Line("5% off ") + DOC_END},
        {"empty line after the line end of an ^EP at a line start", "One\r\n^EP\r\n\r\nTwo\r\n^EP\r\n",
         Line("One ") + PAGE_END + "\r\n" + Line("Two ") + DOC_END},
        {"empty line after ^EP that followed text", "One^EP\r\nTwo\r\n^EP\r\n",
         Line("One") + PAGE_END + "\r\n" + Line("Two ") + DOC_END},
        {"bytes >= 80h unchanged", "\xb0\xdb\xfe\r\n^EP\r\n", Line("\xb0\xdb\xfe ") + DOC_END},
        {"CR not before LF stays", "a\rb\r\n^EP\r\n", Line("a\rb ") + DOC_END},
        // A word cut at the edge just before a code completes the line; the
        // code's line goes on at the edge, where nothing fits.
        {"word cut at the edge before a code", w70 + "^FG1x\n^EP\n",
         Line(w70) + "\r\n" + Line("x") + DOC_END},
        // The line ends after the run placed last: a centred run left of
        // earlier text cuts it short.
        {"a ^CE after text cuts the line short", Letters(60) + " ^CEab\n^EP\n",
         Line(Letters(34) + "ab") + DOC_END},

        // Where the text gives out before its last ^EP, nothing waits for
        // ESC and nothing already collected is lost.
        {"no ^EP at all", "Only line\r\n", Line("Only line ")},
        {"text ends mid-line", "No line end", Line("No line end")},
        {"pending line before ^EP", "Total: 5^EP\r\n", Line("Total: 5") + DOC_END},
        {"pending line before ^XX", "Stop here^XX", Line("Stop here")},
        {"caret last", "abc^", Line("abc")},
        {"caret and one letter last", "Text\n^F", Line("Text")},
        {"colour digit missing", "Text^FG", Line("Text")},
        {"tab digit missing", "Text^TB", Line("Text")},
        {"position digits cut short", "Title^GX01", Line("Title")},
        {"centred text ending in a caret", "^CEab^", Line("ab", 39)},
        {"empty text", "", ""},

        // A window too narrow for one character still prints, one character
        // a line, each taking the blank or LF after it with it.
        {"window of one column", "Hi you\r\n^EP\r\n",
         Line("H") + Line("i") + Line("y") + Line("o") + Line("u") + "\r\n" + DOC_END, 5, 5},
        {"window with its edges reversed", "ab\r\n^EP\r\n",
         Line("a") + Line("b") + "\r\n" + DOC_END, 5, 2},
        {"a blank where nothing fits", "a  b\n^EP\n", Line("a") + "\r\n" + Line("b") + DOC_END, 5, 5},
        // Centring from column -1: "ab " fits from there.
        {"centred in a window of one column", "^CEab\r\n^EP\r\n", Line("ab ", 4) + DOC_END, 5, 5},
    };
}

// Failures name the case, not its bytes.
void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

std::string TestName(const ::testing::TestParamInfo<Case>& info)
{
    std::string name;
    for (char ch : std::string(info.param.name))
        name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return name;
}

class PrintLayoutTest : public PrintDocumentTest, public ::testing::WithParamInterface<Case> {};

TEST_P(PrintLayoutTest, ByteForByte)
{
    const Case& c = GetParam();
    // ESC after many steps: a printout that never ends stops there.
    HeadlessPushKeys(std::vector<int>(5000, HEADLESS_IDLE));
    HeadlessPushKeys({KB_ESC});
    Printout out = Print(c.document, c.left, c.right);
    EXPECT_EQ(out.bytes, c.expected);
    EXPECT_EQ(out.result, 0);
}

INSTANTIATE_TEST_SUITE_P(Documents, PrintLayoutTest, ::testing::ValuesIn(LayoutCases()), TestName);

TEST_F(PrintDocumentTest, EscStopsAtOnceAndDropsThePartLine)
{
    struct EscCase {
        const char* name;
        int idlePolls;  // steps done before ESC arrives
        std::string expected;
    };
    // Steps: run "Part" (pending), ^FG1, run " one " (line written),
    // run "Line two " (written), ^EP.
    const std::string doc = "Part^FG1 one\r\nLine two\r\n^EP\r\n";
    const EscCase cases[] = {
        {"before anything", 0, ""},
        {"while the first line is collected", 1, ""},
        {"after the code in the line", 2, ""},
        {"after the first line", 3, Line("Part one ")},
        {"before the separator", 4, Line("Part one ") + Line("Line two ")},
    };
    for (const EscCase& c : cases) {
        SCOPED_TRACE(c.name);
        HeadlessReset();
        HeadlessPrinterReset();
        HeadlessPushKeys(std::vector<int>(c.idlePolls, HEADLESS_IDLE));
        HeadlessPushKeys({27});
        Printout out = Print(doc);
        EXPECT_EQ(out.result, 1);
        EXPECT_EQ(out.bytes, c.expected);
        EXPECT_EQ(HeadlessKeysLeft(), 0u);
    }
}

TEST_F(PrintDocumentTest, OtherKeysAreReadAndIgnored)
{
    HeadlessPushKeys({'x', HEADLESS_IDLE, ExtendedKey(81), 13});
    Printout out = Print("Part^FG1 one\r\nLine two\r\n^EP\r\n");
    EXPECT_EQ(out.result, 0);
    EXPECT_EQ(out.bytes, Line("Part one ") + Line("Line two ") + DOC_END);
    EXPECT_EQ(HeadlessKeysLeft(), 0u);
}

TEST_F(PrintDocumentTest, PositionsOutsideTheBufferAreClipped)
{
    // A centred word of 200 letters: the column falls to (71 - 200) / 2 =
    // -64, so its first run starts at position -59 and its first 59 letters
    // have no place; the rest of it continues centred from position 10.
    Printout out = Print("^CE" + Letters(200) + "\n^EP\n");
    EXPECT_EQ(out.bytes, Line(Letters(80, 59), 0) + Line(Letters(61, 139), 10) + DOC_END);

    // Tabs that push the column past the buffer's end, in a wider window.
    HeadlessPrinterReset();
    std::string tabs;
    for (int i = 0; i < 10; i++)
        tabs += "^TBF";
    out = Print("Start" + tabs + "abc\n^EP\n", 5, 300);
    EXPECT_EQ(out.bytes, Line("Start" + std::string(140, ' ')) + DOC_END);
}

TEST_F(PrintDocumentTest, LastPageEndsEvenWhenTheTableSaysOtherwise)
{
    // A record claiming fewer pages than the text has: the printer stops at
    // the last page the table knows, reading no unset entry.
    std::string text = "One\r\n^EP\r\nTwo\r\n^EP\r\n";
    buffer.assign(text.begin(), text.end());
    buffer.push_back('\0');
    info = PresenterInfo{};
    info.pages[0] = buffer.data();
    info.winLeft = 5;
    info.winRight = 75;
    IndexPages(info);
    ASSERT_EQ(info.numPages, 2);
    for (int8_t pages : {int8_t{1}, int8_t{0}}) {
        HeadlessPrinterReset();
        info.numPages = pages;
        info.pages[1] = nullptr;
        EXPECT_EQ(PrintDocument(info), 0);
        EXPECT_EQ(HeadlessPrinterOutput(), Line("One ") + DOC_END);
    }
}

TEST_F(PrintDocumentTest, RunTooLongForTheBufferIsFatal)
{
    try {
        Print(Letters(160) + "\n^EP\n", 5, 300);
        FAIL() << "expected the program to end";
    } catch (const HeadlessExit& e) {
        EXPECT_EQ(e.status, 1);
    }
    EXPECT_NE(HeadlessStdout().find("SHELL ERROR : Print buffer string too long!"), std::string::npos);
    EXPECT_EQ(HeadlessPrinterOutput(), "");
}

TEST_F(PrintDocumentTest, TextIsLeftUnchanged)
{
    const std::string text = "^CEA title\r\nBody 100%% text^TB3x\r\n^EP\r\nPage two\r\n^EP\r\n";
    Print(text);
    std::string indexed = text;
    for (size_t i = 0; (i = indexed.find("\r\n", i)) != std::string::npos;)
        indexed[i] = ' ';
    EXPECT_EQ(std::string(buffer.data()), indexed);
}

TEST(PrinterReadyTest, ReadyOnlyForExactly90h)
{
    struct StatusCase {
        uint8_t status;
        int ready;
    };
    const StatusCase cases[] = {
        {0x90, 1}, {0xD0, 0}, {0x10, 0}, {0x80, 0}, {0x98, 0},
        {0xB0, 0}, {0x91, 0}, {0x18, 0}, {0x08, 0}, {0x01, 0}, {0x00, 0},
    };
    for (const StatusCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.status));
        HeadlessPrinterReset();
        HeadlessSetPrinterStatus(c.status);
        EXPECT_EQ(PrinterReady(), c.ready);
    }
}

}  // namespace
