#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Keys.h"
#include "platform/headless/Headless.h"
#include "platform/headless/HeadlessPrinter.h"
#include "print/PrintDocument.h"
#include "print/PrintMenu.h"
#include "shell/Shell.h"
#include "tests/support/Screen.h"

namespace {


std::string Line(const std::string& text)
{
    return "     " + text + "\r\n";
}

const std::string BANNER = std::string(69, '=') + "\r\n\r\n";
const std::string PAGE_END = "\r\n" + std::string(69, '-') + "\r\n\r\n";
const std::string DOC_END = "\r\n" + std::string(69, '=') + "\r\n\r\n";

// Each file ends with one byte that the shell drops.
const char* const fileContents[FILE_COUNT] = {
    nullptr,  // background, built below
    "Menu line\r\n^EP\r\n\x1a",
    "Products\r\n^EP\r\n\x1a",
    "Instruct\r\n^EP\r\n\x1a",
    "Quick one\r\n^EP\r\nQuick two\r\n^EP\r\n\x1a",
    "Order form\r\n^EP\r\n\x1a",
};

const std::string MENU_OUT = Line("Menu line ") + DOC_END;
const std::string QUICK_OUT = Line("Quick one ") + PAGE_END + Line("Quick two ") + DOC_END;
const std::string INSTRUCT_OUT = Line("Instruct ") + DOC_END;
const std::string PRODUCTS_OUT = Line("Products ") + DOC_END;
const std::string ORDER_OUT = Line("Order form ") + DOC_END;
const std::string MANUAL_OUT = BANNER + MENU_OUT + QUICK_OUT + INSTRUCT_OUT + PRODUCTS_OUT;

// The printer is asked, and nothing is typed while it answers: keys typed
// during that wait are dropped, up to this entry.
constexpr int ASKED = HEADLESS_IDLE;

// Keys up to a job's start, then a key for the printing done dialogue:
// printing polls the keyboard before each step, and the idle entries let
// it find nothing there (a waiting read skips the ones left over).
std::vector<int> DoneWith(std::vector<int> keys, int doneKey)
{
    keys.insert(keys.end(), 20, HEADLESS_IDLE);
    keys.push_back(doneKey);
    return keys;
}

bool ScreenShows(const std::string& text)
{
    for (int row = 1; row <= SCREEN_ROWS; row++) {
        if (RowText(row).find(text) != std::string::npos)
            return true;
    }
    return false;
}

class PrintMenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        HeadlessReset();
        HeadlessPrinterReset();
        // A background of '.' in yellow on blue, so untouched cells show.
        std::string image = "BKGND\x1a";
        image += '\0';
        for (int i = 0; i < SCREEN_COLS * SCREEN_ROWS; i++)
            image += ".\x1e";
        storage[FILE_BKGND] = image;
        for (int i = FILE_MENU; i < FILE_COUNT; i++)
            storage[i] = fileContents[i];
        set = DocumentSet{};
        for (int i = 0; i < FILE_COUNT; i++) {
            set.files[i].data = reinterpret_cast<uint8_t*>(storage[i].data());
            set.files[i].length = static_cast<int32_t>(storage[i].size());
        }
        backgroundImage = set.files[FILE_BKGND].data;
        backgroundLength = storage[FILE_BKGND].size();
        SetUpRecords(set);
    }

    void TearDown() override
    {
        // The image lives in this fixture: leave no pointer to it behind.
        backgroundImage = nullptr;
        backgroundLength = 0;
    }

    // Runs the flow with the keys; false when it stopped waiting for a key
    // the script did not hold.
    bool Run(const std::vector<int>& keys)
    {
        HeadlessPushKeys(keys);
        try {
            PrintMenu(PrintSourcesOf(set), set.docInfo);
        } catch (const KeysExhausted&) {
            return false;
        }
        return true;
    }

    std::string storage[FILE_COUNT];
    DocumentSet set;
};

