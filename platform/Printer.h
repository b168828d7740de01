// The printer: a status byte in the form of the PC BIOS printer service and
// a byte stream that goes out as one print job.  Two implementations exist,
// chosen at link time: platform/term/CupsPrinter.cpp (the default print
// destination of the system's print spooler, or the file named by
// STARVANE_PRINT_FILE) and platform/headless/RecordingPrinter.cpp (tests:
// scripted status, captured bytes).  No call keeps the program waiting for
// more than a few seconds.
#pragma once

#include <cstddef>
#include <cstdint>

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
// Cancels what jobs given up on may have left queued.  Waits a couple of
// seconds at most, and only when there is such a job.  Called before the
// program ends or hands off.
void PrinterLetGo();
