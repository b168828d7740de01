// Putting the terminal back the same way on every way out: normal end,
// fatal error, hand-off, lost terminal and fatal signals.  Everything the
// restore writes is computed while the display starts, so the restore
// itself only calls write(2) and tcsetattr and is safe in a signal handler.
#pragma once

#include <termios.h>

// The terminal's modes before the display started (for tcsetattr) and the
// descriptor they belong to.  Call before anything changes the terminal.
void RestoreSaveModes(int fd, const struct termios& shellModes);
// The terminal's descriptor as given to RestoreSaveModes: the one the whole
// back end reads and writes; -1 before.
int TerminalFd();
// Computes the sequences that undo the full-screen modes, from the
// terminal description ncurses has loaded.  Call after newterm.
void RestorePrepare();
// The cursor goes to the first column of this row (0-based) before the
// screen is left, as endwin does; changes with the window's height.
void RestoreSetBottomRow(int row);
// The window size to ask for on the way out, once the window was resized
// at start-up; rows 0 asks for nothing.
void RestoreSetWindowSize(int rows, int cols);
// What switches off the modes set while running (mouse reports, the
// window title); written before the main screen comes back.
void RestoreSetRunningModes(const char* off);
// From here on the restore has something to undo (until it has run).
void RestoreArm();
bool RestoreArmed();
// Writes the prepared sequences and puts the saved modes back, once; a
// no-op while not armed.  Async-signal-safe.
void RestoreTerminal();
// Handlers for the terminating signals (INT, TERM, HUP, QUIT) and the
// crashes: restore, then the signal's default action, so the exit status
// stays the signal's.  Signals ignored when the program started stay
// ignored.
void InstallSignalHandlers();
