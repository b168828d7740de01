// Where the data set is: STARVANE_DATA_DIR, and the hint after a file could
// not be loaded.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/DataDir.h"
#include "platform/headless/Headless.h"
#include "shell/Shell.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// Each name the shell loads. The last test writes each one alone, and the menu files are written
// here as small stubs.
const char* const dataFiles[] = {"BKGND.SHL", "MENU.SHL", "PRODUCTS.SHL", "INSTRUCT.SHL", "QUICK.SHL", "ORDER.SHL"};

// Writes a minimal data set into dir so that the shell can load it and reach the menu. The set is
// a background image, one short text per other data file, and an executable TOLVERN.EXE.
void WriteDataSet(const TempDir& dir)
{
    std::string image = "BKGND\x1a";
    // The NUL is appended on its own because a std::string built from a char pointer stops at the
    // first NUL. This makes a 7-byte header, followed by 80 × 25 cells of two bytes each, 4000
    // bytes.
    image += '\0';
    image += std::string(80 * 25 * 2, '\x07');
    dir.Write("BKGND.SHL", image);
    for (const char* name : dataFiles) {
        if (std::string(name) != "BKGND.SHL")
            dir.Write(name, std::string(name) + "\r\n^EP\r\n\x1a");
    }
    dir.Write("TOLVERN.EXE", "#!/bin/sh\nexit 0\n");
    // Without execute permission, the hand-off test's game file could not be started.
    fs::permissions(dir.path() / "TOLVERN.EXE", fs::perms::owner_all);
}

struct ShellRun {
    int status = -1;  // -1: the shell was still running (waiting for a key)
    std::string stderrText;
};

// Runs ShellMain with stderr captured. An exit through HeadlessExit gives its status. Running out
// of typed keys leaves the status at -1.
ShellRun RunShell()
{
    char name[] = "starvane-shell";
    char* argv[] = {name, nullptr};
    ShellRun run;
    ::testing::internal::CaptureStderr();
    try {
        run.status = ShellMain(1, argv);
    } catch (const HeadlessExit& e) {
        run.status = e.status;
    } catch (const KeysExhausted&) {
    }
    run.stderrText = ::testing::internal::GetCapturedStderr();
    return run;
}

// The exact stderr text expected when no data file is found. It names the installed sample
// directory.
std::string Hint()
{
    return "starvane-shell: none of the data files is in this directory; set STARVANE_DATA_DIR to a "
           "data set's directory, such as the installed sample set " +
           InstalledSampleDirectory() + "\n";
}

class DataDirTest : public ::testing::Test {
protected:
    void SetUp() override { HeadlessReset(); }
    TempDir here;  // where the shell is started
};

TEST_F(DataDirTest, TheShellLoadsAndStartsTheGameInTheDirectoryNamed)
{
    TempDir data;
    WriteDataSet(data);
    // The shell starts in a directory other than the data set, so loading can only succeed through
    // STARVANE_DATA_DIR.
    fs::current_path(here.path());
    ScopedEnv env("STARVANE_DATA_DIR", data.path().c_str());
    // The key "5" makes the shell hand off to the game. A return from ShellMain means no hand-off
    // happened.
    HeadlessType("5");
    char name[] = "starvane-shell";
    char* argv[] = {name, nullptr};
    try {
        ShellMain(1, argv);
        ADD_FAILURE() << "no hand-off";
    } catch (const HeadlessHandOff& h) {
        // Paths are compared after canonical(), so symlinked temporary paths still match.
        EXPECT_EQ(h.path, fs::canonical(data.path() / "TOLVERN.EXE").string());
        EXPECT_EQ(fs::canonical(fs::current_path()), fs::canonical(data.path()));
    }
}

TEST_F(DataDirTest, AnEmptyValueMeansTheCurrentDirectory)
{
    WriteDataSet(here);
    ScopedEnv env("STARVANE_DATA_DIR", "");
    ShellRun run = RunShell();
    // No key is typed, so the shell stops on KeysExhausted at the menu.
    EXPECT_EQ(run.status, -1);  // loaded, waiting at the menu
    EXPECT_EQ(fs::canonical(fs::current_path()), fs::canonical(here.path()));
}

TEST_F(DataDirTest, ADirectoryThatCannotBeEnteredIsFatalBeforeTheDisplayStarts)
{
    here.Write("plain-file", "x");
    struct Case {
        std::string dir;
        const char* reason;
    };
    const Case cases[] = {
        {(here.path() / "missing").string(), "No such file or directory"},
        {(here.path() / "plain-file").string(), "Not a directory"},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh headless state, so the stdout of the earlier case does not
        // carry over.
        HeadlessReset();
        ScopedEnv env("STARVANE_DATA_DIR", c.dir.c_str());
        ShellRun run = RunShell();
        EXPECT_EQ(run.status, 1) << c.dir;
        EXPECT_EQ(HeadlessStdout(),
                  "SHELL ERROR : Can't enter the data directory " + c.dir + " (STARVANE_DATA_DIR): " + c.reason + ".\n");
        // The error goes to stdout only, with no hint. The display must not have started, and the
        // directory is left as it was.
        EXPECT_EQ(run.stderrText, "");
        EXPECT_FALSE(HeadlessDisplayStarted());
        EXPECT_EQ(fs::canonical(fs::current_path()), fs::canonical(here.path()));
    }
}

TEST_F(DataDirTest, AHintFollowsWhenTheDirectoryHoldsNoDataFile)
{
    TempDir empty;
    fs::current_path(here.path());
    // A null value leaves the variable unset. Both the unset variable and an empty directory must
    // give the same load error and hint.
    for (const char* value : {static_cast<const char*>(nullptr), empty.path().c_str()}) {
        HeadlessReset();
        ScopedEnv env("STARVANE_DATA_DIR", value);
        ShellRun run = RunShell();
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(HeadlessStdout(), "SHELL ERROR : Can't load file BKGND.SHL.\n");
        EXPECT_EQ(run.stderrText, Hint());
        // The shell may have entered the empty directory, so the next case starts again from here.
        fs::current_path(here.path());
    }
}

TEST_F(DataDirTest, NoHintWhenAnyDataFileIsThere)
{
    ScopedEnv env("STARVANE_DATA_DIR", nullptr);
    for (const char* name : dataFiles) {
        HeadlessReset();
        TempDir dir;
        // Only this file, in another letter case: loading stops at the first
        // missing one.
        std::string lower = name;
        for (char& ch : lower)
            ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        dir.Write(lower, "x");
        ShellRun run = RunShell();
        EXPECT_EQ(run.status, 1) << name;
        // rfind with position 0 checks only that stdout begins with this prefix.
        EXPECT_EQ(HeadlessStdout().rfind("SHELL ERROR : Can't load file ", 0), 0u) << HeadlessStdout();
        EXPECT_EQ(run.stderrText, "") << name;
    }
}

}  // namespace
