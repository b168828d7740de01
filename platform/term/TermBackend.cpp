// The real terminal: the 80x25 console model shown through ncursesw on the
// controlling terminal, and its keys read as the PC keyboard gives them.
//
// The terminal is opened as /dev/tty, so standard output stays free for
// the texts the program writes there and may be redirected.  ncurses keeps
// the screen it last sent and sends only what changed; the model is copied
// into it only when its generation moved on or the window was resized.
#include <curses.h>
#include <fcntl.h>
#include <signal.h>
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
#include "platform/KeyMap.h"

static_assert(NC_KEY_DOWN == KEY_DOWN && NC_KEY_UP == KEY_UP && NC_KEY_LEFT == KEY_LEFT
              && NC_KEY_RIGHT == KEY_RIGHT && NC_KEY_HOME == KEY_HOME
              && NC_KEY_BACKSPACE == KEY_BACKSPACE && NC_KEY_F0 == KEY_F0 && NC_KEY_DC == KEY_DC
              && NC_KEY_IC == KEY_IC && NC_KEY_NPAGE == KEY_NPAGE && NC_KEY_PPAGE == KEY_PPAGE
              && NC_KEY_ENTER == KEY_ENTER && NC_KEY_LL == KEY_LL && NC_KEY_A1 == KEY_A1
              && NC_KEY_A3 == KEY_A3 && NC_KEY_B2 == KEY_B2 && NC_KEY_C1 == KEY_C1
              && NC_KEY_C3 == KEY_C3 && NC_KEY_BTAB == KEY_BTAB && NC_KEY_BEG == KEY_BEG
              && NC_KEY_END == KEY_END && NC_KEY_FIND == KEY_FIND && NC_KEY_SELECT == KEY_SELECT
              && NC_KEY_RESIZE == KEY_RESIZE,
              "KeyMap's key codes differ from this curses library's");

