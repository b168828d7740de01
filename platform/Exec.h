// Finding the program to hand over to, and the DOS emulator that runs a DOS
// program (ReplaceProgram, in platform/Backend.h, does the hand-over).
#pragma once

#include <string>
#include <vector>

// The absolute path of the file name in the current directory (letter
// case ignored, never searched on PATH), or empty when there is no such
// file.  Whether it can be run is for ReplaceProgram to find out.
std::string LocateProgram(const char* name);

// After the file at path, located for name, was refused with error (an
// errno value): when it is a DOS program, the argument vector of the DOS
// emulator (argument 0 its path) that runs it from the current directory
// with args as its command tail.  Empty with why when it is not one, or
// when it cannot be handed over as it is.
std::vector<std::string> DosHandOff(const char* name, const std::string& path, int error,
                                    const std::vector<std::string>& args, std::string& why);
