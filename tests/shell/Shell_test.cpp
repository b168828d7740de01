/*
 * Tests the shell's start-up, loading, menu and hand-off paths on the headless platform, with data
 * files written into a temporary directory that is also the current directory. The headless layer
 * records standard output and the screen, and turns the shell's endings into exceptions:
 * HeadlessExit carries an exit status, HeadlessHandOff carries the program path and argv the shell
 * would run, and KeysExhausted is thrown when a scripted key list runs dry. Each fixture calls
 * HeadlessReset in SetUp. Tests that need a fresh state inside a loop call it again before each
 * case, so recorded output and screen state start empty.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/headless/Headless.h"
#include "shell/Shell.h"
#include "platform/ShellQuit.h"
#include "tests/support/Screen.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// A background of '.' in yellow on blue, so untouched cells show.
std::string Background()
{
    // The six-byte header plus one NUL precede the cells; each cell is a character byte then an
    // attribute byte.
    std::string image = "BKGND\x1a";
    image += '\0';
    for (int i = 0; i < SCREEN_COLS * SCREEN_ROWS; i++)
        image += ".\x1e";
    return image;
}

// A complete, small document set; every text ends with one byte the
// shell drops.
void WriteDataSet(const TempDir& dir)
{
    dir.Write("BKGND.SHL", Background());
    // Result 1 of this menu selects QUICK.SHL; the trailing Ctrl-Z is the byte the shell drops.
    dir.Write("MENU.SHL", "^CEMain menu\r\n1 Quick\r\n^EP\r\n\x1a");
    dir.Write("QUICK.SHL", "Quick start\r\n^EP\r\n\x1a");
    // Three pages, so a page turn is needed to reach "Controls page".
    dir.Write("INSTRUCT.SHL", "Story page\r\n^EP\r\nControls page\r\n^EP\r\nTips page\r\n^EP\r\n\x1a");
    dir.Write("PRODUCTS.SHL", "Products one\r\n^EP\r\nProducts two\r\n^EP\r\n\x1a");
    dir.Write("ORDER.SHL", "Order form\r\n^EP\r\n\x1a");
}

void WriteProgram(const TempDir& dir, const std::string& name)
{
    // A shell script that exits at once, so a native hand-off target exists and can be executed.
    dir.Write(name, "#!/bin/sh\nexit 0\n");
    // Sets the file's permission bits to owner read, write and execute only, so the file counts as
    // executable.
    fs::permissions(dir.path() / name, fs::perms::owner_all);
}

// Runs ShellMain with the arguments; answers its status whichever way it ended.
int RunShell(std::vector<std::string> args)
{
    // argv[0] is the program name, so the shell sees the test's arguments from argv[1] on.
    args.insert(args.begin(), "start");
    std::vector<char*> argv;
    // args is taken by value, so these buffers stay alive through ShellMain; data() gives a
    // writable char* as argv needs.
    for (std::string& arg : args)
        argv.push_back(arg.data());
    // The C convention of a null argv[argc].
    argv.push_back(nullptr);
    try {
        return ShellMain(static_cast<int>(args.size()), argv.data());
    } catch (const HeadlessExit& e) {
        // Fatal errors and information switches both end by throwing HeadlessExit on the headless
        // platform, so its status stands in for the process exit code.
        return e.status;
    }
}

bool ScreenIsBlank(uint8_t attr)
{
    // Coordinates are 1-based, so both loops run up to and including the screen size.
    const ConsoleState& s = ConsoleSnapshot();
    for (int row = 1; row <= SCREEN_ROWS; row++)
        for (int col = 1; col <= SCREEN_COLS; col++)
            if (CellChar(s, col, row) != ' ' || CellAttr(s, col, row) != attr)
                return false;
    return true;
}

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override { HeadlessReset(); }
    TempDir dir;
};

TEST(SwitchMatchesTest, WholeWordWithAsciiLettersFolded)
{
    struct Case {
        const char* arg;
        bool ver, help;
    };
    const Case cases[] = {
        {"/VER", true, false},  {"/ver", true, false},      {"/Ver", true, false},
        {"/?", false, true},    {"/VERSION", false, false}, {"/V", false, false},
        {"-?", false, false},   {"", false, false},         {"/VE", false, false},
        {"\\VER", false, false}, {"/V\xc9R", false, false},
    };
    for (const Case& c : cases) {
        // Only an exact whole switch matches: "/VE" and "/VERSION" fail, as do a backslash or a
        // dash in place of the slash, and a byte above 127 is not case-folded.
        EXPECT_EQ(SwitchMatches(c.arg, "/VER"), c.ver) << c.arg;
        EXPECT_EQ(SwitchMatches(c.arg, "/?"), c.help) << c.arg;
    }
}

const char bannerText[] =
    "Starvane Text Shell Program\n"
    "Copyright (c) Quillmor Publishing\n"
    "Menu, manual and order form for Tolvern\n"
    "\n";

TEST_F(ShellTest, InformationSwitchesPrintAndEndWithoutTheDisplay)
{
    struct Case {
        std::vector<std::string> args;
        std::string out;
    };
    // The version line follows the banner with nothing between.
    const std::string version = std::string(bannerText) + "Version 1.03 [QA 0]\n";
    const std::string help = std::string(bannerText) +
                             "/VER - for version number\n"
                             "/?   - this help\n"
                             "START arg1..argn - passes parameters to game\n";
    const Case cases[] = {
        {{"/VER"}, version},
        {{"/ver", "more", "args"}, version},
        {{"/?"}, help},
    };
    for (const Case& c : cases) {
        HeadlessReset();
        EXPECT_EQ(RunShell(c.args), 0);
        EXPECT_EQ(HeadlessStdout(), c.out);
        // Information switches print and return before the display is set up.
        EXPECT_FALSE(HeadlessDisplayStarted());
    }
}

TEST_F(ShellTest, OtherFirstArgumentsStartNormally)
{
    for (std::vector<std::string> args :
         std::vector<std::vector<std::string>>{{}, {"/VERSION"}, {"/V"}, {"-?"}, {"x", "/VER"}}) {
        HeadlessReset();
        EXPECT_EQ(RunShell(args), 1);  // the empty directory has no files to load
        EXPECT_TRUE(HeadlessDisplayStarted());
        // The display is already started when loading fails, so the error is printed after the
        // screen was taken over.
        EXPECT_EQ(HeadlessStdout(), "SHELL ERROR : Can't load file BKGND.SHL.\n");
    }
}

TEST_F(ShellTest, FatalErrorLeavesABlankGreyOnBlackScreenAndTheNormalCursor)
{
    EXPECT_EQ(RunShell({}), 1);
    // After the fatal error the screen is cleared to attribute 0x07 with the cursor homed at
    // column 1, row 1.
    EXPECT_TRUE(ScreenIsBlank(0x07));
    EXPECT_EQ(ConsoleSnapshot().cursorShape, CURSOR_NORMAL);
    EXPECT_EQ(CursorCol(), 1);
    EXPECT_EQ(CursorRow(), 1);
    // At least one restore of the console must have been recorded, whichever path restored it.
    EXPECT_GE(HeadlessRestores(), 1);
}

TEST_F(ShellTest, ShellQuitWithoutAMessagePrintsNothing)
{
    for (bool null : {true, false}) {
        HeadlessReset();
        // A non-default attribute and a hidden cursor make it visible that ShellQuit restores
        // both.
        SetAttribute(0x4E);
        SetCursorShape(CURSOR_NONE);
        try {
            if (null)
                ShellQuit(nullptr);
            else
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-zero-length"
                ShellQuit("");  // an empty message is allowed
#pragma GCC diagnostic pop
        } catch (const HeadlessExit& e) {
            EXPECT_EQ(e.status, 1);
        }
        EXPECT_EQ(HeadlessStdout(), "");
        EXPECT_TRUE(ScreenIsBlank(0x07));
        EXPECT_EQ(ConsoleSnapshot().cursorShape, CURSOR_NORMAL);
    }
}

TEST_F(ShellTest, SplashIsBrightWhiteWithTheCursorHidden)
{
    // A background of nothing but its header leaves the splash under an
    // empty menu, which waits for a key at once.
    WriteDataSet(dir);
    // Eight bytes in all: header, NUL and one stray byte, too short to paint any cell.
    dir.Write("BKGND.SHL", std::string("BKGND\x1a", 6) + '\0' + 'x');
    dir.Write("MENU.SHL", "^EP\x1a");
    // The empty menu reads a key straight away, and the empty script throws, leaving the splash on
    // screen to inspect.
    EXPECT_THROW(RunShell({}), KeysExhausted);
    const ConsoleState& s = ConsoleSnapshot();
    // Three centred lines on rows 10, 12 and 14; the single "A" sits at column 40.
    EXPECT_EQ(RowText(10, 40, 40), "A");
    EXPECT_EQ(RowText(12, 31, 49), "QUILLMOR PUBLISHING");
    EXPECT_EQ(RowText(14, 35, 44), "production");
    EXPECT_EQ(CellAttr(s, 40, 10), 0x0F);
    EXPECT_EQ(CellAttr(s, 49, 12), 0x0F);
    EXPECT_EQ(s.cursorShape, CURSOR_NONE);
}

TEST_F(ShellTest, LoadingStopsAtTheFirstFileThatFails)
{
    WriteDataSet(dir);
    // QUICK.SHL is loaded before ORDER.SHL, so the missing QUICK.SHL must end loading before the
    // damaged ORDER.SHL is reached.
    fs::remove(dir.path() / "QUICK.SHL");
    // Loading ORDER.SHL would end with a different message.
    dir.Write("ORDER.SHL", std::string("COMP\x10\0\0\0xxxx", 12));
    EXPECT_EQ(RunShell({}), 1);
    EXPECT_EQ(HeadlessStdout(), "SHELL ERROR : Can't load file QUICK.SHL.\n");
}

TEST_F(ShellTest, DataFileNamesMatchWithoutRegardToCase)
{
    WriteDataSet(dir);
    fs::rename(dir.path() / "QUICK.SHL", dir.path() / "quick.shl");
    fs::rename(dir.path() / "MENU.SHL", dir.path() / "Menu.Shl");
    // Reaching the menu's key wait proves every file, renamed in mixed case, was found.
    EXPECT_THROW(RunShell({}), KeysExhausted);  // loaded, waiting at the menu
}

TEST_F(ShellTest, ShowingATextDropsItsLastByteAndRewritesLineEnds)
{
    DocumentSet set{};
    char text[] = "one\r\n^EP\r\nZ";
    // The size excludes the array's own terminator, so the span is the 11 bytes of the file text.
    set.files[FILE_QUICK] = {reinterpret_cast<uint8_t*>(text), sizeof text - 1};
    PrepareText(set, FILE_QUICK);
    // Each CR becomes a blank and the final byte 'Z' becomes a NUL, so the text is edited in place
    // and is terminated within its own length.
    EXPECT_EQ(std::string(text, sizeof text - 1), std::string("one \n^EP \n\0", 11));
    // The first page and the document both begin at the start of the buffer.
    EXPECT_EQ(set.docInfo.pages[0], text);
    EXPECT_EQ(set.docInfo.document, text);
    EXPECT_EQ(set.docInfo.numPages, 1);
    // Converting an already converted buffer must change nothing, since a document may be shown
    // many times.
    PrepareText(set, FILE_QUICK);  // a second showing changes nothing
    EXPECT_EQ(std::string(text, sizeof text - 1), std::string("one \n^EP \n\0", 11));
}

class MenuTest : public ShellTest {
protected:
    void SetUp() override
    {
        // Resets the headless state before the set is loaded, so load side effects are not wiped.
        ShellTest::SetUp();
        WriteDataSet(dir);
        LoadDocumentSet(set);
        SetUpRecords(set);
    }

    // Runs menu passes until the key script runs dry.
    void RunUntilKeysRunOut()
    {
        // MenuPass is called endlessly; the only way out is KeysExhausted, thrown when the
        // scripted keys are used up.
        EXPECT_THROW(
            for (;;) MenuPass(set, {}), KeysExhausted);
    }

    std::vector<uint8_t> Cells() const
    {
        const ConsoleState& s = ConsoleSnapshot();
        // The raw cell bytes, characters and attributes, for comparing whole screens.
        return {s.cells, s.cells + SCREEN_BYTES};
    }

    DocumentSet set{};
};

TEST_F(MenuTest, RecordsUseTheWindowAndColoursOfTheShell)
{
    // The document presenter and the dialog presenter must share one window, from column 5 to 75
    // and row 3 to 22, and share its colours.
    for (const PresenterInfo* info : {&set.docInfo, &dialogInfo}) {
        EXPECT_EQ(info->winLeft, 5);
        EXPECT_EQ(info->winTop, 3);
        EXPECT_EQ(info->winRight, 75);
        EXPECT_EQ(info->winBottom, 22);
        EXPECT_EQ(info->bgColor, 7);
        EXPECT_EQ(info->fgColor, 0);
    }
}

TEST_F(MenuTest, ADocumentShownTwiceGivesTheSamePages)
{
    // '2' opens INSTRUCT.SHL and the extended key moves to its second page, whose first line lands
    // on row 3, the window's top.
    HeadlessPushKeys({'2', ExtendedKey(81)});
    RunUntilKeysRunOut();
    std::vector<uint8_t> first = Cells();
    EXPECT_NE(RowText(3).find("Controls page"), std::string::npos);
    HeadlessPushKeys({'2', ExtendedKey(81)});  // a fresh menu pass
    RunUntilKeysRunOut();
    // The second showing re-runs PrepareText on the text already converted, and must produce a
    // byte-identical screen.
    EXPECT_EQ(Cells(), first);
}

TEST_F(MenuTest, LeavingADocumentRedrawsTheMenuOverAFreshBackground)
{
    // '3' opens PRODUCTS.SHL, the extended key turns its page, and 27 (Escape) returns to the
    // menu.
    HeadlessPushKeys({'3', ExtendedKey(81), 27});
    RunUntilKeysRunOut();
    EXPECT_NE(RowText(3).find("Main menu"), std::string::npos);
    EXPECT_EQ(RowText(4).find("Products"), std::string::npos);
    // Row 10 lies below the menu's lines, so only a full background redraw restores its 80 dots.
    EXPECT_EQ(RowText(10), std::string(80, '.'));
}

TEST_F(MenuTest, ResultsOutsideTheTableDoNothing)
{
    // 7 is one past 6, the end-screen choice; none of these values may touch the console, so its
    // generation counter stays 0.
    for (int result : {0, 7, 99, -1}) {
        HeadlessReset();
        MenuAction(set, result, {"a"});
        EXPECT_EQ(ConsoleSnapshot().generation, 0u) << result;
    }
}

TEST_F(MenuTest, AMenuThatNeverWaitsIsFatal)
{
    // Without ^EP the menu never reaches a page end at which it waits for a key.
    dir.Write("MENU.SHL", "Menu without a page end^XX\x1a");
    // Reloads so the rewritten MENU.SHL replaces the copy loaded in SetUp.
    LoadDocumentSet(set);
    try {
        MenuPass(set, {});
        FAIL() << "menu pass returned";
    } catch (const HeadlessExit& e) {
        EXPECT_EQ(e.status, 1);
    }
    // The fatal message must name the menu file.
    EXPECT_NE(HeadlessStdout().find("MENU.SHL"), std::string::npos);
}

class HandOffTest : public ShellTest {
protected:
    HeadlessHandOff Choose(int choice, const std::vector<std::string>& args)
    {
        // An empty set is enough, since the hand-off choices take no document data.
        DocumentSet set{};
        try {
            MenuAction(set, choice, args);
        } catch (const HeadlessHandOff& h) {
            return h;
        }
        ADD_FAILURE() << "no hand-off";
        // Reached only if MenuAction returned normally; the default hand-off fails the caller's
        // comparisons as well.
        return {};
    }

    // Runs a choice that must end fatally and answers what was printed.
    std::string Fatal(int choice)
    {
        DocumentSet set{};
        try {
            MenuAction(set, choice, {});
        } catch (const HeadlessExit& e) {
            EXPECT_EQ(e.status, 1);
            return HeadlessStdout();
        }
        ADD_FAILURE() << "no fatal error";
        return {};
    }
};

TEST_F(HandOffTest, TheGameGetsEveryShellArgumentWholeThenItsSwitches)
{
    WriteProgram(dir, "TOLVERN.EXE");
    // The hand-off path is the canonical absolute path of the program in the current directory.
    const std::string path = fs::canonical(dir.path() / "TOLVERN.EXE").string();
    const std::string longArg(100, 'x');
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"a", "b"},
        {"x", "/VER"},
        {"", "after-empty"},
        {"a b"},
        {longArg, longArg, "tail"},  // far more than 126 characters in all
    };
    for (const std::vector<std::string>& args : cases) {
        HeadlessHandOff h = Choose(5, args);
        std::vector<std::string> want = {path};
        want.insert(want.end(), args.begin(), args.end());
        // The three game switches always follow the shell's own arguments, which are passed
        // unsplit, empty ones included.
        want.insert(want.end(), {"/DETOUR", "/NOJOYS", "/NODR"});
        EXPECT_EQ(h.path, path);
        EXPECT_EQ(h.argv, want);
    }
}

TEST_F(HandOffTest, TheEndScreenGetsExactlyItsTwoFiles)
{
    WriteProgram(dir, "LOADSCN.EXE");
    // The end screen ignores the shell's arguments and gets only its two file names.
    HeadlessHandOff h = Choose(6, {"a", "b", "/VER"});
    const std::string path = fs::canonical(dir.path() / "LOADSCN.EXE").string();
    EXPECT_EQ(h.argv, (std::vector<std::string>{path, "LAST.SHL", "ENDSCN.SCN"}));
}

TEST_F(HandOffTest, ProgramNamesMatchWithoutRegardToCase)
{
    WriteProgram(dir, "tolvern.exe");
    HeadlessHandOff h = Choose(5, {});
    // The file keeps its own lower-case name, found by a case-blind match.
    EXPECT_EQ(fs::path(h.path).filename(), "tolvern.exe");
    EXPECT_TRUE(fs::path(h.path).is_absolute());
}

TEST_F(HandOffTest, AProgramThatCannotBeStartedIsFatal)
{
    // Missing altogether.
    EXPECT_EQ(Fatal(5), "SHELL ERROR : Couldn't find executable TOLVERN.EXE.\n");
    HeadlessReset();
    EXPECT_EQ(Fatal(6), "SHELL ERROR : Couldn't find executable LOADSCN.EXE.\n");

    // Only on PATH: the current directory alone is searched.
    TempDir other;
    // Constructing another TempDir makes it the current directory, so the next line moves back to
    // dir.
    WriteProgram(other, "TOLVERN.EXE");
    fs::current_path(dir.path());
    const char* oldPath = std::getenv("PATH");
    std::string saved = oldPath ? oldPath : "";
    setenv("PATH", other.path().c_str(), 1);
    HeadlessReset();
    EXPECT_EQ(Fatal(5), "SHELL ERROR : Couldn't find executable TOLVERN.EXE.\n");
    setenv("PATH", saved.c_str(), 1);

    // Present but not executable, or a directory.
    dir.Write("TOLVERN.EXE", "#!/bin/sh\n");
    // Readable and writable but not executable, so a native start is refused.
    fs::permissions(dir.path() / "TOLVERN.EXE", fs::perms::owner_read | fs::perms::owner_write);
    HeadlessReset();
    EXPECT_EQ(Fatal(5), "SHELL ERROR : Couldn't find executable TOLVERN.EXE.\n");
    // A directory with the program's name must also be refused.
    fs::create_directory(dir.path() / "LOADSCN.EXE");
    HeadlessReset();
    EXPECT_EQ(Fatal(6), "SHELL ERROR : Couldn't find executable LOADSCN.EXE.\n");
}

// A DOS program of the smallest kind: an "MZ" header and nothing after it.
void WriteDosProgram(const TempDir& dir, const std::string& name, fs::perms perms)
{
    // 32 bytes in all: the ten header bytes starting with "MZ", padded with zeros.
    dir.Write(name, std::string("MZ\x1c\0\1\0\0\0\2\0", 10) + std::string(22, '\0'));
    fs::permissions(dir.path() / name, perms);
}

TEST_F(HandOffTest, ADosProgramRunsInTheEmulatorWithItsCommandTail)
{
    TempDir bin;
    WriteProgram(bin, "emu");
    const std::string emu = (bin.path() / "emu").string();
    // bin's TempDir became the current directory; the DOS mount path must be dir.
    fs::current_path(dir.path());
    const std::string cwd = fs::current_path().string();
    // Files copied from DOS media often lack execute permission.
    WriteDosProgram(dir, "TOLVERN.EXE", fs::perms::owner_read | fs::perms::owner_write);
    // Lower-case on disk, yet the emulator command below names it "LOADSCN.EXE".
    WriteDosProgram(dir, "loadscn.exe", fs::perms::owner_all);
    // A full path to the emulator is used as given.
    ScopedEnv setting("STARVANE_DOS_EMULATOR", emu.c_str());

    HeadlessHandOff h = Choose(5, {"-c", "/VER"});
    EXPECT_EQ(h.path, emu);
    // The game's own "-c" argument stays inside the one command string, so the emulator does not
    // take it as its own option.
    EXPECT_EQ(h.argv, (std::vector<std::string>{emu, "-c", "mount c \"" + cwd + "\"", "-c", "c:", "-c",
                                                "TOLVERN.EXE -c /VER /DETOUR /NOJOYS /NODR", "-c", "exit"}));
    h = Choose(6, {"a b"});
    EXPECT_EQ(h.argv, (std::vector<std::string>{emu, "-c", "mount c \"" + cwd + "\"", "-c", "c:", "-c",
                                                "LOADSCN.EXE LAST.SHL ENDSCN.SCN", "-c", "exit"}));

    // Found on PATH when the setting is a name, and unset: dosbox.
    ScopedEnv path("PATH", ("/nonexistent:" + bin.path().string()).c_str());
    setenv("STARVANE_DOS_EMULATOR", "emu", 1);
    EXPECT_EQ(Choose(5, {}).path, emu);
    unsetenv("STARVANE_DOS_EMULATOR");
    WriteProgram(bin, "dosbox");
    // With the setting unset, dosbox is looked up on PATH.
    EXPECT_EQ(Choose(5, {}).path, (bin.path() / "dosbox").string());
}

TEST_F(HandOffTest, ADosProgramThatCannotBeHandedOverSaysWhyOnStandardError)
{
    TempDir bin;
    WriteProgram(bin, "dosbox");
    fs::current_path(dir.path());
    WriteDosProgram(dir, "TOLVERN.EXE", fs::perms::owner_all);
    const std::string path = fs::canonical(dir.path() / "TOLVERN.EXE").string();
    // PATH holds only bin, so dosbox is found there and the failures come from the arguments or
    // the setting.
    ScopedEnv searchPath("PATH", bin.path().c_str());
    // A null value removes the variable for the scope.
    ScopedEnv setting("STARVANE_DOS_EMULATOR", nullptr);
    const std::string dos = "starvane-shell: TOLVERN.EXE is a DOS program: ";
    struct Case {
        std::vector<std::string> args;
        const char* emulator;  // null: unset
        std::string note;
    };
    const Case cases[] = {
        {{"a b"}, nullptr, dos + "argument 1 (\"a b\") holds a blank, which DOS would read as two arguments"},
        {{"x", "y|z"}, nullptr, dos + "argument 2 (\"y|z\") holds |, which the emulator's command shell would act on"},
        {{std::string(109, 'x')}, nullptr,
         dos + "argument 4 (\"/NODR\") does not fit: the command line would be 132 characters long, and DOS "
               "takes at most 126"},
        {{}, "", dos + "STARVANE_DOS_EMULATOR is empty, so no emulator is started"},
        {{}, "missing-emulator", dos + "STARVANE_DOS_EMULATOR names \"missing-emulator\", which is not on PATH"},
    };
    for (const Case& c : cases) {
        if (c.emulator)
            setenv("STARVANE_DOS_EMULATOR", c.emulator, 1);
        else
            unsetenv("STARVANE_DOS_EMULATOR");
        HeadlessReset();
        DocumentSet set{};
        ::testing::internal::CaptureStderr();
        try {
            MenuAction(set, 5, c.args);
            ADD_FAILURE() << "no fatal error";
        } catch (const HeadlessExit& e) {
            EXPECT_EQ(e.status, 1);
        } catch (const HeadlessHandOff& h) {
            ADD_FAILURE() << "handed over to " << h.path;
        }
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.note + "\n");
        // Whatever the cause, standard output carries the same generic fatal message, and the
        // reason goes only to standard error.
        EXPECT_EQ(HeadlessStdout(), "SHELL ERROR : Couldn't find executable TOLVERN.EXE.\n");
    }

    // No emulator on PATH.
    unsetenv("STARVANE_DOS_EMULATOR");
    // With the setting unset and dosbox gone, no emulator can be found.
    fs::remove(bin.path() / "dosbox");
    HeadlessReset();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(Fatal(5), "SHELL ERROR : Couldn't find executable TOLVERN.EXE.\n");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              dos + "install dosbox or set STARVANE_DOS_EMULATOR\n");

    // A Windows program behind its "MZ" header.
    std::string pe = "MZ" + std::string(0x3a, '\0') + std::string("\x40\0\0\0PE\0\0", 8);
    dir.Write("TOLVERN.EXE", pe);
    WriteProgram(bin, "dosbox");
    HeadlessReset();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(Fatal(5), "SHELL ERROR : Couldn't find executable TOLVERN.EXE.\n");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "starvane-shell: cannot start " + path + ": a Windows program (\"PE\" format), not a DOS program\n");
}

}  // namespace
