// The real terminal: the 80x25 console model shown through ncursesw on the
// controlling terminal, and its keys read as the PC keyboard gives them.
//
// The terminal is opened as /dev/tty, so standard output stays free for
// the texts the program writes there and may be redirected.  ncurses keeps
// the screen it last sent and sends only what changed; the model is copied
// into it only when its generation moved on or the window was resized.
// In a larger window the 80x25 screen sits in the middle, the rest black.
#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <term.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "platform/AttrMap.h"
#include "platform/Backend.h"
#include "platform/ConsoleModel.h"
#include "platform/Cp437.h"
#include "platform/GlyphChoice.h"
#include "platform/KeyDecoder.h"
#include "platform/WriteAll.h"
#include "platform/term/CupsPrinter.h"
#include "platform/term/TermRestore.h"

namespace {

constexpr int ESC_DELAY_MS = 25;
// A blocking read that keeps failing means the terminal is gone (its
// hang-up ignored); give up rather than spin.
constexpr int MAX_FAILED_READS = 100;
// How long a terminal asked to grow to 80x25 has to do it (xterm does it
// well within that); a terminal that ignores the request costs this much
// once, at start, before the notice shows.
constexpr int RESIZE_WAIT_MS = 1000;
constexpr int RESIZE_POLL_MS = 20;
const char programName[] = "starvane-shell";
// The first failure to write to standard output (an errno), 0 while none.
int stdoutError;
const char smallNotice[] = "Please make the window at least 80x25";
const char windowTitle[] = "Starvane Text Shell";
// Ctrl-L repaints the screen, as in less and vi; it is no key of the shell.
constexpr int KEY_REPAINT = 0x0C;

// One byte's glyph as ncurses draws it: a character and the attributes it
// needs (the alternate character set for line-drawing pieces).
struct Glyph {
    wchar_t ch;
    attr_t attrs;
};

SCREEN* termScreen;
FILE* ttyFile;
bool started;
bool repaintAll;
// The size notice is on the screen: keys are read and dropped.
bool noticeShown;
KeyDecoder keys;
// SIGWINCH writes a byte here, which wakes the wait for keys.
int resizePipe[2] = {-1, -1};
volatile sig_atomic_t resizePending;
unsigned shownGeneration;
// The model's cells as the window holds them, when drawnKnown: rows that
// have not changed since are not converted and handed over again.
uint8_t drawnCells[SCREEN_BYTES];
bool drawnKnown;
ColorDepth depth = DEPTH_NONE;
Glyph glyphs[256];
// Top left cell of the 80x25 screen in the window (0-based).
int originCol;
int originRow;
// The size asked for at start and the size to put back, when the window
// was smaller than 80x25.
int askedRows;
int askedCols;
int oldRows;
int oldCols;
bool windowResized;

[[noreturn]] void NoTerminal(const char* why, const char* detail)
{
    std::fprintf(stderr, "%s: no terminal: %s%s%s\n", programName, why, detail ? ": " : "",
                 detail ? detail : "");
    std::fflush(nullptr);
    // Nothing else to put away; skip the exit handlers, which would only
    // find what the failed terminal set-up left half built.
    _exit(1);
}

chtype LineChar(Cp437Line line)
{
    switch (line) {
    case LINE_HLINE: return ACS_HLINE;
    case LINE_VLINE: return ACS_VLINE;
    case LINE_ULCORNER: return ACS_ULCORNER;
    case LINE_URCORNER: return ACS_URCORNER;
    case LINE_LLCORNER: return ACS_LLCORNER;
    case LINE_LRCORNER: return ACS_LRCORNER;
    case LINE_LTEE: return ACS_LTEE;
    case LINE_RTEE: return ACS_RTEE;
    case LINE_TTEE: return ACS_TTEE;
    case LINE_BTEE: return ACS_BTEE;
    case LINE_PLUS: return ACS_PLUS;
    case LINE_BOARD: return ACS_BOARD;
    case LINE_CKBOARD: return ACS_CKBOARD;
    case LINE_BLOCK: return ACS_BLOCK;
    case LINE_DIAMOND: return ACS_DIAMOND;
    case LINE_BULLET: return ACS_BULLET;
    case LINE_DEGREE: return ACS_DEGREE;
    case LINE_PLMINUS: return ACS_PLMINUS;
    case LINE_UARROW: return ACS_UARROW;
    case LINE_DARROW: return ACS_DARROW;
    case LINE_LARROW: return ACS_LARROW;
    case LINE_RARROW: return ACS_RARROW;
    case LINE_LEQUAL: return ACS_LEQUAL;
    case LINE_GEQUAL: return ACS_GEQUAL;
    case LINE_PI: return ACS_PI;
    case LINE_STERLING: return ACS_STERLING;
    case LINE_NONE: break;
    }
    return 0;
}

// Whether the locale can write the character in one terminal column.
bool Showable(char32_t ch)
{
    char bytes[MB_LEN_MAX];
    std::mbstate_t state{};
    auto wide = static_cast<wchar_t>(ch);
    return wcrtomb(bytes, wide, &state) != static_cast<size_t>(-1) && wcwidth(wide) == 1;
}

// Decides once how each byte is drawn (platform/GlyphChoice.h).
void BuildGlyphs()
{
    GlyphSet set = ChooseGlyphSet(std::getenv("STARVANE_ASCII"), std::getenv("TERM"));
    for (int b = 0; b < 256; b++) {
        GlyphChoice choice = ChooseGlyph(static_cast<uint8_t>(b), set, Showable);
        if (choice.kind == GlyphChoice::LINE) {
            chtype line = LineChar(choice.line);
            glyphs[b] = {static_cast<wchar_t>(line & A_CHARTEXT), line & A_ATTRIBUTES};
        } else {
            glyphs[b] = {static_cast<wchar_t>(choice.ch), A_NORMAL};
        }
    }
}

// Colour pairs are taken as attributes first show up, by alloc_pair, which
// finds a pair of the same colours or allocates one; this keeps within the
// 64 pairs of an eight-colour terminal.
struct AttrCache {
    bool known[128];
    short pair[128];
};

void CellLook(AttrCache& cache, uint8_t attr, attr_t& attrs, short& pair)
{
    TermAttr look = MapAttribute(attr, depth);
    attrs = A_NORMAL;
    if (look.bold)
        attrs |= A_BOLD;
    // Bit 7 is shown as blinking text (SGR blink), as on a PC whose video
    // card is set for blink; terminals that cannot blink show it steady.
    if (look.blink)
        attrs |= A_BLINK;
    if (look.reverse)
        attrs |= A_REVERSE;
    pair = 0;
    if (depth == DEPTH_NONE)
        return;
    int index = attr & 0x7F;
    if (!cache.known[index]) {
        int p = alloc_pair(look.fg, look.bg);
        cache.pair[index] = static_cast<short>(p > 0 ? p : 0);
        cache.known[index] = true;
    }
    pair = cache.pair[index];
}

// The window around the 80x25 screen is black; the notice for a small
// window is written in light grey on it.
constexpr uint8_t MARGIN_ATTR = 0x07;

void SetMargin(AttrCache& cache)
{
    attr_t attrs;
    short pair;
    CellLook(cache, MARGIN_ATTR, attrs, pair);
    cchar_t blank;
    wchar_t text[2] = {L' ', L'\0'};
    setcchar(&blank, text, attrs, pair, nullptr);
    wbkgrndset(stdscr, &blank);
}

// After the window is cleared it holds the margin blank everywhere, which
// is what a blank in the margin's attribute looks like.
void NoteCleared()
{
    constexpr uint8_t BLANK = 0x20;
    drawnKnown = glyphs[BLANK].ch == L' ' && glyphs[BLANK].attrs == A_NORMAL;
    for (size_t i = 0; i < SCREEN_BYTES; i += 2) {
        drawnCells[i] = BLANK;
        drawnCells[i + 1] = MARGIN_ATTR;
    }
}

void DrawModel()
{
    const ConsoleState& s = ConsoleSnapshot();
    AttrCache cache{};
    cchar_t line[SCREEN_COLS];
    constexpr size_t ROW_BYTES = SCREEN_COLS * 2;
    for (int row = 1; row <= SCREEN_ROWS; row++) {
        const uint8_t* cells = s.cells + (row - 1) * ROW_BYTES;
        uint8_t* drawn = drawnCells + (row - 1) * ROW_BYTES;
        if (drawnKnown && std::memcmp(cells, drawn, ROW_BYTES) == 0)
            continue;
        std::memcpy(drawn, cells, ROW_BYTES);
        for (int c = 0; c < SCREEN_COLS; c++) {
            uint8_t ch = cells[2 * c];
            uint8_t attr = cells[2 * c + 1];
            // Most cells repeat the one before (runs of blanks and rules).
            if (c > 0 && ch == cells[2 * c - 2] && attr == cells[2 * c - 1]) {
                line[c] = line[c - 1];
                continue;
            }
            const Glyph& g = glyphs[ch];
            attr_t attrs;
            short pair;
            CellLook(cache, attr, attrs, pair);
            wchar_t text[2] = {g.ch, L'\0'};
            setcchar(&line[c], text, attrs | g.attrs, pair, nullptr);
        }
        mvwadd_wchnstr(stdscr, originRow + row - 1, originCol, line, SCREEN_COLS);
    }
    drawnKnown = true;
    if (s.cursorShape == CURSOR_NONE) {
        curs_set(0);
        // The hidden cursor rests where a braille display or a screen
        // reader should read.
        if (s.readCol > 0)
            wmove(stdscr, originRow + s.readRow - 1, originCol + s.readCol - 1);
        else
            wmove(stdscr, originRow + s.row - 1, originCol + s.col - 1);
    } else {
        curs_set(1);
        wmove(stdscr, originRow + s.row - 1, originCol + s.col - 1);
    }
}

void DrawSmallNotice()
{
    drawnKnown = false;
    werase(stdscr);
    curs_set(0);
    int width = COLS > 0 ? COLS : 1;
    int length = static_cast<int>(sizeof smallNotice - 1);
    for (int at = 0, row = 0; at < length && row < LINES; at += width, row++)
        mvwaddnstr(stdscr, row, 0, smallNotice + at, width);
}

// Brings the terminal up to date with the model: a no-op when nothing
// changed since the last time, and once the terminal has been put back.
void Render()
{
    const ConsoleState& s = ConsoleSnapshot();
    if (!started || !RestoreArmed() || (!repaintAll && s.generation == shownGeneration))
        return;
    bool fits = LINES >= SCREEN_ROWS && COLS >= SCREEN_COLS;
    if (repaintAll) {
        originCol = fits ? (COLS - SCREEN_COLS) / 2 : 0;
        originRow = fits ? (LINES - SCREEN_ROWS) / 2 : 0;
        AttrCache cache{};
        SetMargin(cache);
        werase(stdscr);
        NoteCleared();
    }
    noticeShown = !fits;
    if (fits)
        DrawModel();
    else
        DrawSmallNotice();
    shownGeneration = s.generation;
    repaintAll = false;
    wrefresh(stdscr);
}

// NO_COLOR (set and not empty) asks for no colours; STARVANE_COLOR=always
// asks for them anyway.
bool ColorsWanted()
{
    const char* force = std::getenv("STARVANE_COLOR");
    if (force && std::strcmp(force, "always") == 0)
        return true;
    const char* none = std::getenv("NO_COLOR");
    return !(none && *none);
}

void SetUpColors()
{
    depth = DEPTH_NONE;
    if (!ColorsWanted() || !has_colors() || start_color() == ERR)
        return;
    depth = DepthForColors(COLORS);
}

// A string capability of the loaded terminal description; null when it
// has none.
const char* StringCap(const char* name)
{
    const char* cap = tigetstr(name);
    return cap == reinterpret_cast<char*>(-1) ? nullptr : cap;
}

// Refuses, before anything is sent, a terminal the screen cannot be drawn
// on: an unknown type, or one that cannot put the cursor at a cell (a
// printing terminal, TERM=dumb, an editor's shell buffer).
void CheckTerminalType(int fd)
{
    const char* term = std::getenv("TERM");
    const char* name = term && *term ? term : "(TERM not set)";
    int err = 0;
    if (setupterm(nullptr, fd, &err) != OK) {
        if (err == 0)
            NoTerminal("unknown terminal type", name);
        NoTerminal("no terminal description found for", name);
    }
    bool placeable = StringCap("cup") != nullptr && tigetflag("hc") <= 0 && tigetflag("gn") <= 0;
    del_curterm(cur_term);
    if (!placeable) {
        std::fprintf(stderr,
                     "%s: the terminal \"%s\" cannot place the cursor on the screen; "
                     "run the shell in a full-screen terminal\n",
                     programName, name);
        std::fflush(nullptr);
        _exit(1);
    }
}

bool WindowSize(int fd, int& rows, int& cols)
{
    struct winsize ws;
    if (ioctl(fd, TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0 || ws.ws_col == 0)
        return false;
    rows = ws.ws_row;
    cols = ws.ws_col;
    return true;
}

// A window smaller than 80x25 is asked to grow (the window operation
// CSI 8;rows;cols t, which xterm honours when window operations are
// allowed and most other terminals ignore), and given a moment to do it.
// It is put back on the way out only if it did grow.
void AskForFullSize(int fd)
{
    int rows;
    int cols;
    if (!WindowSize(fd, rows, cols) || (rows >= SCREEN_ROWS && cols >= SCREEN_COLS))
        return;
    oldRows = rows;
    oldCols = cols;
    askedRows = rows > SCREEN_ROWS ? rows : SCREEN_ROWS;
    askedCols = cols > SCREEN_COLS ? cols : SCREEN_COLS;
    char request[40];
    int n = std::snprintf(request, sizeof request, "\033[8;%d;%dt", askedRows, askedCols);
    // A signal while the terminal may be resizing puts the old size back.
    RestoreSetWindowSize(oldRows, oldCols);
    if (write(fd, request, static_cast<size_t>(n)) == n) {
        for (int waited = 0; waited < RESIZE_WAIT_MS; waited += RESIZE_POLL_MS) {
            struct timespec pause = {0, RESIZE_POLL_MS * 1000000L};
            nanosleep(&pause, nullptr);
            if (WindowSize(fd, rows, cols) && rows == askedRows && cols == askedCols) {
                windowResized = true;
                return;
            }
        }
    }
    RestoreSetWindowSize(0, 0);
}

// The window has the size asked for at start, perhaps late: put the old
// size back on the way out.
void NoteWindowSize()
{
    RestoreSetBottomRow(LINES - 1);
    if (!windowResized && askedRows > 0 && LINES == askedRows && COLS == askedCols)
        windowResized = true;
    if (windowResized)
        RestoreSetWindowSize(oldRows, oldCols);
}

// XON/XOFF off while the shell runs: Ctrl-S and Ctrl-Q arrive as keys
// (which no screen acts on) instead of freezing the shell's output.  The
// modes saved at start bring the user's setting back on every way out;
// ncurses keeps this as the program's mode across a stop and continue.
void NoFlowControl()
{
    struct termios modes;
    if (tcgetattr(TerminalFd(), &modes) != 0 || (modes.c_iflag & IXON) == 0)
        return;
    modes.c_iflag &= ~static_cast<tcflag_t>(IXON);
    if (tcsetattr(TerminalFd(), TCSANOW, &modes) == 0)
        def_prog_mode();
}

// The character of a byte in a single-byte locale, for keys typed in it.
uint32_t LocaleByte(uint8_t byte)
{
    wint_t ch = btowc(byte);
    return ch == WEOF ? 0xFFFD : static_cast<uint32_t>(ch);
}

// The key decoder for the locale, with the keys of the terminal's
// description on top of the forms every terminal is read in.
void SetUpKeys()
{
    bool utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    keys = KeyDecoder(utf8 || MB_CUR_MAX > 1 ? nullptr : LocaleByte);
    const struct {
        const char* cap;
        int scan;
    } caps[] = {
        {"kcuu1", SCAN_UP},   {"kcud1", SCAN_DOWN}, {"kcub1", SCAN_LEFT}, {"kcuf1", SCAN_RIGHT},
        {"khome", SCAN_HOME}, {"kend", SCAN_END},   {"kpp", SCAN_PGUP},   {"knp", SCAN_PGDN},
        {"kich1", SCAN_INS},  {"kdch1", SCAN_DEL},  {"kcbt", SCAN_BACKTAB},
        {"kf1", SCAN_F1},     {"kf2", SCAN_F1 + 1}, {"kf3", SCAN_F1 + 2}, {"kf4", SCAN_F1 + 3},
        {"kf5", SCAN_F1 + 4}, {"kf6", SCAN_F1 + 5}, {"kf7", SCAN_F1 + 6}, {"kf8", SCAN_F1 + 7},
        {"kf9", SCAN_F1 + 8}, {"kf10", SCAN_F1 + 9}, {"kf11", SCAN_F11}, {"kf12", SCAN_F12},
    };
    for (const auto& c : caps) {
        if (const char* seq = StringCap(c.cap))
            keys.AddKeyString(seq, PC_KEY_EXTENDED | c.scan);
    }
}

// Whether the terminal shows a title: its description says how to set a
// status line, or it is of a kind that has a title bar.
bool HasTitle()
{
    if (StringCap("tsl") != nullptr)
        return true;
    const char* term = std::getenv("TERM");
    const char* const titled[] = {"xterm", "rxvt", "gnome", "konsole", "vte", "alacritty",
                                  "kitty", "foot", "tmux", "putty", "st-", "wezterm"};
    for (const char* kind : titled) {
        if (term && std::strncmp(term, kind, std::strlen(kind)) == 0)
            return true;
    }
    return false;
}

// What switches the running modes on and off (see SetUpRunningModes).
char runningOn[256];
char runningOff[64];
struct sigaction cursesStop;

// A stop (Ctrl-Z) switches the running modes off around ncurses' own
// handling, which leaves the full-screen mode, stops, and comes back:
// the shell the user returns to gets no mouse reports and its title.
// Only write(2) is added, which is safe in a signal handler.
void OnStop(int sig)
{
    int savedErrno = errno;
    WriteAll(TerminalFd(), runningOff, std::strlen(runningOff));
    cursesStop.sa_handler(sig);
    WriteAll(TerminalFd(), runningOn, std::strlen(runningOn));
    errno = savedErrno;
}

void WrapStopHandler()
{
    struct sigaction current;
    if (sigaction(SIGTSTP, nullptr, &current) != 0 || current.sa_handler == SIG_DFL
        || current.sa_handler == SIG_IGN || (current.sa_flags & SA_SIGINFO) != 0)
        return;
    cursesStop = current;
    current.sa_handler = OnStop;
    sigaction(SIGTSTP, &current, nullptr);
}

// The modes switched on while the shell runs: mouse reports (for the
// wheel; SGR form) and the window title, the old one kept on the
// terminal's title stack.  The restore switches them off again.
void SetUpRunningModes()
{
    char* on = runningOn;
    char* off = runningOff;
    std::strcpy(on, "\033[?1000h\033[?1006h");
    std::strcpy(off, "\033[?1006l\033[?1000l");
    if (HasTitle()) {
        // Pushed and popped here whether or not the description's smcup
        // and rmcup do it too: the pairs balance in either order.
        std::strcat(on, "\033[22;0t");
        std::strcat(off, "\033[23;0t");
        const char* tsl = StringCap("tsl");
        const char* fsl = StringCap("fsl");
        size_t n = std::strlen(on);
        size_t room = sizeof runningOn - n;
        if (tsl != nullptr && fsl != nullptr) {
            std::snprintf(on + n, room, "%s%s%s", tiparm(tsl, 0), windowTitle, fsl);
        } else {
            std::snprintf(on + n, room, "\033]2;%s\007", windowTitle);
        }
    }
    RestoreSetRunningModes(off);
    WriteAll(TerminalFd(), on, std::strlen(on));
    WrapStopHandler();
}

void OnResize(int)
{
    int savedErrno = errno;
    resizePending = 1;
    char byte = 0;
    if (write(resizePipe[1], &byte, 1) < 0) {
        // The pipe is full: a wake-up is pending anyway.
    }
    errno = savedErrno;
}

// A resize wakes the wait for keys through a pipe.  Installed before
// ncurses starts, which then leaves SIGWINCH to us.
void CatchResize()
{
    if (pipe2(resizePipe, O_NONBLOCK | O_CLOEXEC) != 0)
        NoTerminal("cannot make a pipe", std::strerror(errno));
    struct sigaction act;
    std::memset(&act, 0, sizeof act);
    act.sa_handler = OnResize;
    sigemptyset(&act.sa_mask);
    sigaction(SIGWINCH, &act, nullptr);
}

void TakeResize()
{
    char drain[64];
    while (read(resizePipe[0], drain, sizeof drain) > 0) {
    }
    resizePending = 0;
    int rows;
    int cols;
    if (WindowSize(TerminalFd(), rows, cols))
        resizeterm(rows, cols);
    NoteWindowSize();
    repaintAll = true;
}

enum WaitResult { WAIT_INPUT, WAIT_RESIZE, WAIT_TIMEOUT, WAIT_INTERRUPTED, WAIT_FAILED };

WaitResult WaitForInput(int timeoutMs)
{
    struct pollfd fds[2] = {{TerminalFd(), POLLIN, 0}, {resizePipe[0], POLLIN, 0}};
    int n = poll(fds, 2, timeoutMs);
    if (n < 0)
        return errno != EINTR ? WAIT_FAILED : resizePending ? WAIT_RESIZE : WAIT_INTERRUPTED;
    if (n == 0)
        return WAIT_TIMEOUT;
    if (fds[1].revents & POLLIN)
        return WAIT_RESIZE;
    return WAIT_INPUT;
}

[[noreturn]] void LostTerminal()
{
    BackendRestore();
    std::fprintf(stderr, "%s: lost the terminal\n", programName);
    ProgramExit(1);
}

}  // namespace

void BackendStartDisplay()
{
    if (started) {
        repaintAll = true;
        return;
    }
    // Only the character set is taken from the environment: it decides how
    // glyphs are written and keys decoded.  Number formats stay "C".
    std::setlocale(LC_CTYPE, "");
    int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        NoTerminal("cannot open /dev/tty", std::strerror(errno));
    CheckTerminalType(fd);
    struct termios modes;
    if (tcgetattr(fd, &modes) != 0)
        NoTerminal("cannot read the terminal's modes", std::strerror(errno));
    RestoreSaveModes(fd, modes);
    ttyFile = fdopen(fd, "r+");
    if (!ttyFile)
        NoTerminal("cannot open /dev/tty", std::strerror(errno));
    InstallSignalHandlers();
    CatchResize();
    // From here the terminal has something to put back.
    RestoreArm();
    AskForFullSize(fd);
    // A lone ESC arrives after 25 ms instead of ncurses' second; an ESCDELAY
    // in the environment still wins, as newterm reads it afterwards.
    set_escdelay(ESC_DELAY_MS);
    termScreen = newterm(nullptr, ttyFile, ttyFile);
    if (!termScreen) {
        RestoreTerminal();
        const char* term = std::getenv("TERM");
        NoTerminal("unknown terminal type", term && *term ? term : "(TERM not set)");
    }
    set_term(termScreen);
    SetUpRunningModes();
    RestorePrepare();
    NoteWindowSize();
    started = true;
    cbreak();
    noecho();
    nonl();
    // Keys are read from the terminal by the key decoder; the keypad stays
    // in its numeric mode, as a PC's with Num Lock on.  Typed-ahead keys do
    // not cut an update short.
    typeahead(-1);
    intrflush(stdscr, FALSE);
    NoFlowControl();
    leaveok(stdscr, FALSE);
    SetUpColors();
    SetUpKeys();
    BuildGlyphs();
    repaintAll = true;
}

void BackendShow()
{
    Render();
}

int BackendReadKey(bool wait)
{
    if (!started)
        BackendStartDisplay();
    int failures = 0;
    int escDelay = get_escdelay();
    for (;;) {
        Render();
        int key = keys.Next();
        if (key == KEY_REPAINT) {
            clearok(curscr, TRUE);
            repaintAll = true;
            continue;
        }
        // Keys typed while the notice asks for a larger window were typed
        // at a screen the user could not see.
        if (key != PC_KEY_NONE && !noticeShown)
            return key;
        if (key != PC_KEY_NONE)
            continue;
        int timeout = keys.Holding() ? escDelay : wait ? -1 : 0;
        switch (WaitForInput(timeout)) {
        case WAIT_INPUT: {
            char bytes[128];
            ssize_t n = read(TerminalFd(), bytes, sizeof bytes);
            if (n > 0) {
                failures = 0;
                keys.Feed(bytes, static_cast<size_t>(n));
            } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
                // End of input or an error: the terminal hung up.
                if (++failures > MAX_FAILED_READS)
                    LostTerminal();
            }
            break;
        }
        case WAIT_RESIZE:
            TakeResize();
            break;
        case WAIT_TIMEOUT:
            if (keys.Holding())
                keys.Expire();
            else if (!wait)
                return PC_KEY_NONE;
            break;
        case WAIT_INTERRUPTED:
            break;
        case WAIT_FAILED:
            if (++failures > MAX_FAILED_READS)
                LostTerminal();
            break;
        }
    }
}

void BackendBeep()
{
    if (started && RestoreArmed())
        beep();
}

void BackendRestore()
{
    RestoreTerminal();
}

void StdoutWrite(const char* data, size_t n)
{
    std::fflush(stdout);
    if (!WriteAll(STDOUT_FILENO, data, n) && stdoutError == 0)
        stdoutError = errno;
}

bool StdoutFinish()
{
    if (std::fflush(stdout) != 0 && stdoutError == 0)
        stdoutError = errno;
    if (stdoutError == 0)
        return true;
    std::fprintf(stderr, "%s: write error: %s\n", programName, std::strerror(stdoutError));
    return false;
}

void BackendReset()
{
}

void ProgramExit(int status)
{
    CupsLetGo();
    BackendRestore();
    std::fflush(nullptr);
    std::exit(status);
}
