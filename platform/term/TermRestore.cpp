// The one way the terminal is put back.  endwin() cannot be called from a
// signal handler (it takes locks and writes through ncurses' buffers), so
// the sequences it would send are worked out once while the display
// starts, and the restore writes them with write(2) and resets the line
// discipline with tcsetattr, all async-signal-safe.  It never waits long:
// suspended output is resumed first, and writing stops at a deadline.
#include "platform/term/TermRestore.h"

#include <curses.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <term.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/term/Deadline.h"

namespace {

// How long the restore as a whole may wait for the terminal to take its
// bytes; after that it gives up writing and still puts the modes back.
constexpr long WRITE_WAIT_MS = 500;

// A sequence written by the restore.  Its length is set last, so a signal
// that arrives while it is being rebuilt finds it empty, never half built.
struct Sequence {
    char bytes[512];
    volatile sig_atomic_t length;
};

int ttyFd = -1;
struct termios shellModes;
bool haveModes;
volatile sig_atomic_t armed;
// Attributes, colours and character set off: before the cursor moves.
Sequence leaveAttributes;
// To the first column of the bottom row.
Sequence toBottom;
// Mouse reports off, the old window title back.
Sequence runningModes;
// Cursor shown, keypad back in its normal mode, main screen back.
Sequence leaveScreen;
// The window back to the size it had at start.
Sequence oldSize;

Sequence* building;
size_t buildLength;

int AppendByte(int ch)
{
    if (buildLength < sizeof building->bytes)
        building->bytes[buildLength++] = static_cast<char>(ch);
    return ch;
}

void AppendCapability(const char* name)
{
    char* cap = tigetstr(name);
    if (cap != nullptr && cap != reinterpret_cast<char*>(-1))
        tputs(cap, 1, AppendByte);
}

void Begin(Sequence& seq)
{
    seq.length = 0;
    building = &seq;
    buildLength = 0;
}

void End()
{
    building->length = static_cast<sig_atomic_t>(buildLength);
    building = nullptr;
}

// Writes without blocking and waits for room only until the deadline: a
// terminal that takes no more output (nobody reading it, output stopped
// from elsewhere) cannot hold the way out.  False once it gave up.
bool WriteSequence(const Sequence& seq, const Deadline& deadline)
{
    const char* data = seq.bytes;
    size_t n = static_cast<size_t>(seq.length);
    while (n > 0) {
        ssize_t done = write(ttyFd, data, n);
        if (done > 0) {
            data += done;
            n -= static_cast<size_t>(done);
            continue;
        }
        if (done < 0 && errno == EINTR)
            continue;
        if (done < 0 && errno != EAGAIN)
            return false;
        int left = MillisecondsLeft(deadline);
        if (left == 0)
            return false;
        pollfd p = {ttyFd, POLLOUT, 0};
        poll(&p, 1, left);
    }
    return true;
}

void OnFatalSignal(int sig)
{
    int savedErrno = errno;
    RestoreTerminal();
    errno = savedErrno;
    // The handler was reset to the default on entry (SA_RESETHAND); the
    // signal, blocked while the handler runs, takes its course on return.
    raise(sig);
}

}  // namespace

void RestoreSaveModes(int fd, const struct termios& modes)
{
    ttyFd = fd;
    shellModes = modes;
    haveModes = true;
}

int TerminalFd()
{
    return ttyFd;
}

void RestorePrepare()
{
    Begin(leaveAttributes);
    // CAN ends any escape sequence ncurses was part way through writing
    // when a signal came.
    AppendByte('\030');
    AppendCapability("sgr0");
    AppendCapability("op");
    AppendCapability("rmacs");
    End();
    Begin(leaveScreen);
    AppendCapability("cnorm");
    AppendCapability("rmkx");
    AppendCapability("rmcup");
    End();
}

void RestoreSetBottomRow(int row)
{
    Begin(toBottom);
    char* cup = tigetstr("cup");
    if (cup != nullptr && cup != reinterpret_cast<char*>(-1) && row >= 0)
        tputs(tiparm(cup, row, 0), 1, AppendByte);
    End();
}

void RestoreSetWindowSize(int rows, int cols)
{
    Begin(oldSize);
    if (rows > 0 && cols > 0) {
        char text[40];
        int n = std::snprintf(text, sizeof text, "\033[8;%d;%dt", rows, cols);
        for (int i = 0; i < n && i < static_cast<int>(sizeof text) - 1; i++)
            AppendByte(text[i]);
    }
    End();
}

void RestoreSetRunningModes(const char* off)
{
    Begin(runningModes);
    for (const char* p = off; *p; p++)
        AppendByte(*p);
    End();
}

void RestoreArm()
{
    armed = 1;
}

bool RestoreArmed()
{
    return armed != 0;
}

void RestoreTerminal()
{
    if (!armed)
        return;
    armed = 0;
    if (ttyFd < 0)
        return;
    // Output suspended from elsewhere would hold the writes for good.
    tcflow(ttyFd, TCOON);
    Deadline deadline = DeadlineIn(WRITE_WAIT_MS);
    int flags = fcntl(ttyFd, F_GETFL);
    if (flags != -1)
        fcntl(ttyFd, F_SETFL, flags | O_NONBLOCK);
    const Sequence* sequences[] = {&leaveAttributes, &toBottom, &runningModes,
                                     &leaveScreen, &oldSize};
    for (const Sequence* seq : sequences) {
        if (!WriteSequence(*seq, deadline))
            break;
    }
    if (flags != -1)
        fcntl(ttyFd, F_SETFL, flags);
    if (haveModes)
        tcsetattr(ttyFd, TCSANOW, &shellModes);
}

void InstallSignalHandlers()
{
    const int signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT,
                           SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
    for (int sig : signals) {
        struct sigaction old;
        if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN)
            continue;  // ignored by whoever started us (nohup, background job)
        struct sigaction act;
        std::memset(&act, 0, sizeof act);
        act.sa_handler = OnFatalSignal;
        sigfillset(&act.sa_mask);
        act.sa_flags = SA_RESETHAND;
        sigaction(sig, &act, nullptr);
    }
    // SIGTSTP/SIGCONT and SIGWINCH stay with ncurses: it leaves the
    // terminal before stopping and repaints after, and reports a resize
    // as KEY_RESIZE.
}
