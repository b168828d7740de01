// The printer through the print spooler: the status byte stands in for the
// BIOS one and is made from the state of the default destination, and each
// print job is one raw spooler job, so the bytes reach the printer exactly
// as written.  The destination is the spooler's default as the library finds
// it (CUPS_SERVER, PRINTER, LPDEST, lpoptions); nothing else is read.
#include "platform/Printer.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

#include <cups/cups.h>

namespace {

// How the default destination reads as a BIOS status byte.  Only the first
// row counts as ready.
//   exists, accepting jobs, idle or processing   90h  not busy, selected
//   exists, accepting jobs, stopped              18h  selected, I/O error
//   exists, not accepting jobs                   08h  deselected, I/O error
//   no default destination, no spooler answers   01h  time-out
constexpr uint8_t STATUS_READY = PRN_NOT_BUSY | PRN_SELECTED;
constexpr uint8_t STATUS_STOPPED = PRN_SELECTED | PRN_IO_ERROR;
constexpr uint8_t STATUS_REJECTING = PRN_IO_ERROR;
constexpr uint8_t STATUS_NO_DESTINATION = PRN_TIMEOUT;

constexpr int IPP_PRINTER_STOPPED_STATE = 5;

std::string jobPrinter;  // destination of the open job
int jobId;               // 0 while no job is open
bool jobFailed;
struct sigaction savedPipeAction;

// The program runs full screen: never let the library ask for a password
// on the terminal.  A destination that wants one refuses the job instead.
const char* NoPassword(const char*, http_t*, const char*, const char*, void*)
{
    return nullptr;
}

cups_dest_t* DefaultDestination()
{
    cupsSetPasswordCB2(NoPassword, nullptr);
    return cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
}

// A spooler that goes away mid-job must end the job, not the program.
void IgnoreBrokenPipe()
{
    struct sigaction ignore;
    std::memset(&ignore, 0, sizeof ignore);
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &savedPipeAction);
}

void RestoreBrokenPipe()
{
    sigaction(SIGPIPE, &savedPipeAction, nullptr);
}

}  // namespace

uint8_t PrinterStatus()
{
    cups_dest_t* dest = DefaultDestination();
    if (!dest)
        return STATUS_NO_DESTINATION;
    const char* accepting = cupsGetOption("printer-is-accepting-jobs", dest->num_options, dest->options);
    const char* state = cupsGetOption("printer-state", dest->num_options, dest->options);
    uint8_t status = STATUS_READY;
    if (accepting && std::strcmp(accepting, "true") != 0)
        status = STATUS_REJECTING;
    else if (state && std::atoi(state) == IPP_PRINTER_STOPPED_STATE)
        status = STATUS_STOPPED;
    cupsFreeDests(1, dest);
    return status;
}

bool PrinterOpen(const char* title)
{
    if (jobId != 0)
        PrinterClose();
    cups_dest_t* dest = DefaultDestination();
    if (!dest)
        return false;
    jobPrinter = dest->name;
    cupsFreeDests(1, dest);

    IgnoreBrokenPipe();
    jobId = cupsCreateJob(CUPS_HTTP_DEFAULT, jobPrinter.c_str(), title, 0, nullptr);
    if (jobId == 0) {
        RestoreBrokenPipe();
        return false;
    }
    if (cupsStartDocument(CUPS_HTTP_DEFAULT, jobPrinter.c_str(), jobId, title, CUPS_FORMAT_RAW, 1)
        != HTTP_STATUS_CONTINUE) {
        cupsCancelJob2(CUPS_HTTP_DEFAULT, jobPrinter.c_str(), jobId, 0);
        jobId = 0;
        RestoreBrokenPipe();
        return false;
    }
    jobFailed = false;
    return true;
}

void PrinterWrite(const char* data, size_t n)
{
    if (jobId == 0 || jobFailed || n == 0)
        return;
    if (cupsWriteRequestData(CUPS_HTTP_DEFAULT, data, n) != HTTP_STATUS_CONTINUE)
        jobFailed = true;
}

bool PrinterClose()
{
    if (jobId == 0)
        return false;
    ipp_status_t result = cupsFinishDocument(CUPS_HTTP_DEFAULT, jobPrinter.c_str());
    if (jobFailed)
        cupsCancelJob2(CUPS_HTTP_DEFAULT, jobPrinter.c_str(), jobId, 0);
    bool ok = !jobFailed && result <= IPP_STATUS_OK_CONFLICTING;
    jobId = 0;
    RestoreBrokenPipe();
    return ok;
}
