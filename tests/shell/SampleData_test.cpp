// The sample data set in data/: it loads, the linter finds nothing in it,
// every page fits the window on screen and takes as many lines on paper as
// rows on screen, and the menu works over the real background.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "load/BLoad.h"
#include "platform/ConsoleModel.h"
#include "platform/headless/Headless.h"
#include "platform/headless/HeadlessPrinter.h"
#include "present/Presenter.h"
#include "print/PrintDocument.h"
#include "shell/DocumentSet.h"
#include "shell/RunState.h"
#include "shell/Shell.h"
#include "tests/support/Screen.h"
#include "tools/shellpack/Lint.h"

namespace fs = std::filesystem;

namespace {

const fs::path DATA_DIR = fs::path(STARVANE_SOURCE_DIR) / "data";
const fs::path SOURCE_DIR = DATA_DIR / "src";

constexpr size_t IMAGE_BYTES = 7 + SCREEN_BYTES;

struct SampleDocument {
    const char* name;
    int minPages;
    int maxPages;
};

const SampleDocument documents[] = {
    {"MENU.SHL", 1, 1},
    {"QUICK.SHL", 1, 1},
    {"INSTRUCT.SHL", 3, 39},
    {"PRODUCTS.SHL", 2, 39},
    {"ORDER.SHL", 1, 39},
};

std::string ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Loads name from data/ with BLoad, as the shell does from its directory.
std::string LoadFromData(const char* name)
{
    fs::path old = fs::current_path();
    fs::current_path(DATA_DIR);
    uint8_t* data = nullptr;
    int32_t length = BLoad(name, &data);
    fs::current_path(old);
    if (length <= 0 || data == nullptr)
        return "";
    return std::string(reinterpret_cast<char*>(data), static_cast<size_t>(length));
}

class SampleDataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetRunState();
    }

    void TearDown() override
    {
        backgroundImage = nullptr;
        backgroundLength = 0;
    }

    // Indexes a loaded text through the shell's own path: its record, the
    // NUL over the last loaded byte, the page index.
    PresenterInfo Prepare(const std::string& file)
    {
        text.assign(file.begin(), file.end());
        DocumentSet set{};
        SetUpRecords(set);
        set.files[FILE_QUICK] = {reinterpret_cast<uint8_t*>(text.data()),
                                 static_cast<int32_t>(text.size())};
        PrepareText(set, FILE_QUICK);
        return set.docInfo;
    }

    void UseBackground(const std::string& bytes)
    {
        image.assign(bytes.begin(), bytes.end());
        backgroundImage = image.data();
        backgroundLength = image.size();
    }

    // A background of '.' in yellow on blue, so every cell drawn shows.
    void UseMarkerBackground()
    {
        std::string bytes(7, '\0');
        for (int i = 0; i < SCREEN_COLS * SCREEN_ROWS; i++)
            bytes += ".\x1e";
        UseBackground(bytes);
    }

    // Draws page (0-based) in browse mode and stops where it waits for a key.
    void ShowPage(const PresenterInfo& info, int page)
    {
        ShowBackground();
        HeadlessPushKeys(std::vector<int>(page, ExtendedKey(SCAN_PGDN)));
        try {
            TextPresenter(info, TP_BROWSE);
            ADD_FAILURE() << "the presenter returned without waiting for a key";
        } catch (const KeysExhausted&) {
        }
    }

    bool Touched(int col, int row) const
    {
        size_t i = 7 + (static_cast<size_t>(row - 1) * SCREEN_COLS + (col - 1)) * 2;
        const ConsoleState& s = ConsoleSnapshot();
        return CellChar(s, col, row) != image[i] || CellAttr(s, col, row) != image[i + 1];
    }

    // The rows each page of file takes on screen, drawn over the marker
    // background; checks that nothing falls outside the window and that
    // the rows drawn are rows 3, 4, ... without a gap.
    std::vector<int> ScreenRows(const std::string& file)
    {
        UseMarkerBackground();
        PresenterInfo info = Prepare(file);
        std::vector<int> rows;
        for (int page = 0; page < info.numPages; page++) {
            SCOPED_TRACE("page " + std::to_string(page + 1));
            HeadlessReset();
            ShowPage(info, page);
            int count = 0;
            for (int row = 1; row <= 24; row++) {
                bool drawn = false;
                for (int col = 1; col <= SCREEN_COLS; col++) {
                    if (!Touched(col, row))
                        continue;
                    drawn = true;
                    bool inWindow = col >= 5 && col <= 75 && row >= 3 && row <= 22;
                    EXPECT_TRUE(inWindow) << "drawn outside the window at column " << col << ", row " << row
                                          << ": " << RowText(row);
                }
                if (drawn) {
                    EXPECT_EQ(row, 3 + count) << "a gap above row " << row;
                    count++;
                }
            }
            rows.push_back(count);
        }
        return rows;
    }

    std::vector<char> text;
    std::vector<uint8_t> image;
};

