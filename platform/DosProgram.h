// DOS programs, and the DOS emulator that runs them in place of the shell.
// Pure functions: the caller reads the file, the environment and the
// current directory, and starts what they answer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The offset of the new-format header that an "MZ" file's first 64 bytes
// name, or 0 when head is shorter than that.
uint32_t NewHeaderOffset(std::string_view head);

// Whether a file is a DOS program, from head (its first 64 bytes, or all of
// it when shorter) and newHeader (up to 4 bytes at NewHeaderOffset, empty
// when the file ends before).  A file that begins with "MZ" or "ZM" is one
// unless it is a Windows or OS/2 program ("PE", "NE" or "LX" there); then
// why names that format.  A file of another kind: false and why empty.
bool IsDosProgram(std::string_view head, std::string_view newHeader, std::string& why);

// The command tail DOS hands the program: each argument after one blank.
// Empty with why, naming the argument and the rule, when DOS or the
// emulator's command shell cannot carry the arguments whole: more than 126
// characters in all, an empty argument, a blank in one, a byte outside
// printable ASCII, or one of < > | " % (the command shell acts on those).
std::string DosCommandTail(const std::vector<std::string>& args, std::string& why);

// Where to look for the emulator, in order, from STARVANE_DOS_EMULATOR
// (setting, null when unset) and PATH (searchPath, null when unset): a
// name with a slash as it stands, another name in each directory of PATH.
// Unset: dosbox, then dosbox-x; empty: nowhere.  The first of these that
// the system may run is the emulator.
std::vector<std::string> DosEmulatorCandidates(const char* setting, const char* searchPath);
// Why no emulator was found where DosEmulatorCandidates looked.
std::string NoDosEmulator(const char* setting);

// The emulator's argument vector: mount dir as drive C:, go there, run
// program (a DOS file name in dir) with the arguments, then leave the
// emulator.  The user's own emulator configuration is left to stand.
// Empty with why when the arguments cannot be passed whole or dir cannot be
// mounted (it holds ", %, or a control character).
std::vector<std::string> DosEmulatorCommand(const std::string& emulator, const std::string& dir,
                                            const char* program,
                                            const std::vector<std::string>& args,
                                            std::string& why);
