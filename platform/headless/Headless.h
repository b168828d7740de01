// The headless back end: an in-memory display with a scripted keyboard, for
// tests, fuzzers and tools.  Nothing here touches a terminal.
#pragma once

#include <string>
#include <vector>

#include "platform/Backend.h"

// Thrown by ProgramExit: the program would end here with this status.
struct HeadlessExit {
    int status;
};

// Thrown when the program waits for a key and the script has run dry, so a
// test can stop there and look at every cell.
struct KeysExhausted {};

// A script entry that makes one KeyWaiting poll find nothing; a waiting
// read skips it.  Lets a key arrive part way through a printout.
constexpr int HEADLESS_IDLE = -2;

inline int ExtendedKey(int scan)
{
    return PC_KEY_EXTENDED | scan;
}

// Console reset to its start state, script, standard output and counters cleared.
void HeadlessReset();
// Appends key codes as BackendReadKey gives them (PC_KEY_EXTENDED | scan for
// extended keys, HEADLESS_IDLE for an empty poll).
void HeadlessPushKeys(const std::vector<int>& keys);
// Appends each byte of text as a plain key.
void HeadlessType(const std::string& text);
// Keys of the script not read yet.
size_t HeadlessKeysLeft();
// Everything written to standard output since the last reset.
const std::string& HeadlessStdout();
int HeadlessBeeps();
bool HeadlessDisplayStarted();
int HeadlessRestores();

// Thrown by ReplaceProgram instead of replacing the process: the located
// path and the whole argument vector the program would have received.
struct HeadlessHandOff {
    std::string path;
    std::vector<std::string> argv;
};