TEST_F(SampleDataTest, FilesLoadAsTheirSources)
{
    for (const SampleDocument& doc : documents) {
        SCOPED_TRACE(doc.name);
        std::string loaded = LoadFromData(doc.name);
        ASSERT_FALSE(loaded.empty()) << "BLoad failed";
        EXPECT_TRUE(loaded == ReadBytes(SOURCE_DIR / doc.name))
            << "data/ and data/src/ disagree; run scripts/make-data.sh";
    }
    std::string image = LoadFromData("BKGND.SHL");
    ASSERT_EQ(image.size(), IMAGE_BYTES);
    EXPECT_EQ(image.substr(0, 7), std::string("BKGND\x1a\0", 7));

    // At least the background and one document are stored compressed.
    EXPECT_EQ(ReadBytes(DATA_DIR / "BKGND.SHL").substr(0, 4), "CMP1");
    int packed = 0;
    for (const SampleDocument& doc : documents)
        packed += ReadBytes(DATA_DIR / doc.name).substr(0, 4) == "CMP1";
    EXPECT_GE(packed, 1);
}

// The linter, which runs the shell's own loader, index and presenter,
// finds no error and no warning in the set or in its sources.
TEST_F(SampleDataTest, SetPassesTheLinter)
{
    std::vector<LintMessage> messages = CheckDirectory(DATA_DIR.string());
    for (const SampleDocument& doc : documents) {
        std::vector<LintMessage> source = LintFile((SOURCE_DIR / doc.name).string(), RoleForName(doc.name));
        messages.insert(messages.end(), source.begin(), source.end());
    }
    std::string all;
    for (const LintMessage& m : messages)
        all += FormatLintMessage(m) + "\n";
    EXPECT_TRUE(messages.empty()) << all;
    HeadlessReset();
}

// The house style of the sources, beyond what the shell cares about, and
// the page counts the menu's descriptions promise.
TEST_F(SampleDataTest, DocumentsKeepTheHouseStyle)
{
    for (const SampleDocument& doc : documents) {
        SCOPED_TRACE(doc.name);
        std::string file = ReadBytes(SOURCE_DIR / doc.name);
        ASSERT_GE(file.size(), 3u);
        EXPECT_EQ(file.substr(file.size() - 3), "\r\n\x1a") << "CR LF, then Ctrl-Z as the spare byte";
        std::string body = file.substr(0, file.size() - 1);
        for (size_t i = 0; i < body.size(); i++) {
            unsigned char c = static_cast<unsigned char>(body[i]);
            if (c == '\r') {
                EXPECT_TRUE(i + 1 < body.size() && body[i + 1] == '\n') << "lone CR at byte " << i;
                EXPECT_TRUE(i == 0 || body[i - 1] != ' ') << "trailing blank before byte " << i;
            } else if (c != '\n') {
                EXPECT_TRUE(c >= 0x20 && c != 0x7F) << "control byte at " << i;
            }
        }
        PresenterInfo info = Prepare(file);
        EXPECT_GE(info.numPages, doc.minPages);
        EXPECT_LE(info.numPages, doc.maxPages);
    }
}

// Every page drawn over a marker background: nothing is drawn outside the
// window but the status line, and the rows drawn follow each other from
// row 3 down.
TEST_F(SampleDataTest, EveryPageFitsTheWindow)
{
    for (const SampleDocument& doc : documents) {
        SCOPED_TRACE(doc.name);
        std::vector<int> rows = ScreenRows(ReadBytes(SOURCE_DIR / doc.name));
        for (int count : rows)
            EXPECT_GT(count, 0);
    }
}

