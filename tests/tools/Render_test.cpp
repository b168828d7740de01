// shellpack render shows what the shell shows: each page compared cell for
// cell with the screen of the shell itself driven by keys from the menu,
// the order form with the bytes of a real print job; and the writers.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/ConsoleModel.h"
#include "platform/FarMemory.h"
#include "platform/headless/Headless.h"
#include "platform/headless/HeadlessPrinter.h"
#include "present/Presenter.h"
#include "shell/DocumentSet.h"
#include "shell/Shell.h"
#include "tests/support/TempDir.h"
#include "tools/shellpack/Formats.h"
#include "tools/shellpack/Render.h"

namespace fs = std::filesystem;

namespace {

const fs::path DATA_DIR = fs::path(STARVANE_SOURCE_DIR) / "data";

// Runs the shell's menu loop from data/ with keys until it waits for one
// more, and answers the screen (or the printer's output with printed set).
class ShellRun {
public:
    explicit ShellRun(const std::vector<int>& keys)
    {
        old_ = fs::current_path();
        fs::current_path(DATA_DIR);
        HeadlessReset();
        HeadlessPrinterReset();
        tpRecursing = 0;
        LoadDocumentSet(set_);
        SetUpRecords(set_);
        HeadlessPushKeys(keys);
        try {
            for (;;)
                MenuPass(set_, {});
        } catch (const KeysExhausted&) {
        }
        const ConsoleState& s = ConsoleSnapshot();
        screen.assign(s.cells, s.cells + SCREEN_BYTES);
        printed = HeadlessPrinterOutput();
    }
    ~ShellRun()
    {
        for (LoadedFile& f : set_.files)
            FarFree(f.data);
        backgroundImage = nullptr;
        backgroundLength = 0;
        fs::current_path(old_);
    }