TEST_F(PrintMenuTest, EscAtTheOptionsTouchesNoPrinter)
{
    EXPECT_TRUE(Run({KB_ESC}));
    EXPECT_EQ(HeadlessPrinterStatusQueries(), 0);
    EXPECT_EQ(HeadlessPrinterOpenAttempts(), 0);
    EXPECT_EQ(HeadlessPrinterOutput(), "");
    EXPECT_TRUE(ScreenShows("PRINTING OPTIONS"));
    EXPECT_TRUE(ScreenShows("1. Print entire manual  (approx. 12 pages)"));
}

TEST_F(PrintMenuTest, EscAtAConfirmationReturnsToTheMenu)
{
    for (int choice : {'1', '2'}) {
        SCOPED_TRACE(choice);
        HeadlessReset();
        HeadlessPrinterReset();
        // Other keys are dropped at both dialogues; one KB_ESC ends the flow.
        EXPECT_TRUE(Run({'3', choice, 'x', KB_ESC}));
        EXPECT_EQ(HeadlessKeysLeft(), 0u);
        EXPECT_EQ(HeadlessPrinterStatusQueries(), 0);
        EXPECT_EQ(HeadlessPrinterOutput(), "");
        EXPECT_TRUE(ScreenShows(choice == '1' ? "You have chosen to print out this Manual."
                                              : "You have chosen to print the Order Form."));
    }
}

TEST_F(PrintMenuTest, PrinterNotReadyShowsTheProblemThenTheConfirmation)
{
    struct Step {
        std::vector<int> keys;
        const char* shown;  // dialogue waiting when the keys run out
    };
    const Step steps[] = {
        {{'2', KB_ENTER}, "There seems to be a problem"},
        {{'2', KB_ENTER, ASKED, KB_ENTER}, "You have chosen to print the Order Form."},
        {{'2', KB_ENTER, ASKED, KB_ESC}, "You have chosen to print the Order Form."},
        {{'2', KB_ENTER, ASKED, KB_ENTER, KB_ENTER}, "There seems to be a problem"},
        // Typed while the printer was asked: dropped, the problem stays.
        {{'2', KB_ENTER, KB_ENTER, KB_ESC, 'x'}, "There seems to be a problem"},
    };
    for (const Step& step : steps) {
        HeadlessReset();
        HeadlessPrinterReset();
        HeadlessSetPrinterStatus(0x10);
        EXPECT_FALSE(Run(step.keys));
        EXPECT_TRUE(ScreenShows(step.shown)) << step.shown;
    }
    EXPECT_TRUE(ScreenShows(" Please check again, then press ENTER. "));

    HeadlessReset();
    HeadlessPrinterReset();
    HeadlessSetPrinterStatus(0xD0);
    EXPECT_TRUE(Run({'1', KB_ENTER, ASKED, KB_ENTER, KB_ENTER, ASKED, KB_ESC, KB_ESC}));
    EXPECT_EQ(HeadlessPrinterStatusQueries(), 2);
    EXPECT_EQ(HeadlessPrinterOpenAttempts(), 0);
    EXPECT_EQ(HeadlessPrinterOutput(), "");
}

TEST_F(PrintMenuTest, ManualPrintsItsFourDocumentsInOrder)
{
    EXPECT_TRUE(Run(DoneWith({'1', KB_ENTER}, ' ')));
    EXPECT_EQ(HeadlessPrinterOutput(), MANUAL_OUT);
    ASSERT_EQ(HeadlessPrinterJobs().size(), 1u);
    EXPECT_TRUE(HeadlessPrinterJobs()[0].closed);
    EXPECT_EQ(HeadlessPrinterStrayBytes(), 0u);
    EXPECT_TRUE(ScreenShows("PRINTING IS DONE."));
    EXPECT_EQ(HeadlessKeysLeft(), 0u);
}

