// What the console model and the shell need from whatever shows the screen
// and reads the keyboard.  Two back ends exist and the choice is made at
// link time: platform/term/ (a real terminal) and platform/headless/ (tests).
#pragma once

#include <cstddef>

#include "platform/Keys.h"

// Brings the display up (the terminal enters its full-screen mode).
void BackendStartDisplay();
// Shows the model now if it changed.  The console calls it when the cursor
// shape changes, the point at which the shell has finished a screen that
// should be seen before slow work (the splash while the files load).
void BackendShow();
// Shows the model if it changed, then reads a key.  With wait false it
// answers PC_KEY_NONE at once when no key is there.
int BackendReadKey(bool wait);
void BackendBeep();
// Puts the terminal back in its normal modes (cursor, colours, main screen).
// Safe to call more than once and when the display never started.
void BackendRestore();
// Standard output of the process (the "/VER" and "/?" texts, fatal messages).
void StdoutWrite(const char* data, size_t n);
// False when some of what was written to standard output was lost (a full
// disk, a closed descriptor); one line on standard error has then said why.
bool StdoutFinish();
// What the back end keeps for a run back to its start (the headless back
// end's keys, standard output and printer); nothing for a terminal.
void BackendReset();
// Restores the terminal, flushes the output streams and ends the process.
[[noreturn]] void ProgramExit(int status);
