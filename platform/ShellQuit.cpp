#include "platform/ShellQuit.h"

#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <string>

#include "platform/Backend.h"
#include "platform/Console.h"
#include "platform/WriteAll.h"

namespace {

constexpr int MAX_HOOKS = 8;
QuitHook hooks[MAX_HOOKS];
int hookCount;

void RunQuitHooks()
{
    // A hook that fails fatally itself must not run again.
    while (hookCount > 0) {
        QuitHook hook = hooks[--hookCount];
        try {
            hook();
        } catch (const std::exception&) {
            // The program is ending anyway: the other hooks and the
            // message still matter more than this hook's work.
        }
    }
}

}  // namespace

void AddQuitHook(QuitHook hook)
{
    if (hook && hookCount < MAX_HOOKS)
        hooks[hookCount++] = hook;
}

void RemoveQuitHook(QuitHook hook)
{
    int kept = 0;
    for (int i = 0; i < hookCount; i++) {
        if (hooks[i] != hook)
            hooks[kept++] = hooks[i];
    }
    hookCount = kept;
}

void ClearQuitHooks()
{
    hookCount = 0;
}

namespace {

// Everything before the message: hooks, a blank grey-on-black screen with
// the normal cursor, the terminal restored so the message reaches the
// user's normal screen.
void PutAway()
{
    RunQuitHooks();
    SetForeground(7);
    SetBackground(0);
    ClearScreen();
    SetCursorShape(CURSOR_NORMAL);
    BackendRestore();
}

void WriteMessage(const char* format, va_list args)
{
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n > 0) {
        std::string message(static_cast<size_t>(n) + 1, '\0');
        std::vsnprintf(message.data(), message.size(), format, args);
        StdoutWrite(message.data(), static_cast<size_t>(n));
    }
}

// The message on standard output, then the note on standard error.
[[noreturn]] void Quit(const char* note, const char* format, va_list args)
{
    PutAway();
    if (format && *format)
        WriteMessage(format, args);
    // Written without allocating: running out of memory ends here too.
    if (note && *note) {
        WriteAll(STDERR_FILENO, note, std::strlen(note));
        WriteAll(STDERR_FILENO, "\n", 1);
    }
    // DEVIATION: a fatal error is a failure, so the caller sees status 1;
    // the original ended with status 0.
    ProgramExit(1);
}

}  // namespace

void ShellQuit(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    Quit(nullptr, format, args);
}

void ShellQuitWithNote(const char* note, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    Quit(note, format, args);
}

int RunCatchingFailures(int (*entry)(int, char**), int argc, char** argv)
{
    try {
        return entry(argc, argv);
    } catch (const std::bad_alloc&) {
        ShellQuitWithNote("starvane-shell: out of memory", nullptr);
    } catch (const std::exception& e) {
        // A fault of the program, not of its input.  Formatted without
        // allocating, as memory may be short too.
        char note[200];
        std::snprintf(note, sizeof note, "starvane-shell: internal error (%s)", e.what());
        ShellQuitWithNote(note, nullptr);
    }
}
