// The one way the terminal is put back.  endwin() cannot be called from a
// signal handler (it takes locks and writes through ncurses' buffers), so
// the sequences it would send are worked out once while the display
// starts, and the restore writes them with write(2) and resets the line
// discipline with tcsetattr, both async-signal-safe.
#include "platform/term/TermRestore.h"

#include <curses.h>
#include <signal.h>
#include <term.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/WriteAll.h"

namespace {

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

void WriteSequence(const Sequence& seq)
{
    size_t n = static_cast<size_t>(seq.length);
    if (n > 0)
        WriteAll(ttyFd, seq.bytes, n);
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
    WriteSequence(leaveAttributes);
    WriteSequence(toBottom);
    WriteSequence(leaveScreen);
    WriteSequence(oldSize);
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
