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

// Clean-up routines that ShellQuit runs first, the one added last first, so
// that work left open (a print job) is finished before the program ends.
// A hook runs once: it is removed before it is called.
using QuitHook = void (*)();
void AddQuitHook(QuitHook hook);
// Removes every registration of hook; nothing happens when there is none.
void RemoveQuitHook(QuitHook hook);
// Tests: forgets every hook.
void ClearQuitHooks();
