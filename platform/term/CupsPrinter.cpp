// The printer of the program: a file named by STARVANE_PRINT_FILE when that
// is set (see FilePrinter.cpp), otherwise the default destination of the
// system's print spooler.  The spooler's library is loaded the first time
// printing needs it, so starting the program, the menu and the documents
// never pay for it, and a system without it only has no printer.
//
// The status byte stands in for the BIOS one and is made from the state of
// the default destination.  Each print job is one spooler job: a raw queue
// gets the bytes exactly as written; every other destination (driverless
// printers, PDF printers, printers with a driver) gets the same text as
// UTF-8 plain text, which the spooler paginates and renders.  The
// destination is the spooler's default as the library finds it
// (CUPS_SERVER, PRINTER, LPDEST, lpoptions); nothing else is read.
//
// No call may keep the user waiting: every exchange with the spooler gives
// up after a few seconds without an answer, and a job that gives up counts
// as failed.
#include "platform/Printer.h"

#include <dlfcn.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

#include <cups/cups.h>

#include "platform/Cp437.h"
#include "platform/term/FilePrinter.h"

namespace {

// How the default destination reads as a BIOS status byte.  Only the first
// row counts as ready.
//   exists, accepting jobs, idle or processing   90h  not busy, selected
//   exists, accepting jobs, stopped              18h  selected, I/O error
//   exists, not accepting jobs                   08h  deselected, I/O error
//   no default destination, no spooler answers,
//   no answer in time, no spooler library        01h  time-out
constexpr uint8_t STATUS_READY = PRN_NOT_BUSY | PRN_SELECTED;
constexpr uint8_t STATUS_STOPPED = PRN_SELECTED | PRN_IO_ERROR;
constexpr uint8_t STATUS_REJECTING = PRN_IO_ERROR;
constexpr uint8_t STATUS_NO_DESTINATION = PRN_TIMEOUT;

constexpr int IPP_PRINTER_STOPPED_STATE = 5;

// What a raw queue reports as its make and model.
constexpr const char* RAW_MAKE_AND_MODEL = "Local Raw Printer";

// Bounds on waiting for the spooler.  The status query as a whole answers
// within STATUS_WAIT; each step of a job (connecting and starting it, each
// write, finishing it) gives up after JOB_STEP_WAIT without progress.
// POLL_SECONDS is how often a wait checks its deadline.
constexpr auto STATUS_WAIT = std::chrono::milliseconds(1800);
constexpr auto JOB_STEP_WAIT = std::chrono::seconds(4);
constexpr double POLL_SECONDS = 0.1;

using Clock = std::chrono::steady_clock;

// The few functions of the spooler's library that printing uses.
struct CupsLibrary {
    decltype(&cupsServer) server;
    decltype(&ippPort) port;
    decltype(&cupsEncryption) encryption;
    decltype(&httpConnect2) connect;
    decltype(&httpSetTimeout) setTimeout;
    decltype(&httpClose) close;
    decltype(&cupsSetPasswordCB2) setPasswordCB;
    decltype(&cupsGetNamedDest) getNamedDest;
    decltype(&cupsFreeDests) freeDests;
    decltype(&cupsGetOption) getOption;
    decltype(&cupsCreateJob) createJob;
    decltype(&cupsStartDocument) startDocument;
    decltype(&cupsWriteRequestData) writeRequestData;
    decltype(&cupsFinishDocument) finishDocument;
    decltype(&cupsCancelJob2) cancelJob;
};

template <typename F>
bool Resolve(void* handle, const char* name, F& fn)
{
    fn = reinterpret_cast<F>(dlsym(handle, name));
    return fn != nullptr;
}

// The library, loaded on first use; null when it cannot be loaded or lacks
// a function.  Loaded once: a failure is not retried.
const CupsLibrary* Cups()
{
    static bool tried;
    static CupsLibrary lib;
    static bool usable;
    if (tried)
        return usable ? &lib : nullptr;
    tried = true;
    void* h = dlopen("libcups.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!h)
        return nullptr;
    usable = Resolve(h, "cupsServer", lib.server) && Resolve(h, "ippPort", lib.port)
             && Resolve(h, "cupsEncryption", lib.encryption) && Resolve(h, "httpConnect2", lib.connect)
             && Resolve(h, "httpSetTimeout", lib.setTimeout) && Resolve(h, "httpClose", lib.close)
             && Resolve(h, "cupsSetPasswordCB2", lib.setPasswordCB)
             && Resolve(h, "cupsGetNamedDest", lib.getNamedDest) && Resolve(h, "cupsFreeDests", lib.freeDests)
             && Resolve(h, "cupsGetOption", lib.getOption) && Resolve(h, "cupsCreateJob", lib.createJob)
             && Resolve(h, "cupsStartDocument", lib.startDocument)
             && Resolve(h, "cupsWriteRequestData", lib.writeRequestData)
             && Resolve(h, "cupsFinishDocument", lib.finishDocument)
             && Resolve(h, "cupsCancelJob2", lib.cancelJob);
    if (!usable)
        dlclose(h);
    return usable ? &lib : nullptr;
}

// The program runs full screen: never let the library ask for a password
// on the terminal.  A destination that wants one refuses the job instead.
const char* NoPassword(const char*, http_t*, const char*, const char*, void*)
{
    return nullptr;
}

// A connection to the spooler whose every wait ends at a deadline.  Once a
// wait has run out, the connection is spent: later calls on it fail at once
// instead of waiting again.
struct Connection {
    http_t* http = nullptr;
    Clock::time_point deadline;
    bool timedOut = false;
};

// Called by the library each time a wait on the connection has lasted
// POLL_SECONDS: go on waiting until the deadline.
int KeepWaiting(http_t*, void* data)
{
    auto* c = static_cast<Connection*>(data);
    if (Clock::now() < c->deadline)
        return 1;
    c->timedOut = true;
    return 0;
}

void SetDeadline(Connection& c, Clock::duration wait)
{
    c.deadline = Clock::now() + wait;
}

bool Connect(const CupsLibrary& cups, Connection& c)
{
    cups.setPasswordCB(NoPassword, nullptr);
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(c.deadline - Clock::now());
    if (left.count() <= 0)
        return false;
    c.http = cups.connect(cups.server(), cups.port(), nullptr, AF_UNSPEC, cups.encryption(), 1,
                          static_cast<int>(left.count()), nullptr);
    if (!c.http)
        return false;
    cups.setTimeout(c.http, POLL_SECONDS, KeepWaiting, &c);
    return true;
}

void Disconnect(const CupsLibrary& cups, Connection& c)
{
    if (c.http)
        cups.close(c.http);
    c.http = nullptr;
}

// A spooler that goes away mid-job must end the job, not the program.
struct sigaction savedPipeAction;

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

// --- The spooler -------------------------------------------------------------

struct CupsJob {
    Connection conn;
    std::string printer;
    int id = 0;  // 0 while no job is open
    bool utf8 = false;
    bool failed = false;
    std::string converted;
};
CupsJob job;

// A job given up on while the spooler did not answer: it may still sit in
// the queue, or print when the spooler wakes up, although the user was told
// it failed.  It is cancelled the next time the spooler answers.
std::string orphanPrinter;
int orphanId;

void CancelOrphan(const CupsLibrary& cups, Connection& c)
{
    if (orphanId == 0)
        return;
    cups.cancelJob(c.http, orphanPrinter.c_str(), orphanId, 0);
    if (!c.timedOut)
        orphanId = 0;
}

uint8_t CupsStatus()
{
    const CupsLibrary* cups = Cups();
    if (!cups)
        return STATUS_NO_DESTINATION;
    Connection c;
    SetDeadline(c, STATUS_WAIT);
    if (!Connect(*cups, c))
        return STATUS_NO_DESTINATION;
    IgnoreBrokenPipe();
    CancelOrphan(*cups, c);
    cups_dest_t* dest = cups->getNamedDest(c.http, nullptr, nullptr);
    uint8_t status = STATUS_NO_DESTINATION;
    if (dest && !c.timedOut) {
        const char* accepting = cups->getOption("printer-is-accepting-jobs", dest->num_options, dest->options);
        const char* state = cups->getOption("printer-state", dest->num_options, dest->options);
        status = STATUS_READY;
        if (accepting && std::strcmp(accepting, "true") != 0)
            status = STATUS_REJECTING;
        else if (state && std::atoi(state) == IPP_PRINTER_STOPPED_STATE)
            status = STATUS_STOPPED;
    }
    if (dest)
        cups->freeDests(1, dest);
    Disconnect(*cups, c);
    RestoreBrokenPipe();
    return status;
}

void EndJob(const CupsLibrary& cups)
{
    if (job.conn.timedOut && job.id != 0) {
        orphanPrinter = job.printer;
        orphanId = job.id;
    }
    Disconnect(cups, job.conn);
    job.id = 0;
    job.converted.clear();
    RestoreBrokenPipe();
}

bool CupsOpen(const char* title)
{
    const CupsLibrary* cups = Cups();
    if (!cups)
        return false;
    job = CupsJob{};
    SetDeadline(job.conn, JOB_STEP_WAIT);
    if (!Connect(*cups, job.conn))
        return false;
    IgnoreBrokenPipe();
    CancelOrphan(*cups, job.conn);
    if (job.conn.timedOut) {
        EndJob(*cups);
        return false;
    }
    SetDeadline(job.conn, JOB_STEP_WAIT);
    cups_dest_t* dest = cups->getNamedDest(job.conn.http, nullptr, nullptr);
    if (!dest || job.conn.timedOut) {
        if (dest)
            cups->freeDests(1, dest);
        EndJob(*cups);
        return false;
    }
    job.printer = dest->name;
    const char* model = cups->getOption("printer-make-and-model", dest->num_options, dest->options);
    job.utf8 = !model || std::strcmp(model, RAW_MAKE_AND_MODEL) != 0;
    cups->freeDests(1, dest);

    SetDeadline(job.conn, JOB_STEP_WAIT);
    job.id = cups->createJob(job.conn.http, job.printer.c_str(), title, 0, nullptr);
    if (job.id == 0) {
        EndJob(*cups);
        return false;
    }
    SetDeadline(job.conn, JOB_STEP_WAIT);
    if (cups->startDocument(job.conn.http, job.printer.c_str(), job.id, title,
                            job.utf8 ? CUPS_FORMAT_TEXT : CUPS_FORMAT_RAW, 1)
        != HTTP_STATUS_CONTINUE) {
        // A spooler that stopped answering is told later (EndJob).
        if (!job.conn.timedOut) {
            SetDeadline(job.conn, JOB_STEP_WAIT);
            cups->cancelJob(job.conn.http, job.printer.c_str(), job.id, 0);
        }
        EndJob(*cups);
        return false;
    }
    return true;
}

// Code page 437 as UTF-8: ASCII and the control bytes (line ends, form
// feeds) stay as they are, the upper half becomes its glyphs.
void ToUtf8(const char* data, size_t n, std::string& out)
{
    out.clear();
    for (size_t i = 0; i < n; i++) {
        auto byte = static_cast<uint8_t>(data[i]);
        if (byte < 0x80) {
            out += static_cast<char>(byte);
            continue;
        }
        char32_t cp = Cp437ToUnicode(byte);
        if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
        } else {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        }
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

void CupsWrite(const char* data, size_t n)
{
    const CupsLibrary* cups = Cups();
    if (!cups || job.id == 0 || job.failed || n == 0)
        return;
    if (job.utf8) {
        ToUtf8(data, n, job.converted);
        data = job.converted.data();
        n = job.converted.size();
    }
    SetDeadline(job.conn, JOB_STEP_WAIT);
    if (cups->writeRequestData(job.conn.http, data, n) != HTTP_STATUS_CONTINUE || job.conn.timedOut)
        job.failed = true;
}

bool CupsClose()
{
    const CupsLibrary* cups = Cups();
    if (!cups || job.id == 0)
        return false;
    bool ok = false;
    if (!job.conn.timedOut) {
        SetDeadline(job.conn, JOB_STEP_WAIT);
        ipp_status_t result = cups->finishDocument(job.conn.http, job.printer.c_str());
        ok = !job.failed && !job.conn.timedOut && result <= IPP_STATUS_OK_CONFLICTING;
        if (!ok && !job.conn.timedOut) {
            SetDeadline(job.conn, JOB_STEP_WAIT);
            cups->cancelJob(job.conn.http, job.printer.c_str(), job.id, 0);
        }
    }
    EndJob(*cups);
    return ok;
}

// --- The choice of printer ----------------------------------------------------

const char* PrintFile()
{
    const char* path = std::getenv("STARVANE_PRINT_FILE");
    return path && *path ? path : nullptr;
}

}  // namespace

uint8_t PrinterStatus()
{
    if (const char* path = PrintFile())
        return FilePrinterStatus(path);
    return CupsStatus();
}

bool PrinterOpen(const char* title)
{
    PrinterClose();
    if (const char* path = PrintFile())
        return FilePrinterOpen(path);
    return CupsOpen(title);
}

void PrinterWrite(const char* data, size_t n)
{
    if (FilePrinterIsOpen())
        FilePrinterWrite(data, n);
    else
        CupsWrite(data, n);
}

bool PrinterClose()
{
    if (FilePrinterIsOpen())
        return FilePrinterClose();
    if (job.id == 0)
        return false;
    return CupsClose();
}
