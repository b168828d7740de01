// Everything a back end provides: the display and the keyboard, standard
// output and the end of the process, the printer, and program replacement.
// Two back ends exist and the choice is made at link time: platform/term/
// (a real terminal, the system's print spooler, execve) and
// platform/headless/ (tests, fuzzers and tools: an in-memory display,
// scripted keys, a recording printer, hand-offs reported to the caller).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Keys.h"

// --- Display, keyboard, standard output, the process -------------------------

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

// --- The printer ---------------------------------------------------------------
// A status byte in the form of the PC BIOS printer service and a byte stream
// that goes out as one print job.  The terminal back end prints to the
// default destination of the system's print spooler, or to the file named by
// STARVANE_PRINT_FILE.  No call keeps the program waiting for more than a
// few seconds.

// Status bits as the BIOS printer service reports them.
constexpr uint8_t PRN_TIMEOUT = 0x01;
constexpr uint8_t PRN_IO_ERROR = 0x08;
constexpr uint8_t PRN_SELECTED = 0x10;
constexpr uint8_t PRN_OUT_OF_PAPER = 0x20;
constexpr uint8_t PRN_ACKNOWLEDGE = 0x40;
constexpr uint8_t PRN_NOT_BUSY = 0x80;

// The printer's status byte, raw; the caller decides what counts as ready.
uint8_t PrinterStatus();
// Starts a print job under the given title.  False when no job could be
// started; nothing is then written.
bool PrinterOpen(const char* title);
// Sends bytes exactly as given (no line-end translation, no form feed) to
// the job started by PrinterOpen.  Nothing is answered: a failed write is
// remembered and reported by PrinterClose.
void PrinterWrite(const char* data, size_t n);
// Ends the job so that what was written gets printed.  False when the job
// failed at any point (refused, a write lost, the spooler went away or
// stopped answering).
bool PrinterClose();
// True, once, when a job of this title that was given up on (the spooler
// did not answer in time) turned out to be printing or printed after all,
// so that printing it again would give a second copy.  PrinterStatus
// finds this out.
bool PrinterAlreadyPrinted(const char* title);

// --- Program replacement -------------------------------------------------------

// Replaces the running program by name, which receives its located path as
// argument 0 and then args, each one whole, and the environment unchanged.
// A DOS program, which the system refuses to start, is run in a DOS
// emulator instead (DosHandOff).  The terminal is restored and output
// flushed first.  Returns -1, and only when the program could not be
// started: when there is no such file (why stays empty), or when the file
// is there but cannot be run (why says so: "cannot start
// /path/TOLVERN.EXE: Permission denied").
int ReplaceProgram(const char* name, const std::vector<std::string>& args, std::string& why);
