// The shell's own pieces of the C++ runtime: an allocation that cannot be
// met, or a container asked for more than it can hold, ends the program as a
// fatal error (status 1, one line on standard error), never as an abort.
// Each case runs in a child process of its own, as the shell would.
#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <new>
#include <string>
#include <vector>

#include "platform/ShellQuit.h"
#include "platform/headless/Headless.h"

namespace {

// More than any machine gives; volatile, so the compiler cannot see it.
volatile size_t hugeSize = std::numeric_limits<size_t>::max() / 2;

// The headless back end ends a program by throwing: end the child instead.
template <typename F>
void RunToExit(F f)
{
    try {
        f();
    } catch (const HeadlessExit& e) {
        std::_Exit(e.status);
    }
    std::_Exit(0);
}

TEST(CxxRuntimeDeathTest, FailuresEndTheProgramAsFatalErrors)
{
    struct Case {
        const char* what;
        void (*run)();
        const char* note;
    };
    const Case cases[] = {
        {"operator new", [] { (void)::operator new(hugeSize); },
         "(^|\n)starvane-shell: out of memory\n$"},
        {"operator new[]", [] { (void)new char[hugeSize]; },
         "(^|\n)starvane-shell: out of memory\n$"},
        // A clean-up hook that runs out too: the program still ends, once.
        {"operator new in a quit hook",
         [] {
             AddQuitHook([] { (void)::operator new(hugeSize); });
             (void)::operator new(hugeSize);
         },
         "(^|\n)starvane-shell: out of memory\n$"},
        {"vector::reserve", [] { std::vector<int> v; v.reserve(v.max_size() + 1); },
         "(^|\n)starvane-shell: internal error \\(vector::reserve\\)\n$"},
        {"string::append",
         [] {
             std::string s("x");
             s.append(s.max_size(), 'y');
         },
         "(^|\n)starvane-shell: internal error \\(basic_string::_M_replace_aux\\)\n$"},
        {"string::substr",
         [] {
             std::string s("abc");
             volatile size_t at = 5;
             (void)s.substr(at);
         },
         "(^|\n)starvane-shell: internal error \\(basic_string::substr: __pos \\(which is 5\\) > "
         "this->size\\(\\) \\(which is 3\\)\\)\n$"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EXIT(RunToExit(c.run), ::testing::ExitedWithCode(1), c.note);
    }
}

TEST(CxxRuntimeTest, AllocationsThatCanBeMetWork)
{
    std::vector<std::string> lines(1000, std::string(100, 'x'));
    auto* block = new int[4096]();
    EXPECT_EQ(block[4095], 0);
    delete[] block;
    EXPECT_EQ(lines.back().size(), 100u);
}

}  // namespace