TEST_F(PrintMenuTest, ManualShowsTheProgressScreen)
{
    // KB_ESC at the first step of the menu document: the screen is the
    // progress screen, untouched by printing.
    EXPECT_TRUE(Run({'1', KB_ENTER, ASKED, KB_ESC}));
    const ConsoleState& s = ConsoleSnapshot();
    EXPECT_EQ(RowText(12, 30, 52), "Printing User's Manual.");
    EXPECT_EQ(RowText(22, 31, 48), "Press ESC to abort");
    for (int col = 30; col <= 52; col++)
        EXPECT_EQ(CellAttr(s, col, 12), 0x71) << col;
    for (int col = 31; col <= 48; col++)
        EXPECT_EQ(CellAttr(s, col, 22), 0x74) << col;
    EXPECT_EQ(CellChar(s, 29, 12), '.');
    EXPECT_EQ(RowText(3, 1, 80), std::string(80, '.'));
    // A reader starts at the notice.
    EXPECT_EQ(s.readCol, 30);
    EXPECT_EQ(s.readRow, 12);
    EXPECT_EQ(HeadlessPrinterOutput(), BANNER);
}

TEST_F(PrintMenuTest, EscWhileQuickPrintsStopsTheJob)
{
    // Two steps print the menu (its line, its ^EP), two more the first
    // page of QUICK.SHL; KB_ESC comes before its second page.
    EXPECT_TRUE(Run({'1', KB_ENTER, ASKED, HEADLESS_IDLE, HEADLESS_IDLE, HEADLESS_IDLE, HEADLESS_IDLE, KB_ESC}));
    EXPECT_EQ(HeadlessKeysLeft(), 0u);
    EXPECT_EQ(HeadlessPrinterOutput(), BANNER + MENU_OUT + Line("Quick one ") + PAGE_END);
    ASSERT_EQ(HeadlessPrinterJobs().size(), 1u);
    EXPECT_TRUE(HeadlessPrinterJobs()[0].closed);
    EXPECT_FALSE(ScreenShows("PRINTING IS DONE."));
}

TEST_F(PrintMenuTest, OrderFormShowsNoProgressScreen)
{
    EXPECT_TRUE(Run({'2', KB_ENTER, ASKED, KB_ESC}));
    EXPECT_TRUE(ScreenShows("You have chosen to print the Order Form."));
    EXPECT_FALSE(ScreenShows("Printing User's Manual."));
    EXPECT_EQ(HeadlessPrinterOutput(), BANNER);

    HeadlessReset();
    HeadlessPrinterReset();
    EXPECT_TRUE(Run(DoneWith({'2', KB_ENTER}, ' ')));
    EXPECT_EQ(HeadlessPrinterOutput(), BANNER + ORDER_OUT);
    ASSERT_EQ(HeadlessPrinterJobs().size(), 1u);
    EXPECT_EQ(HeadlessPrinterJobs()[0].title, "Order Form");
}

TEST_F(PrintMenuTest, SameJobTwicePrintsTheSameBytes)
{
    EXPECT_TRUE(Run(DoneWith({'1', KB_ENTER}, ' ')));
    EXPECT_TRUE(Run(DoneWith({'1', KB_ENTER}, ExtendedKey(81))));
    EXPECT_TRUE(Run(DoneWith({'2', KB_ENTER}, KB_ESC)));
    EXPECT_TRUE(Run(DoneWith({'2', KB_ENTER}, KB_ENTER)));
    const std::vector<HeadlessPrinterJob>& jobs = HeadlessPrinterJobs();
    ASSERT_EQ(jobs.size(), 4u);
    EXPECT_EQ(jobs[0].bytes, MANUAL_OUT);
    EXPECT_EQ(jobs[1].bytes, MANUAL_OUT);
    EXPECT_EQ(jobs[2].bytes, BANNER + ORDER_OUT);
    EXPECT_EQ(jobs[3].bytes, BANNER + ORDER_OUT);
}

