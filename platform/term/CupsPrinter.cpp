// The printer as the default destination of the system's print spooler
// (TermPrinter.cpp chooses it).  The spooler's library is loaded the first time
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
// up at a deadline kept by the clock, however many signals arrive, and a
// job that gives up counts as failed.  Each job carries a name unique to
// the run, so that one given up on (even before its number was known) can
// be found later: cancelled while it is still queued, or, when it printed
// after all, not printed a second time.
#include "platform/term/CupsPrinter.h"

#include <dlfcn.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <cups/cups.h>

#include "platform/Backend.h"
#include "platform/Cp437.h"
#include "platform/term/Deadline.h"
#include "platform/term/Sigpipe.h"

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
// within STATUS_WAIT, and so does the clean-up before the program ends;
// each step of a job (connecting and starting it, each write, finishing it)
// gives up after JOB_STEP_WAIT.  POLL_SECONDS is how often a wait checks
// its deadline.
constexpr long STATUS_WAIT_MS = 1800;
constexpr long JOB_STEP_WAIT_MS = 4000;
constexpr double POLL_SECONDS = 0.1;
// Jobs given up on that are remembered for finding later.
constexpr size_t MAX_ORPHANS = 16;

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
    decltype(&httpGetFd) getFd;
    decltype(&cupsGetJobs2) getJobs;
    decltype(&cupsFreeJobs) freeJobs;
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
             && Resolve(h, "cupsCancelJob2", lib.cancelJob) && Resolve(h, "httpGetFd", lib.getFd)
             && Resolve(h, "cupsGetJobs2", lib.getJobs) && Resolve(h, "cupsFreeJobs", lib.freeJobs);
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
    Deadline deadline;
    bool timedOut = false;
};

// Called by the library each time a wait on the connection has lasted
// POLL_SECONDS: go on waiting until the deadline.
int KeepWaiting(http_t*, void* data)
{
    auto* c = static_cast<Connection*>(data);
    if (MillisecondsLeft(c->deadline) > 0)
        return 1;
    c->timedOut = true;
    return 0;
}

// The library starts some waits afresh when a signal interrupts them, so a
// resize now and then could hold a call for ever.  While a call runs, the
// window-size signal waits (ncurses sees it on the next key read), and a
// watchdog timer shuts the connection's socket at the deadline, which ends
// whatever wait the library is in.
volatile sig_atomic_t watchedFd = -1;
volatile sig_atomic_t watchdogFired;

void OnWatchdog(int)
{
    int savedErrno = errno;
    watchdogFired = 1;
    int fd = watchedFd;
    if (fd >= 0)
        shutdown(fd, SHUT_RDWR);
    errno = savedErrno;
}

// Whether the connection's deadline has passed: seen by the library's
// wait, or by the watchdog of the exchange under way.
bool TimedOut(Connection& c)
{
    if (watchdogFired)
        c.timedOut = true;
    return c.timedOut;
}

class Exchange {
public:
    Exchange(const CupsLibrary& cups, Connection& c, long waitMs) : cups_(cups), c_(c)
    {
        c.deadline = DeadlineIn(waitMs);
        static bool installed;
        if (!installed) {
            struct sigaction act;
            std::memset(&act, 0, sizeof act);
            act.sa_handler = OnWatchdog;
            sigemptyset(&act.sa_mask);
            installed = sigaction(SIGALRM, &act, nullptr) == 0;
        }
        sigset_t winch;
        sigemptyset(&winch);
        sigaddset(&winch, SIGWINCH);
        sigprocmask(SIG_BLOCK, &winch, &savedMask_);
        watchdogFired = 0;
        Watch();
        itimerval timer = {};
        timer.it_value.tv_sec = waitMs / 1000;
        timer.it_value.tv_usec = (waitMs % 1000) * 1000;
        if (installed)
            setitimer(ITIMER_REAL, &timer, nullptr);
    }

    ~Exchange()
    {
        itimerval off = {};
        setitimer(ITIMER_REAL, &off, nullptr);
        watchedFd = -1;
        if (watchdogFired)
            c_.timedOut = true;
        watchdogFired = 0;
        sigprocmask(SIG_SETMASK, &savedMask_, nullptr);
    }

    // The connection's socket, once it has one, is what the watchdog shuts.
    void Watch() { watchedFd = c_.http ? cups_.getFd(c_.http) : -1; }

    Exchange(const Exchange&) = delete;
    Exchange& operator=(const Exchange&) = delete;

private:
    const CupsLibrary& cups_;
    Connection& c_;
    sigset_t savedMask_;
};

bool Connect(const CupsLibrary& cups, Connection& c, Exchange& exchange)
{
    cups.setPasswordCB(NoPassword, nullptr);
    int left = MillisecondsLeft(c.deadline);
    if (left <= 0)
        return false;
    c.http = cups.connect(cups.server(), cups.port(), nullptr, AF_UNSPEC, cups.encryption(), 1, left, nullptr);
    if (!c.http)
        return false;
    cups.setTimeout(c.http, POLL_SECONDS, KeepWaiting, &c);
    exchange.Watch();
    return !TimedOut(c);
}