namespace {

constexpr int ESC_DELAY_MS = 25;
// A blocking read that keeps failing means the terminal is gone (its
// hang-up ignored); give up rather than spin.
constexpr int MAX_FAILED_READS = 100;
const char smallNotice[] = "Please make the window at least 80x25";

// One byte's glyph as ncurses draws it: a character and the attributes it
// needs (the alternate character set for line-drawing pieces).
struct Glyph {
    wchar_t ch;
    attr_t attrs;
};

SCREEN* termScreen;
FILE* ttyFile;
volatile sig_atomic_t cursesActive;  // between newterm/refresh and endwin
bool started;
bool repaintAll;
unsigned shownGeneration;
ColorDepth depth = DEPTH_NONE;
Glyph glyphs[256];

[[noreturn]] void NoTerminal(const char* why, const char* detail)
{
    std::fprintf(stderr, "starvane-shell: no terminal: %s%s%s\n", why, detail ? ": " : "",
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
bool Showable(wchar_t ch)
{
    char bytes[MB_LEN_MAX];
    std::mbstate_t state{};
    return wcrtomb(bytes, ch, &state) != static_cast<size_t>(-1) && wcwidth(ch) == 1;
}

// Decides once how each byte is drawn.  Under a UTF-8 locale every glyph
// is its Unicode character; under another one (a legacy code page, or
// plain ASCII when no locale is set) a glyph the locale cannot write
// becomes the terminal's line-drawing piece or else an ASCII look-alike.
void BuildGlyphs()
{
    for (int b = 0; b < 256; b++) {
        uint8_t byte = static_cast<uint8_t>(b);
        wchar_t uni = static_cast<wchar_t>(Cp437ToUnicode(byte));
        if (Showable(uni)) {
            glyphs[b] = {uni, A_NORMAL};
            continue;
        }
        chtype line = LineChar(Cp437LineGlyph(byte));
        if (line != 0) {
            glyphs[b] = {static_cast<wchar_t>(line & A_CHARTEXT), line & A_ATTRIBUTES};
            continue;
        }
        glyphs[b] = {static_cast<wchar_t>(Cp437Ascii(byte)), A_NORMAL};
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

void DrawModel()
{
    const ConsoleState& s = ConsoleSnapshot();
    AttrCache cache{};
    cchar_t line[SCREEN_COLS];
    for (int row = 1; row <= SCREEN_ROWS; row++) {
        for (int col = 1; col <= SCREEN_COLS; col++) {
            const Glyph& g = glyphs[CellChar(s, col, row)];
            attr_t attrs;
            short pair;
            CellLook(cache, CellAttr(s, col, row), attrs, pair);
            wchar_t text[2] = {g.ch, L'\0'};
            setcchar(&line[col - 1], text, attrs | g.attrs, pair, nullptr);
        }
        mvwadd_wchnstr(stdscr, row - 1, 0, line, SCREEN_COLS);
    }
    if (s.cursorShape == CURSOR_NONE) {
        curs_set(0);
    } else {
        curs_set(1);
        wmove(stdscr, s.row - 1, s.col - 1);
    }
}

void DrawSmallNotice()
{
    werase(stdscr);
    curs_set(0);
    int width = COLS > 0 ? COLS : 1;
    int length = static_cast<int>(sizeof smallNotice - 1);
    for (int at = 0, row = 0; at < length && row < LINES; at += width, row++)
        mvwaddnstr(stdscr, row, 0, smallNotice + at, width);
}

// Brings the terminal up to date with the model: a no-op when nothing
// changed since the last time.
void Render()
{
    if (!started)
        return;
    const ConsoleState& s = ConsoleSnapshot();
    if (cursesActive && !repaintAll && s.generation == shownGeneration)
        return;
    cursesActive = 1;
    if (repaintAll)
        werase(stdscr);
    if (LINES < SCREEN_ROWS || COLS < SCREEN_COLS)
        DrawSmallNotice();
    else
        DrawModel();
    shownGeneration = s.generation;
    repaintAll = false;
    wrefresh(stdscr);
}

// Fatal and terminating signals: put the terminal back, then let the
// signal take its default course (the handler is reset on entry).
void OnFatalSignal(int sig)
{
    if (cursesActive) {
        cursesActive = 0;
        endwin();
    }
    raise(sig);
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
        sigemptyset(&act.sa_mask);
        act.sa_flags = SA_RESETHAND;
        sigaction(sig, &act, nullptr);
    }
    // SIGTSTP/SIGCONT and SIGWINCH stay with ncurses: it leaves the
    // terminal before stopping and repaints after, and reports a resize
    // as KEY_RESIZE.
}

// Cursor keys, Home and End in both forms xterm sends them (normal and
// application cursor mode) and the VT220/rxvt Home and End, for terminal
// descriptions that list only one form.  The keypad mode that picks the
// form is not always what the description expects: after a stop and
// continue ncurses does not switch it back on.
void DefineExtraKeys()
{
    struct Extra {
        const char* seq;
        int code;
    };
    const Extra extras[] = {
        {"\033[A", KEY_UP},    {"\033[B", KEY_DOWN},  {"\033[C", KEY_RIGHT}, {"\033[D", KEY_LEFT},
        {"\033OA", KEY_UP},    {"\033OB", KEY_DOWN},  {"\033OC", KEY_RIGHT}, {"\033OD", KEY_LEFT},
        {"\033[H", KEY_HOME},  {"\033[F", KEY_END},   {"\033OH", KEY_HOME},  {"\033OF", KEY_END},
        {"\033[1~", KEY_HOME}, {"\033[4~", KEY_END},  {"\033[7~", KEY_HOME}, {"\033[8~", KEY_END},
    };
    for (const Extra& e : extras) {
        if (key_defined(e.seq) == 0)
            define_key(e.seq, e.code);
    }
}

void SetUpColors()
{
    depth = DEPTH_NONE;
    if (!has_colors() || start_color() == ERR)
        return;
    depth = DepthForColors(COLORS);
}

enum ReadResult { READ_KEY, READ_DROPPED, READ_RESIZE, READ_NOTHING };

// One key from the terminal as its PC code in key.
ReadResult ReadOneKey(int& key)
{
    wint_t ch;
    int kind = wget_wch(stdscr, &ch);
    if (kind == KEY_CODE_YES) {
        if (ch == KEY_RESIZE)
            return READ_RESIZE;
        key = MapFunctionKey(static_cast<int>(ch));
    } else if (kind == OK) {
        key = MapCharKey(static_cast<uint32_t>(ch));
    } else {
        return READ_NOTHING;
    }
    return key == PC_KEY_NONE ? READ_DROPPED : READ_KEY;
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
    ttyFile = fdopen(fd, "r+");
    if (!ttyFile)
        NoTerminal("cannot open /dev/tty", std::strerror(errno));
    InstallSignalHandlers();
    // A lone ESC arrives after 25 ms instead of ncurses' second; an ESCDELAY
    // in the environment still wins, as newterm reads it afterwards.
    set_escdelay(ESC_DELAY_MS);
    termScreen = newterm(nullptr, ttyFile, ttyFile);
    if (!termScreen) {
        const char* term = std::getenv("TERM");
        NoTerminal("unknown terminal type", term && *term ? term : "(TERM not set)");
    }
    set_term(termScreen);
    cursesActive = 1;
    started = true;
    cbreak();
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    keypad(stdscr, TRUE);
    leaveok(stdscr, FALSE);
    SetUpColors();
    DefineExtraKeys();
    BuildGlyphs();
    repaintAll = true;
}

void BackendShow()
{
    if (cursesActive)
        Render();
}

int BackendReadKey(bool wait)
{
    if (!started)
        BackendStartDisplay();
    int failures = 0;
    for (;;) {
        Render();
        wtimeout(stdscr, wait ? -1 : 0);
        int key = PC_KEY_NONE;
        switch (ReadOneKey(key)) {
        case READ_KEY:
            return key;
        case READ_RESIZE:
            repaintAll = true;
            break;
        case READ_DROPPED:
            failures = 0;
            break;
        case READ_NOTHING:
            if (!wait)
                return PC_KEY_NONE;
            // A blocking read ends without a key after a signal; one that
            // keeps failing means the terminal is gone.
            if (++failures > MAX_FAILED_READS) {
                BackendRestore();
                std::fprintf(stderr, "starvane-shell: lost the terminal\n");
                std::fflush(nullptr);
                std::exit(1);
            }
            break;
        }
    }
}

void BackendBeep()
{
    if (started && cursesActive)
        beep();
}

void BackendRestore()
{
    if (!started || !cursesActive)
        return;
    cursesActive = 0;
    endwin();
}

void StdoutWrite(const char* data, size_t n)
{
    std::fflush(stdout);
    while (n > 0) {
        ssize_t done = write(STDOUT_FILENO, data, n);
        if (done < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        data += done;
        n -= static_cast<size_t>(done);
    }
}

void ProgramExit(int status)
{
    BackendRestore();
    std::fflush(nullptr);
    std::exit(status);
}
