// The one fatal-error routine: light grey on black, clear screen, the
// message on standard output, normal cursor, exit status 1.
#pragma once

// The format is always a constant of the program; values such as file names
// are only ever passed as arguments.  A null or empty format prints nothing.
[[noreturn]] void ShellQuit(const char* format, ...) __attribute__((format(printf, 1, 2)));