TEST_F(PrintMenuTest, FailingJobShowsTheProblemNotDone)
{
    for (HeadlessPrinterFailure failure : {PRINTER_REFUSES_JOBS, PRINTER_JOBS_FAIL}) {
        SCOPED_TRACE(failure);
        HeadlessReset();
        HeadlessPrinterReset();
        HeadlessSetPrinterFailure(failure);
        EXPECT_FALSE(Run({'1', KB_ENTER}));
        EXPECT_TRUE(ScreenShows("There seems to be a problem"));

        HeadlessReset();
        HeadlessPrinterReset();
        HeadlessSetPrinterFailure(failure);
        // KB_ENTER at the problem, KB_ESC at the confirmation shown again.
        std::vector<int> keys = DoneWith({'1', KB_ENTER}, KB_ENTER);
        keys.push_back(KB_ESC);
        EXPECT_TRUE(Run(keys));
        EXPECT_TRUE(ScreenShows("You have chosen to print out this Manual."));
        EXPECT_FALSE(HeadlessPrinterJobOpen());
        EXPECT_EQ(HeadlessPrinterOpenAttempts(), 1);
        EXPECT_EQ(HeadlessPrinterStrayBytes(), 0u);
        if (failure == PRINTER_REFUSES_JOBS) {
            EXPECT_EQ(HeadlessPrinterOutput(), "");
        }
    }
}

TEST_F(PrintMenuTest, AJobThatPrintedAfterAllIsNotPrintedAgain)
{
    // The order form's earlier job, given up on, printed after all: trying
    // again says done and sends nothing.  The manual is not that job.
    HeadlessSetAlreadyPrinted("Order Form");
    EXPECT_TRUE(Run({'1', KB_ESC}));
    EXPECT_TRUE(Run(DoneWith({'2', KB_ENTER}, ' ')));
    EXPECT_TRUE(ScreenShows("PRINTING IS DONE."));
    EXPECT_EQ(HeadlessPrinterOpenAttempts(), 0);
    EXPECT_EQ(HeadlessPrinterOutput(), "");
    // Only once: the next time it prints again.
    EXPECT_TRUE(Run(DoneWith({'2', KB_ENTER}, ' ')));
    ASSERT_EQ(HeadlessPrinterJobs().size(), 1u);
    EXPECT_EQ(HeadlessPrinterJobs()[0].bytes, BANNER + ORDER_OUT);
}

TEST_F(PrintMenuTest, FatalErrorDuringAJobFinishesIt)
{
    // What was written before the error is printed: the job is closed,
    // with the banner and the documents before the faulty one.
    std::string fortyPages;
    for (int i = 0; i < TP_MAXPAGES; i++)
        fortyPages += "Page\r\n^EP\r\n";
    fortyPages += "\x1a";
    const std::string centredTooLong = "^CE" + std::string(2 * PD_BUFFER_SIZE, 'w') + "\r\n^EP\r\n\x1a";
    struct Case {
        int choice;
        DocumentFile file;
        std::string text;
        std::string printed;
    };
    const Case cases[] = {
        {'2', FILE_ORDER, fortyPages, BANNER},
        {'1', FILE_INSTRUCT, centredTooLong, BANNER + MENU_OUT + QUICK_OUT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choice);
        SetUp();
        storage[c.file] = c.text;
        set.files[c.file].data = reinterpret_cast<uint8_t*>(storage[c.file].data());
        set.files[c.file].length = static_cast<int32_t>(storage[c.file].size());
        SetUpRecords(set);
        int status = -1;
        try {
            Run(DoneWith({c.choice, KB_ENTER}, ' '));
        } catch (const HeadlessExit& e) {
            status = e.status;
        }
        EXPECT_EQ(status, 1);
        ASSERT_EQ(HeadlessPrinterJobs().size(), 1u);
        EXPECT_TRUE(HeadlessPrinterJobs()[0].closed);
        EXPECT_EQ(HeadlessPrinterJobs()[0].bytes, c.printed);
        EXPECT_FALSE(HeadlessPrinterJobOpen());
    }
}

}  // namespace
