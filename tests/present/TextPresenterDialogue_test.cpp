// The page-end dialogue: status lines, keys, results and page turns.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Keys.h"
#include "tests/present/PresentFixture.h"

namespace {

class DialogueTest : public PresentTest {};

const int PGUP = ExtendedKey(SCAN_PGUP);
const int PGDN = ExtendedKey(SCAN_PGDN);
const int LEFT = ExtendedKey(SCAN_LEFT);
const int RIGHT = ExtendedKey(SCAN_RIGHT);
const int UP = ExtendedKey(SCAN_UP);
const int DOWN = ExtendedKey(SCAN_DOWN);

// A document of three pages as stored in a file (CR LF line ends).
const std::string threePages =
    "First page text\r\n^EP\r\nTwo\r\n^EP\r\nThree\r\n^EP\r\n";

std::string PagesDocument(int pages)
{
    std::string doc;
    for (int k = 1; k <= pages; k++)
        doc += "Page body " + std::to_string(k) + "\r\n^EP\r\n";
    return doc;
}

TEST_F(DialogueTest, StatusLinesOfEachMode)
{
    // Row 25 from column 1 to 80, span by span; a span without text shows
    // the untouched background.
    struct Span {
        int first;
        int last;
        std::string text;
        uint8_t attr;
    };
    struct Case {
        const char* name;
        std::string document;
        int mode;
        std::vector<Span> row;
        int attrAfter;  // the attribute the dialogue waits in, -1 unchecked
    };
    const Case cases[] = {
        {"menu", "^FG4Menu\n^EP", TP_MENU,
         {{1, 4, "", 0},
          {5, 28, " Press number to select ", 0x4F},
          {29, 60, "", 0},
          {61, 74, " [ESC] to Quit", 0x4F},
          {75, 80, "", 0}},
         0x70},
        {"browse, with the page number", PagesDocument(12), TP_BROWSE,
         {{1, 4, "", 0},
          {5, 23, " ARROWS & PAGE keys", 0x4F},
          {24, 34, "", 0},
          {35, 46, "Page 1 of 12", 0x4E},
          {47, 59, "", 0},
          {60, 74, " [ESC] for menu", 0x4F},
          {75, 80, "", 0}},
         0x70},
        {"page, centred", "Only page\r\n^EP\r\n", TP_PAGE,
         {{1, 26, "", 0},
          {27, 53, " Press any key to continue.", 0x4F},
          {54, 80, "", 0}},
         -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        ASSERT_EQ(Present(c.document, c.mode), WAITING_FOR_KEY);
        for (const Span& span : c.row) {
            SCOPED_TRACE(span.first);
            if (span.text.empty()) {
                EXPECT_TRUE(Untouched(25, span.first, span.last));
            } else {
                EXPECT_EQ(RowText(25, span.first, span.last), span.text);
                EXPECT_TRUE(AllAttr(25, span.first, span.last, span.attr));
            }
        }
        if (c.attrAfter >= 0) {
            EXPECT_EQ(CurrentAttr(), c.attrAfter);
        }
    }
}

TEST_F(DialogueTest, PagingModesFollowThePageCount)
{
    // One page: "any key", result 0.  Several: page keys and a page number.
    EXPECT_EQ(Present("Only\r\n^EP\r\n", TP_BROWSE, {HEADLESS_IDLE, 'x'}), 0);
    EXPECT_EQ(RowText(25, 28, 53), "Press any key to continue.");
    SetUp();
    EXPECT_EQ(Present("No page end\r\n", TP_BROWSE, {'x'}), 0);
    EXPECT_EQ(HeadlessKeysLeft(), 1u);
    SetUp();
    EXPECT_EQ(Present(threePages, TP_PAGE, {'x', 'y'}), WAITING_FOR_KEY);
    EXPECT_EQ(RowText(25, 35, 45), "Page 1 of 3");
}

TEST_F(DialogueTest, KeysAndResultsOfEachMode)
{
    struct Case {
        const char* name;
        int mode;
        std::vector<int> keys;
        int result;
        size_t keysLeft;
    };
    const Case cases[] = {
        {"menu digit", TP_MENU, {'1'}, 1, 0},
        {"menu digit 5", TP_MENU, {'5', 'x'}, 5, 1},
        {"menu drops other keys", TP_MENU, {'0', '6', 'a', 13, '3'}, 3, 0},
        {"menu ESC gives 6", TP_MENU, {KB_ESC}, 6, 0},
        {"menu takes a scan code equal to a digit", TP_MENU, {ExtendedKey('4')}, 4, 0},
        {"menu takes a scan code 27 as ESC", TP_MENU, {ExtendedKey(KB_ESC)}, 6, 0},
        {"menu drops an arrow key", TP_MENU, {PGDN, '2'}, 2, 0},
        {"menu drops Alt+5 and Alt+2", TP_MENU, {ExtendedKey(0x7C), ExtendedKey(0x79), '3'}, 3, 0},
        {"menu drops the wheel", TP_MENU, {PC_KEY_WHEEL_UP, PC_KEY_WHEEL_DOWN, '2'}, 2, 0},
        {"any key is no wheel notch", TP_ANYKEY, {PC_KEY_WHEEL_DOWN, KB_ESC}, 0, 0},
        {"choose drops the wheel", TP_CHOOSE12, {PC_KEY_WHEEL_DOWN, '1'}, 1, 0},
        {"enter/esc ENTER", TP_ENTERESC, {KB_ENTER}, 1, 0},
        {"enter/esc ESC", TP_ENTERESC, {KB_ESC}, 0, 0},
        {"enter/esc drops others", TP_ENTERESC, {'y', '1', PGDN, KB_ENTER}, 1, 0},
        {"any key", TP_ANYKEY, {'x', 'y'}, 1, 1},
        {"any key ESC", TP_ANYKEY, {KB_ESC}, 0, 0},
        {"any key extended", TP_ANYKEY, {ExtendedKey(59)}, 1, 0},
        {"any key extended with scan 27", TP_ANYKEY, {ExtendedKey(KB_ESC)}, 0, 0},
        {"choose 1", TP_CHOOSE12, {'1'}, 1, 0},
        {"choose 2", TP_CHOOSE12, {'3', KB_ENTER, '2'}, 2, 0},
        {"choose ESC", TP_CHOOSE12, {KB_ESC}, 0, 0},
        {"choose by scan code", TP_CHOOSE12, {ExtendedKey('1')}, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        EXPECT_EQ(Present("Question\n^EPAfter\n^XX", c.mode, c.keys, false), c.result);
        EXPECT_EQ(HeadlessKeysLeft(), c.keysLeft);
        // The first ^EP is the last thing interpreted.
        EXPECT_EQ(RowText(3, 6, 13), "Question");
        EXPECT_TRUE(Untouched(4, 1, 80));
    }
}

TEST_F(DialogueTest, EndOfTextBeforeAnyEpGivesZeroInEveryMode)
{
    for (int mode = TP_MENU; mode <= TP_CHOOSE12; mode++) {
        SCOPED_TRACE(mode);
        SetUp();
        EXPECT_EQ(Present("Text^XX^EP", mode, {'1'}), 0);
        EXPECT_EQ(HeadlessKeysLeft(), 1u);
        EXPECT_TRUE(Untouched(25, 1, 80));
    }
}

TEST_F(DialogueTest, UnknownModeMakesEpANoOp)
{
    EXPECT_EQ(Present("A\n^EPB\n^XX", 9, {'1'}, false), 0);
    EXPECT_EQ(RowText(3, 4, 7), ". A.");
    EXPECT_EQ(RowText(4, 4, 7), ". B.");
    EXPECT_EQ(HeadlessKeysLeft(), 1u);
}

TEST_F(DialogueTest, PageDiscardsTypedKeysAndEndsOnOneKey)
{
    // Keys that wait when the prompt appears are flushed; the idle poll
    // ends the flush, and the next key ends the page.
    EXPECT_EQ(Present("Only\r\n^EP\r\nnot drawn", TP_PAGE, {'a', 'b', HEADLESS_IDLE, 'c', 'd'}), 0);
    EXPECT_EQ(HeadlessKeysLeft(), 1u);
    EXPECT_EQ(GetKey(), 'd');
    EXPECT_TRUE(Untouched(4, 1, 80));
    // The colours are left as the status line set them.
    EXPECT_EQ(CurrentAttr(), 0x4F);
}

TEST_F(DialogueTest, PageEndsOnTheZeroOfAnExtendedKey)
{
    EXPECT_EQ(Present("Only\r\n^EP\r\n", TP_PAGE, {HEADLESS_IDLE, PGDN}), 0);
    ASSERT_TRUE(KeyWaiting());
    EXPECT_EQ(GetKey(), 81);
}

TEST_F(DialogueTest, PageKeysTurnPagesWithinTheDocument)
{
    struct Case {
        const char* name;
        std::vector<int> keys;
        int page;
    };
    const Case cases[] = {
        {"first page", {}, 1},
        {"page down", {PGDN}, 2},
        {"down and right", {DOWN, RIGHT}, 3},
        {"forward keys stop at the last page", {PGDN, PGDN, PGDN, RIGHT, DOWN}, 3},
        {"back keys", {PGDN, PGDN, PGUP}, 2},
        {"left and up", {PGDN, PGDN, LEFT, UP}, 1},
        {"back keys stop at the first page", {PGUP, LEFT, UP, PGDN}, 2},
        {"upper-case P and Q turn forward", {'P', 'Q'}, 3},
        {"upper-case M turns forward", {'M'}, 2},
        {"upper-case H, I and K turn back", {'Q', 'Q', 'H', 'I'}, 1},
        {"upper-case K turns back", {'M', 'K'}, 1},
        {"lower-case letters do nothing", {'p', 'q', 'm', 'x', 13}, 1},
        {"other extended keys do nothing", {ExtendedKey(71), ExtendedKey(79), PGDN}, 2},
        {"Alt+2 and Alt+5 do nothing", {ExtendedKey(0x79), ExtendedKey(0x7C)}, 1},
        {"a wheel notch turns one page", {PC_KEY_WHEEL_DOWN, PC_KEY_WHEEL_DOWN, PC_KEY_WHEEL_UP}, 2},
    };
    const char* bodies[] = {"First page text", "Two", "Three"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        ASSERT_EQ(Present(threePages, TP_BROWSE, c.keys), WAITING_FOR_KEY);
        EXPECT_EQ(RowText(25, 35, 45), "Page " + std::to_string(c.page) + " of 3");
        std::string body = bodies[c.page - 1];
        EXPECT_EQ(RowText(3, 4, 7 + int(body.size())), ". " + body + " .");
        // A new page is drawn over a fresh background.
        EXPECT_TRUE(Untouched(3, 8 + int(body.size()), 80));
        EXPECT_TRUE(Untouched(4, 1, 80));
    }
}

TEST_F(DialogueTest, EscLeavesTheDocumentWithZero)
{
    EXPECT_EQ(Present(threePages, TP_BROWSE, {PGDN, KB_ESC, 'x'}), 0);
    EXPECT_EQ(HeadlessKeysLeft(), 1u);
}

TEST_F(DialogueTest, KeysThatCannotTurnRedrawNothing)
{
    // The screen is redrawn only by a turn: the same screen changes happen
    // with or without the keys that are dropped.
    struct Case {
        std::vector<int> plain;
        std::vector<int> extra;
    };
    const Case cases[] = {
        {{}, {PGUP, LEFT, UP, 'H', 'x'}},
        {{PGDN, PGDN}, {PGDN, RIGHT, DOWN, 'Q', ExtendedKey(59)}},
    };
    for (const Case& c : cases) {
        SetUp();
        ASSERT_EQ(Present(threePages, TP_BROWSE, c.plain), WAITING_FOR_KEY);
        unsigned changes = ConsoleSnapshot().generation;
        SetUp();
        std::vector<int> keys = c.plain;
        keys.insert(keys.end(), c.extra.begin(), c.extra.end());
        ASSERT_EQ(Present(threePages, TP_BROWSE, keys), WAITING_FOR_KEY);
        EXPECT_EQ(ConsoleSnapshot().generation, changes);
    }
}

TEST_F(DialogueTest, EachPageStartsInTheRecordsColours)
{
    const std::string doc = "^FG4Red\r\n^EP\r\nPlain\r\n^EP\r\n";
    ASSERT_EQ(Present(doc, TP_BROWSE), WAITING_FOR_KEY);
    EXPECT_EQ(Char(6, 3), 'R');
    EXPECT_EQ(Attr(6, 3), 0x74);
    SetUp();
    ASSERT_EQ(Present(doc, TP_BROWSE, {PGDN}), WAITING_FOR_KEY);
    EXPECT_EQ(RowText(3, 6, 10), "Plain");
    EXPECT_EQ(Attr(6, 3), 0x70);
}

TEST_F(DialogueTest, PageStartSkipsTheLineEndOfACodeOnlyEpLine)
{
    // After an ^EP on a line of its own the next page starts on row 3; after
    // an ^EP that follows text the page opens with an empty line.
    ASSERT_EQ(Present("A\r\n^EP\r\nB\r\n^EP\r\n", TP_BROWSE, {PGDN}), WAITING_FOR_KEY);
    EXPECT_EQ(RowText(3, 4, 8), ". B .");
    SetUp();
    ASSERT_EQ(Present("A ^EP\r\nB\r\n^EP\r\n", TP_BROWSE, {PGDN}), WAITING_FOR_KEY);
    EXPECT_EQ(RowText(3, 4, 7), ".  .");
    EXPECT_EQ(RowText(4, 4, 8), ". B .");
}

TEST_F(DialogueTest, CentringCarriesOverAPageTurn)
{
    // The flag is cleared only by a run that ends at a LF.
    ASSERT_EQ(Present("^CEab^EP\r\nxy\r\n^EP\r\n", TP_BROWSE, {PGDN}), WAITING_FOR_KEY);
    // Page 2 starts with the blank LF of the ^EP's line, an empty run that
    // is centred (column 5 + 5), then "xy" from column 5.
    EXPECT_EQ(RowText(3, 9, 12), ".  .");
    EXPECT_EQ(RowText(4, 4, 8), ". xy ");
}

}  // namespace
