// The one reset leaves nothing of a run behind: every piece of run state
// is changed, reset, and found at its start value.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/Console.h"
#include "platform/ConsoleModel.h"
#include "platform/DosFile.h"
#include "platform/FarMemory.h"
#include "platform/ShellQuit.h"
#include "platform/headless/Headless.h"
#include "platform/headless/HeadlessPrinter.h"
#include "present/Presenter.h"
#include "print/PrintMenu.h"
#include "shell/RunState.h"

namespace {

// Counts calls of the quit hook added in the test. It must still be 0 after the reset.
int hookRuns;

// An observer that ignores every call. It only gives layoutObserver a non-null value to reset.
struct NullObserver : LayoutObserver {
    void Code(const char*) override {}
    void Run(const char*, size_t, int, int) override {}
};

TEST(RunStateTest, ResetReturnsEveryPieceToItsStart)
{
    // Static storage keeps these pointers valid after the test body stores them in global state.
    static NullObserver observer;
    static const uint8_t image[7] = {};
    static char text[] = "dialogue";

    ResetRunState();
    // The console state right after a reset is the reference that the second reset must reproduce
    // byte for byte.
    const ConsoleState fresh = ConsoleSnapshot();

    MoveCursor(10, 10);
    ConsolePrint("dirty");
    tpRecursing = 1;
    layoutObserver = &observer;
    backgroundImage = image;
    backgroundLength = sizeof image;
    dialogInfo.pages[0] = text;
    dialogInfo.winLeft = 9;
    FarSetBudget(0);
    hookRuns = 0;
    AddQuitHook([] { hookRuns++; });
    DosSetLastError(2);
    HeadlessType("keys");
    StdoutWrite("out", 3);
    BackendBeep();
    HeadlessSetPrinterStatus(0x08);
    PrinterOpen("job");

    ResetRunState();

    EXPECT_EQ(std::memcmp(&ConsoleSnapshot(), &fresh, sizeof fresh), 0);
    EXPECT_EQ(tpRecursing, 0);
    EXPECT_EQ(layoutObserver, nullptr);
    EXPECT_EQ(backgroundImage, nullptr);
    EXPECT_EQ(backgroundLength, 0u);
    EXPECT_EQ(dialogInfo.pages[0], nullptr);
    EXPECT_EQ(dialogInfo.winLeft, 0);
    EXPECT_GT(FarCoreLeft(), 0u);
    EXPECT_EQ(DosLastError(), 0);
    EXPECT_EQ(HeadlessKeysLeft(), 0u);
    EXPECT_EQ(HeadlessStdout(), "");
    EXPECT_EQ(HeadlessBeeps(), 0);
    EXPECT_EQ(PrinterStatus(), 0x90);
    EXPECT_TRUE(HeadlessPrinterJobs().empty());
    EXPECT_FALSE(HeadlessPrinterJobOpen());
    // In the headless build ShellQuit throws HeadlessExit. It would run any quit hook still
    // registered, so hookRuns staying 0 shows the reset removed the hook.
    try {
        ShellQuit("end\n");
    } catch (const HeadlessExit&) {
    }
    EXPECT_EQ(hookRuns, 0);
}

}  // namespace
