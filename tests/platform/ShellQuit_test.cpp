// The fatal routine's clean-up hooks, and library failures ended as fatal
// errors where the program starts.
#include <gtest/gtest.h>

#include <new>
#include <regex>
#include <string>
#include <vector>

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

// A failure of the C++ library under the entry routine ends the program as a
// fatal error: hooks run, the screen is put away, one line on standard
// error, status 1.  The out-of-memory case throws what operator new throws:
// a real exhausted heap cannot be had under the address sanitizer.
TEST_F(QuitHookTest, LibraryFailuresEndAsFatalErrors)
{
    struct Case {
        const char* what;
        int (*entry)(int, char**);
        const char* stderrPattern;
    };
    const Case cases[] = {
        {"out of memory", [](int, char**) -> int { throw std::bad_alloc(); },
         "starvane-shell: out of memory\n"},
        {"array length", [](int, char**) -> int { throw std::bad_array_new_length(); },
         "starvane-shell: out of memory\n"},
        {"vector::reserve",
         [](int, char**) {
             std::vector<int> v;
             v.reserve(v.max_size() + 1);
             return 0;
         },
         "starvane-shell: internal error \\(.+\\)\n"},
        {"string::substr",
         [](int, char**) {
             std::string s("abc");
             volatile size_t at = 5;
             return static_cast<int>(s.substr(at).size());
         },
         "starvane-shell: internal error \\(.*5.*\\)\n"},
        // A clean-up hook that runs out of memory too: the others still run.
        {"in a hook",
         [](int, char**) -> int {
             AddQuitHook(HookB);
             AddQuitHook([] { throw std::bad_alloc(); });
             throw std::bad_alloc();
         },
         "starvane-shell: out of memory\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HeadlessReset();
        ClearQuitHooks();
        order.clear();
        int status = -1;
        ::testing::internal::CaptureStderr();
        try {
            status = RunCatchingFailures(c.entry, 0, nullptr);
        } catch (const HeadlessExit& e) {
            status = e.status + 100;
        }
        std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(status, 101);
        EXPECT_TRUE(std::regex_match(err, std::regex(c.stderrPattern))) << err;
        EXPECT_GE(HeadlessRestores(), 1);
        EXPECT_EQ(HeadlessStdout(), "");
        EXPECT_EQ(order, std::string(c.what) == "in a hook" ? "B" : "");
    }
}

TEST_F(QuitHookTest, TheEntryRoutinesStatusPassesThrough)
{
    EXPECT_EQ(RunCatchingFailures([](int argc, char**) { return argc + 2; }, 1, nullptr), 3);
    EXPECT_EQ(HeadlessRestores(), 0);
}

}  // namespace
