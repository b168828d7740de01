// The fatal routine's clean-up hooks.
#include <gtest/gtest.h>

#include <string>

#include "platform/ShellQuit.h"
#include "platform/headless/Headless.h"

namespace {

std::string order;
int restoresSeen;

void HookA() { order += 'A'; restoresSeen = HeadlessRestores(); }
void HookB() { order += 'B'; }
// A hook that fails fatally itself: the others still run, it does not run twice.
void FailingHook()
{
    order += 'F';
    ShellQuit("nested\n");
}

class QuitHookTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        HeadlessReset();
        ClearQuitHooks();
        order.clear();
        restoresSeen = -1;
    }
    void TearDown() override { ClearQuitHooks(); }

    int Quit()
    {
        try {
            ShellQuit("SHELL ERROR : test\n");
        } catch (const HeadlessExit& e) {
            return e.status;
        }
        return -1;
    }
};

TEST_F(QuitHookTest, RunLastAddedFirstBeforeTheTerminalIsRestoredAndOnlyOnce)
{
    AddQuitHook(HookA);
    AddQuitHook(HookB);
    EXPECT_EQ(Quit(), 1);
    EXPECT_EQ(order, "BA");
    EXPECT_EQ(restoresSeen, 0);
    EXPECT_EQ(HeadlessStdout(), "SHELL ERROR : test\n");
    EXPECT_EQ(Quit(), 1);
    EXPECT_EQ(order, "BA");
}

TEST_F(QuitHookTest, RemovedHookDoesNotRun)
{
    AddQuitHook(HookA);
    AddQuitHook(HookB);
    RemoveQuitHook(HookA);
    RemoveQuitHook(HookA);
    EXPECT_EQ(Quit(), 1);
    EXPECT_EQ(order, "B");
}

TEST_F(QuitHookTest, HookThatQuitsItselfStillLetsTheOthersRun)
{
    AddQuitHook(HookA);
    AddQuitHook(FailingHook);
    try {
        ShellQuit("outer\n");
    } catch (const HeadlessExit& e) {
        EXPECT_EQ(e.status, 1);
    }
    EXPECT_EQ(order, "FA");
}

TEST_F(QuitHookTest, ANoteFollowsTheMessageOnStandardError)
{
    struct Case {
        const char* note;
        const char* stderrText;
    };
    const Case cases[] = {
        {"why it failed", "why it failed\n"},
        {"", ""},
        {nullptr, ""},
    };
    for (const Case& c : cases) {
        HeadlessReset();
        AddQuitHook(HookB);
        order.clear();
        int status = -1;
        ::testing::internal::CaptureStderr();
        try {
            ShellQuitWithNote(c.note, "SHELL ERROR : %s\n", "test");
        } catch (const HeadlessExit& e) {
            status = e.status;
        }
        std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(status, 1);
        EXPECT_EQ(order, "B");
        EXPECT_EQ(HeadlessStdout(), "SHELL ERROR : test\n");
        EXPECT_EQ(err, c.stderrText);
    }
}

}  // namespace