void Disconnect(const CupsLibrary& cups, Connection& c)
{
    if (c.http)
        cups.close(c.http);
    c.http = nullptr;
}

// --- The spooler -------------------------------------------------------------

struct CupsJob {
    Connection conn;
    std::string printer;
    std::string name;   // the spooler's job name, unique to the run
    std::string title;  // the title the shell gave
    int id = 0;         // 0 while no job is open
    bool open = false;
    bool utf8 = false;
    bool failed = false;
    std::string converted;
};
CupsJob job;
// A spooler that goes away mid-job must end the job, not the program.
std::optional<ScopedSigpipeIgnore> jobPipeIgnored;

// A job given up on while the spooler did not answer: it may still sit in
// the queue, or print when the spooler wakes up, although the user was told
// it failed.  Its number is 0 when the answer that would have told it was
// lost.
struct Orphan {
    std::string name;
    std::string title;
    int id;
};
std::vector<Orphan> orphans;
// Titles whose job given up on turned out to be printing or printed, as
// the last status query found: they answer the print that follows it.
std::vector<std::string> printedTitles;

// A tag unique to this run of the program, for the names of its jobs.
const std::string& RunTag()
{
    static std::string tag;
    if (tag.empty()) {
        timespec now;
        clock_gettime(CLOCK_REALTIME, &now);
        char text[40];
        std::snprintf(text, sizeof text, "%lx-%lx", static_cast<unsigned long>(getpid()),
                      static_cast<unsigned long>(now.tv_sec) * 1000000000UL + static_cast<unsigned long>(now.tv_nsec));
        tag = text;
    }
    return tag;
}

std::string UniqueJobName(const char* title)
{
    static unsigned count;
    return std::string(title) + " #" + RunTag() + "-" + std::to_string(++count);
}

void RememberOrphan(const CupsJob& j)
{
    if (orphans.size() < MAX_ORPHANS)
        orphans.push_back({j.name, j.title, j.id});
}

bool StillQueued(ipp_jstate_t state)
{
    return state == IPP_JSTATE_PENDING || state == IPP_JSTATE_HELD;
}

bool PrintingOrPrinted(ipp_jstate_t state)
{
    return state == IPP_JSTATE_PROCESSING || state == IPP_JSTATE_STOPPED || state == IPP_JSTATE_COMPLETED;
}

// Looks for the jobs given up on: cancels those still queued and notes the
// titles of those printing or printed.  False when the spooler did not
// answer in time; the orphans not yet settled are kept for the next time.
bool SettleOrphans(const CupsLibrary& cups, Connection& c)
{
    if (orphans.empty())
        return true;
    cups_job_t* jobs = nullptr;
    int count = cups.getJobs(c.http, &jobs, nullptr, 1, CUPS_WHICHJOBS_ALL);
    if (count < 0 || TimedOut(c)) {
        // A spooler that answers but will not list jobs does not stop
        // printing; one that does not answer does.
        if (jobs && count > 0)
            cups.freeJobs(count, jobs);
        return !TimedOut(c);
    }
    std::vector<Orphan> unsettled;
    for (const Orphan& o : orphans) {
        bool found = false;
        bool settled = true;
        for (int i = 0; i < count; i++) {
            const cups_job_t& j = jobs[i];
            if (!(o.id != 0 && j.id == o.id) && !(j.title && o.name == j.title))
                continue;
            found = true;
            if (StillQueued(j.state)) {
                ipp_status_t result = cups.cancelJob(c.http, j.dest, j.id, 0);
                if (result == IPP_STATUS_ERROR_NOT_POSSIBLE && !TimedOut(c))
                    printedTitles.push_back(o.title);  // it printed meanwhile
                else if (result > IPP_STATUS_OK_CONFLICTING)
                    settled = false;
            } else if (PrintingOrPrinted(j.state)) {
                printedTitles.push_back(o.title);
            }
        }
        // A job whose creation was never answered may not exist yet: it is
        // looked for again later.
        if (!settled || (!found && o.id == 0))
            unsettled.push_back(o);
    }
    cups.freeJobs(count, jobs);
    orphans = unsettled;
    return !TimedOut(c);
}

void EndJob(const CupsLibrary& cups)
{
    if (TimedOut(job.conn) && job.open)
        RememberOrphan(job);
    Disconnect(cups, job.conn);
    job.open = false;
    job.id = 0;
    job.converted.clear();
    jobPipeIgnored.reset();
}

}  // namespace

