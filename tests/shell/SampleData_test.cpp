// The sample data set in data/: it loads, its documents keep the rules
// their layout depends on, every page fits the window on screen and the
// 70 columns on paper, and the menu works over the real background.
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
#include "shell/Shell.h"
#include "tests/support/Screen.h"

namespace fs = std::filesystem;

namespace {

const fs::path DATA_DIR = fs::path(STARVANE_SOURCE_DIR) / "data";
const fs::path SOURCE_DIR = DATA_DIR / "src";

constexpr size_t IMAGE_BYTES = 7 + SCREEN_BYTES;

struct DocumentSpec {
    const char* name;
    int minPages;
    int maxPages;
};

const DocumentSpec documents[] = {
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

// Digits that follow a code's two name characters.
int DigitCount(const std::string& name)
{
    if (name == "FG" || name == "BG" || name == "TB")
        return 1;
    if (name == "GX" || name == "GY")
        return 3;
    return 0;
}

// The document's lines without their CR LF, the final Ctrl-Z left out.
std::vector<std::string> SourceLines(const std::string& file)
{
    std::vector<std::string> lines;
    std::string body = file.substr(0, file.size() - 1);
    size_t start = 0;
    while (start < body.size()) {
        size_t end = body.find("\r\n", start);
        if (end == std::string::npos)
            end = body.size();
        lines.push_back(body.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

// A line of nothing but codes takes no row on screen and no line on paper.
bool CodesOnly(const std::string& line)
{
    if (line.empty() || line[0] != '^')
        return false;
    size_t i = 0;
    while (i < line.size()) {
        if (line[i] != '^' || i + 3 > line.size())
            return false;
        i += 3 + DigitCount(line.substr(i + 1, 2));
    }
    return i == line.size();
}

// Rows each page takes: its lines that are not made only of codes.
std::vector<int> RowsPerPage(const std::string& file)
{
    std::vector<int> rows{0};
    for (const std::string& line : SourceLines(file)) {
        if (line == "^EP")
            rows.push_back(0);
        else if (!CodesOnly(line))
            rows.back()++;
    }
    rows.pop_back();  // nothing follows the last ^EP
    return rows;
}

class SampleDataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        HeadlessReset();
        HeadlessPrinterReset();
        tpRecursing = 0;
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

    std::vector<char> text;
    std::vector<uint8_t> image;
};

TEST_F(SampleDataTest, FilesLoadAsTheirSources)
{
    for (const DocumentSpec& doc : documents) {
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
    for (const DocumentSpec& doc : documents)
        packed += ReadBytes(DATA_DIR / doc.name).substr(0, 4) == "CMP1";
    EXPECT_GE(packed, 1);
}

// What the layout of every page relies on, checked in the bytes.
TEST_F(SampleDataTest, DocumentsKeepTheAuthoringRules)
{
    for (const DocumentSpec& doc : documents) {
        SCOPED_TRACE(doc.name);
        std::string file = ReadBytes(SOURCE_DIR / doc.name);
        ASSERT_GE(file.size(), 3u);
        EXPECT_EQ(file.substr(file.size() - 3), "\r\n\x1a")
            << "the last line needs its CR LF, then one byte for the shell to drop";

        std::string body = file.substr(0, file.size() - 1);
        for (size_t i = 0; i < body.size(); i++) {
            unsigned char c = static_cast<unsigned char>(body[i]);
            if (c == '\r')
                EXPECT_TRUE(i + 1 < body.size() && body[i + 1] == '\n') << "lone CR at byte " << i;
            else if (c == '\n')
                EXPECT_TRUE(i > 0 && body[i - 1] == '\r') << "bare LF at byte " << i;
            else
                EXPECT_TRUE(c >= 0x20 && c != 0x7F) << "control byte at " << i;
        }

        std::vector<std::string> lines = SourceLines(file);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), "^EP") << "the last page needs its ^EP too";
        for (size_t n = 0; n < lines.size(); n++) {
            const std::string& line = lines[n];
            SCOPED_TRACE("line " + std::to_string(n + 1) + ": " + line);
            EXPECT_TRUE(line.empty() || line.back() != ' ') << "trailing blank";
            size_t ep = line.find("^EP");
            EXPECT_TRUE(ep == std::string::npos || line == "^EP") << "^EP must stand alone on its line";
            // Every '%' comes in pairs, which show as one.
            size_t percents = 0;
            for (char c : line)
                percents += c == '%';
            EXPECT_TRUE(line.find("%%") != std::string::npos || percents == 0);
            EXPECT_EQ(percents % 2, 0u);

            // Known codes only; and a run after a code opens with a blank
            // drawn on the last character of the run before, so a code
            // inside a line must follow a blank (or a ^TB/^GX that moves on).
            char lastText = 0;
            bool moved = false;
            for (size_t i = 0; i < line.size();) {
                if (line[i] != '^') {
                    if (lastText && lastText != ' ' && !moved)
                        ADD_FAILURE() << "the run at column " << i + 1 << " covers '" << lastText << "'";
                    size_t end = line.find('^', i);
                    if (end == std::string::npos)
                        end = line.size();
                    lastText = line[end - 1];
                    moved = false;
                    i = end;
                    continue;
                }
                ASSERT_LE(i + 3, line.size()) << "code cut short";
                std::string name = line.substr(i + 1, 2);
                bool known = name == "CE" || name == "FG" || name == "BG" || name == "TB" || name == "GX" ||
                             name == "GY" || name == "EP" || name == "XX";
                EXPECT_TRUE(known) << "unknown code ^" << name;
                int digits = DigitCount(name);
                ASSERT_LE(i + 3 + digits, line.size()) << "code digits cut short";
                std::string arg = line.substr(i + 3, digits);
                EXPECT_EQ(arg.find_first_not_of("0123456789ABCDEF"), std::string::npos)
                    << "^" << name << " needs upper-case hex digits";
                if ((name == "TB" && arg != "0") || name == "GX")
                    moved = true;
                i += 3 + digits;
            }
        }

        std::vector<int> rows = RowsPerPage(file);
        EXPECT_GE(static_cast<int>(rows.size()), doc.minPages);
        EXPECT_LE(static_cast<int>(rows.size()), doc.maxPages);
        for (size_t p = 0; p < rows.size(); p++)
            EXPECT_LE(rows[p], 20) << "page " << p + 1 << " has more rows than the window";

        PresenterInfo info = Prepare(file);
        EXPECT_EQ(info.numPages, static_cast<int>(rows.size()));
    }
}

// Every page drawn over a marker background: each line takes exactly one
// row from row 3 down (a wrapped line would take two), and nothing is drawn
// outside the window but the status line.
TEST_F(SampleDataTest, EveryPageFitsTheWindow)
{
    UseMarkerBackground();
    for (const DocumentSpec& doc : documents) {
        std::string file = ReadBytes(SOURCE_DIR / doc.name);
        std::vector<int> rows = RowsPerPage(file);
        PresenterInfo info = Prepare(file);
        for (int page = 0; page < info.numPages; page++) {
            SCOPED_TRACE(std::string(doc.name) + " page " + std::to_string(page + 1));
            HeadlessReset();
            ShowPage(info, page);
            bool rowTouched[SCREEN_ROWS + 1] = {};
            for (int row = 1; row <= 24; row++) {
                for (int col = 1; col <= SCREEN_COLS; col++) {
                    if (!Touched(col, row))
                        continue;
                    rowTouched[row] = true;
                    bool inWindow = col >= 5 && col <= 75 && row >= 3 && row <= 22;
                    EXPECT_TRUE(inWindow) << "drawn outside the window at column " << col << ", row " << row
                                          << ": " << RowText(row);
                }
            }
            for (int row = 1; row <= 24; row++) {
                bool expected = row >= 3 && row < 3 + rows[page];
                EXPECT_EQ(rowTouched[row], expected)
                    << "row " << row << (expected ? " is empty" : " is drawn") << "; the page has "
                    << rows[page] << " lines";
            }
        }
    }
}

// On paper each page prints one line per row it takes on screen, within
// positions 5 to 74, and the pages are closed by the separators.
TEST_F(SampleDataTest, EveryPagePrintsWithinSeventyColumns)
{
    for (const DocumentSpec& doc : documents) {
        SCOPED_TRACE(doc.name);
        std::string file = ReadBytes(SOURCE_DIR / doc.name);
        std::vector<int> rows = RowsPerPage(file);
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