    Cells screen;
    std::string printed;

private:
    DocumentSet set_{};
    fs::path old_;
};

RenderRequest Request(Role role, int page)
{
    RenderRequest r;
    r.role = role;
    r.page = page;
    r.background = (DATA_DIR / "BKGND.SHL").string();
    return r;
}

std::string Data(const char* name)
{
    return (DATA_DIR / name).string();
}

TEST(RenderTest, DocumentPagesAreTheShellsScreens)
{
    const struct {
        const char* file;
        int choice;
        int page;
    } pages[] = {{"QUICK.SHL", '1', 1}, {"INSTRUCT.SHL", '2', 1}, {"INSTRUCT.SHL", '2', 4}, {"PRODUCTS.SHL", '3', 3}};
    for (const auto& p : pages) {
        SCOPED_TRACE(std::string(p.file) + " page " + std::to_string(p.page));
        std::vector<int> keys{p.choice};
        for (int i = 1; i < p.page; i++)
            keys.push_back(ExtendedKey(SCAN_PGDN));
        Cells shell = ShellRun(keys).screen;
        Rendering r = RenderFile(Data(p.file), Request(Role::Document, p.page));
        ASSERT_EQ(r.pages.size(), 1u);
        EXPECT_EQ(r.pages[0].number, p.page);
        EXPECT_TRUE(r.pages[0].cells == shell) << "render:\n"
                                               << ScreenText(r.pages[0].cells) << "shell:\n"
                                               << ScreenText(shell);
    }
}

TEST(RenderTest, MenuIsTheShellsMenu)
{
    Cells shell = ShellRun({}).screen;
    Rendering r = RenderFile(Data("MENU.SHL"), Request(Role::Menu, 1));
    ASSERT_EQ(r.pages.size(), 1u);
    EXPECT_EQ(r.pageCount, 1);
    EXPECT_TRUE(r.pages[0].cells == shell) << ScreenText(r.pages[0].cells);
}

TEST(RenderTest, OrderFormIsThePrintedJob)
{
    std::string job = ShellRun({'4', '2', KB_ENTER}).printed;
    ASSERT_FALSE(job.empty());
    Rendering r = RenderFile(Data("ORDER.SHL"), Request(Role::Order, 0));
    ASSERT_GE(r.pageCount, 2);
    std::string joined = r.printedBanner;
    for (const RenderedPage& page : r.pages)
        joined += page.printed;
    EXPECT_EQ(joined, job);
    EXPECT_EQ(r.pages.back().printed.substr(r.pages.back().printed.size() - 73),
              std::string(69, '=') + "\r\n\r\n");
}

TEST(RenderTest, AllPagesAndTheirLimits)
{
    Rendering all = RenderFile(Data("INSTRUCT.SHL"), Request(Role::Document, 0));
    ASSERT_EQ(all.pageCount, 5);
    ASSERT_EQ(all.pages.size(), 5u);  // each page looks the same turned back to
    Rendering third = RenderFile(Data("INSTRUCT.SHL"), Request(Role::Document, 3));
    EXPECT_TRUE(third.pages[0].cells == all.pages[2].cells);

    try {
        RenderFile(Data("INSTRUCT.SHL"), Request(Role::Document, 6));
        ADD_FAILURE() << "page 6 of 5 rendered";
    } catch (const RenderFailure& f) {
        EXPECT_NE(f.message.find("has 5 pages, no page 6"), std::string::npos) << f.message;
    }

    // ^XX on page 1: the shell goes back to the menu at once, so no page is
    // ever shown.
    TempDir dir;
    dir.Write("X.SHL", "One\r\n^XX\r\n^EP\r\nTwo\r\n^EP\r\n\x1a");
    RenderRequest request = Request(Role::Document, 0);
    request.background.clear();
    Rendering never = RenderFile("X.SHL", request);
    EXPECT_TRUE(never.neverShown);
    EXPECT_TRUE(never.pages.empty());
    ASSERT_EQ(never.notes.size(), 1u);
    EXPECT_NE(never.notes[0].find("never shown"), std::string::npos) << never.notes[0];
    request.page = 3;
    EXPECT_THROW(RenderFile("X.SHL", request), RenderFailure);

    // A first line that is empty: page 1 turned back to starts a row higher,
    // and --all renders it both ways.
    dir.Write("E.SHL", "\r\nOne\r\n^EP\r\n\r\nTwo\r\n^EP\r\n\x1a");
    request.page = 0;
    Rendering both = RenderFile("E.SHL", request);
    ASSERT_EQ(both.pages.size(), 3u);
    EXPECT_FALSE(both.pages[0].back);
    EXPECT_TRUE(both.pages[1].back);
    EXPECT_EQ(both.pages[1].number, 1);
    EXPECT_EQ(both.pages[0].readRow, 4);
    EXPECT_EQ(both.pages[1].readRow, 3);
    ASSERT_EQ(both.notes.size(), 1u);
    EXPECT_NE(both.notes[0].find("page 1 looks different when turned back to: its text starts on row 3, not row 4"),
              std::string::npos)
        << both.notes[0];

    dir.Write("BAD.SHL", "CMP1\x03");
    EXPECT_THROW(RenderFile("BAD.SHL", request), RenderFailure);
    EXPECT_THROW(RenderFile("NONE.SHL", request), RenderFailure);
}

// --keys runs the shell's own menu loop: the same screen as the shell after
// the same keys, menu keys and page keys alike.
TEST(RenderTest, KeysLeadThroughTheMenuLoop)
{
    const std::vector<std::vector<int>> runs = {
        {},
        {'2', ExtendedKey(SCAN_PGDN), ExtendedKey(SCAN_PGUP)},
        {'3', ExtendedKey(SCAN_PGDN), ExtendedKey(SCAN_PGDN), ExtendedKey(SCAN_UP), KB_ESC, '1'},
    };
    for (const std::vector<int>& keys : runs) {
        Cells shell = ShellRun(keys).screen;
        KeyScreen screen = ScreenAfterKeysInSet(DATA_DIR.string(), keys);
        EXPECT_TRUE(screen.cells == shell) << ScreenText(screen.cells);
        EXPECT_TRUE(screen.neverShown.empty());
    }
    std::vector<int> keys;
    std::string error;
    ASSERT_TRUE(ParseKeys("2 pgdn PGUP,esc x", keys, error)) << error;
    EXPECT_EQ(keys, (std::vector<int>{'2', ExtendedKey(SCAN_PGDN), ExtendedKey(SCAN_PGUP), KB_ESC, 'x'}));
    EXPECT_FALSE(ParseKeys("2 PAGEDOWN", keys, error));
    EXPECT_NE(error.find("PAGEDOWN"), std::string::npos);

    // ESC at the menu ends the shell: nothing to render.
    EXPECT_THROW(ScreenAfterKeysInSet(DATA_DIR.string(), {KB_ESC}), RenderFailure);
}

// A document without a page end is laid out and left at once: the screen
// after its menu key is the menu, and the document is named.
TEST(RenderTest, NeverShownDocumentLeavesTheMenu)
{
    TempDir dir;
    for (const char* name : {"BKGND.SHL", "MENU.SHL", "PRODUCTS.SHL", "QUICK.SHL", "ORDER.SHL"})
        fs::copy_file(DATA_DIR / name, dir.path() / name);
    dir.Write("INSTRUCT.SHL", "Lost text\r\n\x1a");
    Cells menu = ScreenAfterKeysInSet(dir.path().string(), {}).cells;
    KeyScreen screen = ScreenAfterKeysInSet(dir.path().string(), {'2'});
    EXPECT_TRUE(screen.cells == menu) << ScreenText(screen.cells);
    EXPECT_EQ(screen.neverShown, std::vector<std::string>{"INSTRUCT.SHL"});
    // Its own preview says so too.
    RenderRequest request;
    request.background = (DATA_DIR / "BKGND.SHL").string();
    EXPECT_TRUE(RenderFile("INSTRUCT.SHL", request).neverShown);
}

// --print writes what the print flow sends for either choice.
TEST(RenderTest, PrintPreviewIsThePrintedJob)
{
    for (int choice : {1, 2}) {
        std::string job = ShellRun({'4', '0' + choice, KB_ENTER}).printed;
        ASSERT_FALSE(job.empty());
        EXPECT_EQ(PrintedBytes(DATA_DIR.string(), choice), job) << choice;
    }
}

TEST(RenderTest, TextAndHtmlWriters)
{
    Cells cells(SCREEN_BYTES);
    for (size_t i = 0; i < cells.size(); i += 2) {
        cells[i] = ' ';
        cells[i + 1] = 0x07;
    }
    const uint8_t text[] = {'A', 0xC9, 0xCD, '<', ' ', ' '};
    for (size_t i = 0; i < sizeof text; i++) {
        cells[i * 2] = text[i];
        cells[i * 2 + 1] = 0x9E;  // blinking yellow on blue
    }
    std::string t = ScreenText(cells);
    EXPECT_EQ(t.substr(0, t.find('\n')), "A\u2554\u2550<");
    EXPECT_EQ(t.size(), std::string("A\u2554\u2550<").size() + 25);

    VgaFont font{};
    std::string html = ScreensHtml({cells}, {"page 1 of 1"}, "T<", font);
    EXPECT_NE(html.find("<title>T&lt;</title>"), std::string::npos);
    EXPECT_NE(html.find("<i class=\"f14 b1 k g60\">&lt;</i>"), std::string::npos);
    EXPECT_NE(html.find(".g60::before{-webkit-mask-position:-96px -48px;"), std::string::npos);
    EXPECT_NE(html.find("mask-image:url(data:image/png;base64,iVBORw0KGgo"), std::string::npos);
    EXPECT_NE(html.find(".f14{color:#ffff55}"), std::string::npos);
    EXPECT_NE(html.find(".b1{background:#0000aa}"), std::string::npos);
    EXPECT_NE(ScreenAnsi(cells).find("\x1b[0;93;44;5mA"), std::string::npos);

    EXPECT_EQ(PrintedText("a\xc4\r\n"), "a\u2500\n");
}

TEST(RenderTest, PngHoldsTheGlyphsInTheVgaPalette)
{
    VgaFont font{};
    // A made-up font: 'A' a box outline, everything else empty.
    for (int y = 0; y < 16; y++)
        font.glyphs['A'][y] = y == 0 || y == 15 ? 0xFF : 0x81;
    Cells cells(SCREEN_BYTES);
    for (size_t i = 0; i < cells.size(); i += 2) {
        cells[i] = ' ';
        cells[i + 1] = 0x1F;
    }
    cells[(SCREEN_COLS * 24 + 79) * 2] = 'A';  // the last cell
    cells[(SCREEN_COLS * 24 + 79) * 2 + 1] = 0x4E;
    TempDir dir;
    std::FILE* f = std::fopen("out.png", "wb");
    ASSERT_NE(f, nullptr);
    std::string error;
    ASSERT_TRUE(WritePng(f, ScreenPixels(cells, font), error)) << error;
    std::fclose(f);
    RgbImage image;
    ASSERT_TRUE(ReadPng("out.png", image, error)) << error;
    ASSERT_EQ(image.width, 640);
    ASSERT_EQ(image.height, 400);
    EXPECT_EQ(image.At(0, 0), 0x0000AAu);
    EXPECT_EQ(image.At(632, 384), 0xFFFF55u);  // ink: yellow
    EXPECT_EQ(image.At(635, 390), 0xAA0000u);  // inside the box: red
    EXPECT_EQ(image.At(639, 399), 0xFFFF55u);
    EXPECT_EQ(image.At(631, 399), 0x0000AAu);

    // The font file: PSF1 read through zlib, a clear error otherwise.
    dir.Write("font.psf", std::string("\x36\x04\x00\x10", 4) + std::string(256 * 16, '\x18'));
    VgaFont read;
    ASSERT_TRUE(LoadVgaFont("font.psf", read, error)) << error;
    EXPECT_EQ(read.glyphs[200][7], 0x18);
    dir.Write("short.psf", std::string("\x36\x04\x00\x10", 4) + std::string(100, '\0'));
    EXPECT_FALSE(LoadVgaFont("short.psf", read, error));
    EXPECT_FALSE(LoadVgaFont("missing.psf.gz", read, error));
    EXPECT_NE(error.find("console-data"), std::string::npos) << error;
}

}  // namespace