// On paper each page prints one line for each row it takes on screen, within
// positions 5 to 74, and the pages are closed by the separators.
TEST_F(SampleDataTest, EveryPagePrintsWithinSeventyColumns)
{
    for (const SampleDocument& doc : documents) {
        SCOPED_TRACE(doc.name);
        std::string file = ReadBytes(SOURCE_DIR / doc.name);
        std::vector<int> rows = ScreenRows(file);
        PresenterInfo info = Prepare(file);
        HeadlessPrinterReset();
        ASSERT_EQ(PrintDocument(info), 0);
        std::string out = HeadlessPrinterOutput();

        std::vector<int> printed{0};
        size_t start = 0;
        bool separator = false;
        while (start < out.size()) {
            size_t end = out.find("\r\n", start);
            ASSERT_NE(end, std::string::npos) << "output does not end with CR LF";
            std::string line = out.substr(start, end - start);
            start = end + 2;
            if (line == std::string(PD_SEPARATOR_LEN, '-') || line == std::string(PD_SEPARATOR_LEN, '=')) {
                printed.back()--;  // the CR LF written before the separator
                printed.push_back(0);
                separator = true;
                continue;
            }
            if (separator && line.empty()) {
                separator = false;  // the blank line after a separator
                continue;
            }
            separator = false;
            EXPECT_LE(line.size(), 75u) << line;
            EXPECT_TRUE(line.empty() || line.find_first_not_of(' ') >= 5) << line;
            printed.back()++;
        }
        printed.pop_back();
        EXPECT_EQ(printed, rows);
        EXPECT_EQ(out.substr(out.size() - 75), "\r\n" + std::string(PD_SEPARATOR_LEN, '=') + "\r\n\r\n");
    }
    EXPECT_NE(HeadlessPrinterOutput().find("10% of it"), std::string::npos) << "%% prints as one %";
}

TEST_F(SampleDataTest, BackgroundFramesAnEmptyGreyWindow)
{
    std::string image = LoadFromData("BKGND.SHL");
    ASSERT_EQ(image.size(), IMAGE_BYTES);
    UseBackground(image);
    ShowBackground();
    for (int row = 3; row <= 22; row++) {
        for (int col = 5; col <= 75; col++) {
            ASSERT_EQ(CellChar(ConsoleSnapshot(), col, row), ' ') << col << "," << row;
            ASSERT_EQ(CellAttr(ConsoleSnapshot(), col, row), 0x70) << col << "," << row;
        }
    }
    EXPECT_NE(RowText(1).find("T O L V E R N"), std::string::npos);
    EXPECT_NE(RowText(2).find("Starvane Text Shell"), std::string::npos);
}

TEST_F(SampleDataTest, MenuShowsItsChoicesAndStatusLineOverTheBackground)
{
    UseBackground(LoadFromData("BKGND.SHL"));
    ASSERT_EQ(image.size(), IMAGE_BYTES);
    PresenterInfo info = Prepare(LoadFromData("MENU.SHL"));
    ShowBackground();
    try {
        TextPresenter(info, TP_MENU);
        FAIL() << "the menu returned without waiting for a key";
    } catch (const KeysExhausted&) {
    }

    std::string window;
    for (int row = 3; row <= 22; row++)
        window += RowText(row, 5, 75) + "\n";
    for (const char* choice : {"1. Quick start", "2. Instructions / manual", "3. Other products",
                               "4. Print manual or order form", "5. Play Tolvern", "ESC Quit"})
        EXPECT_NE(window.find(choice), std::string::npos) << choice << " missing from\n" << window;

    EXPECT_EQ(RowText(25, 6, 28), "Press number to select ");
    EXPECT_EQ(RowText(25, 62, 74), "[ESC] to Quit");
    EXPECT_EQ(CellAttr(ConsoleSnapshot(), 6, 25), 0x4F);
    EXPECT_EQ(CellAttr(ConsoleSnapshot(), 74, 25), 0x4F);
    // Outside the status texts row 25 keeps the image.
    for (int col : {1, 4, 75, 80})
        EXPECT_EQ(CellAttr(ConsoleSnapshot(), col, 25), image[7 + (24 * SCREEN_COLS + col - 1) * 2 + 1]);

    // The menu answers its keys.
    for (int key = 1; key <= 6; key++) {
        PresenterInfo again = Prepare(LoadFromData("MENU.SHL"));
        ShowBackground();
        HeadlessPushKeys({key == 6 ? 27 : '0' + key});
        EXPECT_EQ(TextPresenter(again, TP_MENU), key);
    }
}

}  // namespace
