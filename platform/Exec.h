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
// A DOS program, which the system refuses to start, is run in a DOS
// emulator instead (DosHandOff).  The terminal is restored and output
// flushed first.  Returns -1, and only when the program could not be
// started: when there is no such file (why stays empty), or when the file
// is there but cannot be run (why says so: "cannot start
// /path/TOLVERN.EXE: Permission denied").
int ReplaceProgram(const char* name, const std::vector<std::string>& args, std::string& why);

// After the file at path, located for name, was refused with error (an
// errno value): when it is a DOS program, the argument vector of the DOS
// emulator (argument 0 its path) that runs it from the current directory
// with args as its command tail.  Empty with why when it is not one, or
// when it cannot be handed over as it is.
std::vector<std::string> DosHandOff(const char* name, const std::string& path, int error,
                                    const std::vector<std::string>& args, std::string& why);
