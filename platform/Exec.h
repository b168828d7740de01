// Program replacement: another program takes over the process.
#pragma once

#include <string>
#include <vector>

// The absolute path of the file name in the current directory (letter
// case ignored, never searched on PATH), or empty when there is no such
// file.  Whether it can be run is for ReplaceProgram to find out.
std::string LocateProgram(const char* name);

// Replaces the running program by name, which receives its located path as
// argument 0 and then args, each one whole, and the environment unchanged.
// The terminal is restored and output flushed first.  Returns -1, and only
// when the program could not be started: when there is no such file, or
// when the file is there but cannot be run, which HandOffFailure then
// explains.
int ReplaceProgram(const char* name, const std::vector<std::string>& args);

// Why the last ReplaceProgram could not start a file that is there
// ("cannot start /path/TOLVERN.EXE: Permission denied"), or empty.  The
// terminal back end's ProgramExit writes it on standard error, after the
// fatal message.
std::string HandOffFailure();
void SetHandOffFailure(const std::string& why);
