// The one fatal-error routine: clean-up hooks, light grey on black, clear
// screen, the message on standard output, normal cursor, exit status 1.
#pragma once

// The format is always a constant of the program; values such as file names
// are only ever passed as arguments.  A null or empty format prints nothing.
[[noreturn]] void ShellQuit(const char* format, ...) __attribute__((format(printf, 1, 2)));
// As ShellQuit, then note and a line end on standard error after the
// message: one line that says more than the fixed message does.  A null or
// empty note adds nothing.
[[noreturn]] void ShellQuitWithNote(const char* note, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

// Runs entry with the arguments and answers its status.  A failure of the
// C++ library inside it (memory exhausted, a container asked to hold more
// than it can, a position past a string's end) ends the program as a fatal
// error: "starvane-shell: out of memory" or "starvane-shell: internal error
// (WHAT)" on standard error, status 1.
int RunCatchingFailures(int (*entry)(int, char**), int argc, char** argv);

// Clean-up routines that ShellQuit runs first, the one added last first, so
// that work left open (a print job) is finished before the program ends.
// A hook runs once: it is removed before it is called.  One that fails
// with a library failure (out of memory) is left, and the next one runs.
using QuitHook = void (*)();
void AddQuitHook(QuitHook hook);
// Removes every registration of hook; nothing happens when there is none.
void RemoveQuitHook(QuitHook hook);
// Tests: forgets every hook.
void ClearQuitHooks();