uint8_t CupsStatus()
{
    printedTitles.clear();
    const CupsLibrary* cups = Cups();
    if (!cups)
        return STATUS_NO_DESTINATION;
    Connection c;
    Exchange exchange(*cups, c, STATUS_WAIT_MS);
    if (!Connect(*cups, c, exchange)) {
        Disconnect(*cups, c);
        return STATUS_NO_DESTINATION;
    }
    ScopedSigpipeIgnore pipeIgnored;
    uint8_t status = STATUS_NO_DESTINATION;
    cups_dest_t* dest = nullptr;
    if (SettleOrphans(*cups, c))
        dest = cups->getNamedDest(c.http, nullptr, nullptr);
    if (dest && !TimedOut(c)) {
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
    return status;
}

void CupsLetGo()
{
    if (orphans.empty())
        return;
    const CupsLibrary* cups = Cups();
    if (!cups)
        return;
    Connection c;
    Exchange exchange(*cups, c, STATUS_WAIT_MS);
    if (Connect(*cups, c, exchange)) {
        ScopedSigpipeIgnore pipeIgnored;
        SettleOrphans(*cups, c);
    }
    Disconnect(*cups, c);
}

bool CupsOpen(const char* title)
{
    const CupsLibrary* cups = Cups();
    if (!cups)
        return false;
    job = CupsJob{};
    job.title = title;
    {
        Exchange exchange(*cups, job.conn, JOB_STEP_WAIT_MS);
        if (!Connect(*cups, job.conn, exchange)) {
            Disconnect(*cups, job.conn);
            return false;
        }
    }
    jobPipeIgnored.emplace();
    cups_dest_t* dest;
    {
        Exchange exchange(*cups, job.conn, JOB_STEP_WAIT_MS);
        dest = cups->getNamedDest(job.conn.http, nullptr, nullptr);
    }
    if (!dest || TimedOut(job.conn)) {
        if (dest)
            cups->freeDests(1, dest);
        EndJob(*cups);
        return false;
    }
    job.printer = dest->name;
    const char* model = cups->getOption("printer-make-and-model", dest->num_options, dest->options);
    job.utf8 = !model || std::strcmp(model, RAW_MAKE_AND_MODEL) != 0;
    cups->freeDests(1, dest);

    // From here a job may exist in the spooler, known by its name.
    job.name = UniqueJobName(title);
    job.open = true;
    {
        Exchange exchange(*cups, job.conn, JOB_STEP_WAIT_MS);
        job.id = cups->createJob(job.conn.http, job.printer.c_str(), job.name.c_str(), 0, nullptr);
    }
    if (job.id == 0) {
        // Refused: no job exists.  Not answered in time: one may.
        job.open = TimedOut(job.conn);
        EndJob(*cups);
        return false;
    }
    http_status_t started;
    {
        Exchange exchange(*cups, job.conn, JOB_STEP_WAIT_MS);
        started = cups->startDocument(job.conn.http, job.printer.c_str(), job.id, job.name.c_str(),
                                      job.utf8 ? CUPS_FORMAT_TEXT : CUPS_FORMAT_RAW, 1);
    }
    if (started != HTTP_STATUS_CONTINUE || TimedOut(job.conn)) {
        // A spooler that stopped answering is told later (EndJob).
        if (!TimedOut(job.conn)) {
            Exchange exchange(*cups, job.conn, JOB_STEP_WAIT_MS);
            cups->cancelJob(job.conn.http, job.printer.c_str(), job.id, 0);
        }
        EndJob(*cups);
        return false;
    }
    return true;
}

void CupsWrite(const char* data, size_t n)
{
    const CupsLibrary* cups = Cups();
    if (!cups || job.id == 0 || job.failed || n == 0)
        return;
    if (job.utf8) {
        Cp437TextToUtf8(data, n, job.converted);
        data = job.converted.data();
        n = job.converted.size();
    }
    Exchange exchange(*cups, job.conn, JOB_STEP_WAIT_MS);
    if (cups->writeRequestData(job.conn.http, data, n) != HTTP_STATUS_CONTINUE || TimedOut(job.conn))
        job.failed = true;
}

bool CupsClose()
{
    // No job: nothing to load the library for.
    if (job.id == 0)
        return false;
    const CupsLibrary* cups = Cups();
    if (!cups)
        return false;
    bool ok = false;
    if (!TimedOut(job.conn)) {
        Exchange exchange(*cups, job.conn, JOB_STEP_WAIT_MS);
        ipp_status_t result = cups->finishDocument(job.conn.http, job.printer.c_str());
        ok = !job.failed && !TimedOut(job.conn) && result <= IPP_STATUS_OK_CONFLICTING;
    }
    if (!ok && !TimedOut(job.conn)) {
        Exchange exchange(*cups, job.conn, JOB_STEP_WAIT_MS);
        cups->cancelJob(job.conn.http, job.printer.c_str(), job.id, 0);
    }
    EndJob(*cups);
    return ok;
}

bool CupsAlreadyPrinted(const char* title)
{
    for (auto it = printedTitles.begin(); it != printedTitles.end(); ++it) {
        if (*it == title) {
            printedTitles.erase(it);
            return true;
        }
    }
    return false;
}
