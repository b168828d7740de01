// The presenter: lays shell text out in a window of the screen and runs the
// page-end dialogue of its mode.
#include <cstdio>
#include <cstring>

#include "platform/Console.h"
#include "platform/Keys.h"
#include "present/Markup.h"
#include "present/Presenter.h"
#include "platform/ShellQuit.h"

int16_t tpRecursing;
LayoutObserver* layoutObserver;
LayoutFault layoutFault;

namespace {

// A blank, the longest run, and the end mark.
constexpr int LINE_BUFFER_SIZE = 1 + MARKUP_RUN_MAX;

constexpr int STATUS_ROW = 25;
constexpr int PAGE_NUMBER_COL = 35;
constexpr int PAGE_NUMBER_FG = 14;
constexpr int PAGE_NUMBER_BG = 4;

const char menuStatus[] = "^FGF^BG4Press number to select ^TBF^TBF^TB3[ESC] to Quit^XX";
const char browseStatus[] = "^FGF^BG4ARROWS & PAGE keys^TB9^TBF^TBD[ESC] for menu^XX";
const char pageStatus[] = "^CE^FGF^BG4Press any key to continue.^XX";

// Working state of one call; a nested status-line call has its own.
struct Layout {
    const PresenterInfo& info;
    int mode;
    const char* text;  // start of the text: nothing before it is read
    const char* pos;   // read position
    int16_t col;       // an offset from winLeft while centring
    int16_t row;
    int16_t fg;
    int16_t bg;
    bool running;
    bool lineStart;
    bool centring;
    bool lineEnd;
    int16_t page;
    int16_t lastPage;
    bool readingSet = false;  // the page's first text is marked for readers
};

// Keeps tpRecursing cleared when a nested call ends, by return or by a
// failure that unwinds.
struct RecursionFlag {
    RecursionFlag() { tpRecursing = 1; }
    ~RecursionFlag() { tpRecursing = 0; }
    RecursionFlag(const RecursionFlag&) = delete;
    RecursionFlag& operator=(const RecursionFlag&) = delete;
};

// FAITHFUL(split-keys): an extended key is two keys here, its 0 and then
// its scan code, each taken or dropped on its own.
int ReadPlainKey()
{
    return GetKey() & 0xFF;
}

// An extended key answers its scan code.  FAITHFUL(letters-as-scan-codes):
// a plain key is compared as it is, so H, I, K, M, P and Q act as the page
// keys whose scan codes equal their character codes.
int ReadScanKey()
{
    int key = GetKey() & 0xFF;
    if (key == 0)
        key = GetKey() & 0xFF;
    return key;
}

void DrawStatusLine(const Layout& s, const char* status)
{
    PresenterInfo line{};
    // The presenter never writes through its record's pages.
    line.pages[0] = const_cast<char*>(status);
    line.winLeft = s.info.winLeft;
    line.winRight = s.info.winRight;
    line.winTop = s.info.winBottom;
    line.winBottom = s.info.winBottom;
    line.bgColor = static_cast<int8_t>(s.bg);
    line.fgColor = s.info.fgColor;
    RecursionFlag recursing;
    TextPresenter(line, TP_MENU);
}

void RestoreRecordColours(const Layout& s)
{
    SetForeground(s.info.fgColor);
    SetBackground(s.info.bgColor);
}

void DrawPageNumber(const Layout& s)
{
    MoveCursor(PAGE_NUMBER_COL, STATUS_ROW);
    SetForeground(PAGE_NUMBER_FG);
    SetBackground(PAGE_NUMBER_BG);
    char number[32];
    std::snprintf(number, sizeof number, "Page %d of %d", s.page + 1, s.lastPage + 1);
    ConsolePrint(number);
}

// Waits for ESC or a page key that can turn; answers false for ESC.
bool ChooseNextPage(Layout& s)
{
    for (;;) {
        int key = ReadScanKey();
        if (key == KB_ESC)
            return false;
        bool back = key == SCAN_PGUP || key == SCAN_LEFT || key == SCAN_UP;
        bool forward = key == SCAN_PGDN || key == SCAN_RIGHT || key == SCAN_DOWN;
        if (back && s.page > 0) {
            s.page--;
            return true;
        }
        if (forward && s.page < s.lastPage) {
            s.page++;
            return true;
        }
        // Any other key, and a turn past either end, is dropped unseen.
    }
}

// The page-end dialogue at an ^EP.  Answers true with a result when the
// call is to return it; false when drawing goes on (or the running flag
// was cleared).
bool PageEnd(Layout& s, int16_t& result)
{
    bool turned;
    if (tpRecursing) {
        layoutFault = LayoutFault::PAGE_END_IN_STATUS_LINE;
        ShellQuit("SHELL ERROR : Can't use ^EP when recursing!");
    }

    switch (s.mode) {
    case TP_MENU:
        DrawStatusLine(s, menuStatus);
        // Readers start at the status line's text, one cell right of the
        // blank that opens its run.
        SetReadingPosition(s.info.winLeft + 1, STATUS_ROW);
        RestoreRecordColours(s);
        for (;;) {
            int key = ReadPlainKey();
            if (key >= '1' && key <= '5') {
                result = static_cast<int16_t>(key - '0');
                return true;
            }
            if (key == KB_ESC) {
                result = 6;
                return true;
            }
        }
    case TP_BROWSE:
        DrawStatusLine(s, browseStatus);
        DrawPageNumber(s);
        RestoreRecordColours(s);
        // The mouse wheel turns pages here, one page a notch.
        SetWheelPaging(true);
        turned = ChooseNextPage(s);
        SetWheelPaging(false);
        if (!turned) {
            result = 0;
            return true;
        }
        // FAITHFUL(page-turn-carries): only the position and the screen
        // start afresh; centring, the line flags and the working colours
        // carry over to the new page.
        s.col = s.info.winLeft;
        s.row = s.info.winTop;
        s.pos = s.info.pages[s.page];
        s.readingSet = false;
        ShowBackground();
        return false;
    case TP_PAGE:
        DrawStatusLine(s, pageStatus);
        FlushKeyboard();
        ReadPlainKey();
        s.running = false;
        return false;
    case TP_ENTERESC:
        for (;;) {
            int key = ReadScanKey();
            if (key == KB_ESC || key == KB_ENTER) {
                result = key == KB_ENTER ? 1 : 0;
                return true;
            }
        }
    case TP_ANYKEY:
        result = ReadScanKey() == KB_ESC ? 0 : 1;
        return true;
    case TP_CHOOSE12:
        for (;;) {
            int key = ReadScanKey();
            if (key == KB_ESC || key == '1' || key == '2') {
                result = key == KB_ESC ? 0 : static_cast<int16_t>(key - '0');
                return true;
            }
        }
    default:
        // An unknown mode makes ^EP a no-op.
        return false;
    }
}

// One code, read whole from the read position.
bool DoCode(Layout& s, const MarkupCode& code, int16_t& result)
{
    if (layoutObserver)
        layoutObserver->Code(s.pos);
    if (CodeOpensLine(s.text, s.pos))
        s.lineStart = true;
    s.pos = code.next;

    if (code.Is("TB")) {
        s.col = static_cast<int16_t>(s.col + ParseHexDigits(code.args, 1));
    } else if (code.Is("CE")) {
        int width = s.info.winRight - s.info.winLeft + 1;
        // C++ division truncates toward zero, as the layout expects.
        s.col = static_cast<int16_t>((width - CountVisible(code.next)) / 2);
        s.centring = true;
    } else if (code.Is("BG")) {
        s.bg = static_cast<int16_t>(ParseHexDigits(code.args, 1));
        SetBackground(s.bg);
    } else if (code.Is("FG")) {
        s.fg = static_cast<int16_t>(ParseHexDigits(code.args, 1));
        SetForeground(s.fg);
    } else if (code.Is("EP")) {
        if (PageEnd(s, result))
            return true;
    } else if (code.Is("GX")) {
        s.col = static_cast<int16_t>(ParseHexDigits(code.args, 3));
    } else if (code.Is("GY")) {
        s.row = static_cast<int16_t>(ParseHexDigits(code.args, 3));
    } else if (code.Is("XX")) {
        s.running = false;
    }
    // Any other name: the three bytes are passed and nothing else happens.

    s.pos = SkipCodeLineEnd(s.pos, s.lineStart);
    return false;
}

// One run of text from the read position up to a LF, a caret, the NUL or
// the window's right edge.
void LayOutRun(Layout& s)
{
    s.lineStart = false;
    MarkupRun run = ScanRun(s.pos, s.col, s.info.winLeft, s.info.winRight);

    size_t n = static_cast<size_t>(run.end - s.pos);
    // FAITHFUL(status-row): every run of a status line lands on row 25,
    // whatever its codes and line ends say.
    if (tpRecursing)
        s.row = STATUS_ROW;
    // FAITHFUL(opening-blank): the run's opening blank stands on the cell
    // of the previous run's last character, so texts put a blank before a
    // code in a line.
    int col = s.centring ? s.info.winLeft + s.col : s.col;
    if (layoutObserver)
        layoutObserver->Run(s.pos, n, col, s.row);

    if (n > MARKUP_RUN_MAX) {
        layoutFault = LayoutFault::RUN_TOO_LONG;
        ShellQuit("SHELL ERROR : Print buffer string too long!");
    }
    char line[LINE_BUFFER_SIZE + 1];
    line[0] = ' ';
    std::memcpy(line + 1, s.pos, n);
    line[n + 1] = '\0';

    MoveCursor(col, s.row);
    ConsolePrint(line);
    if (!tpRecursing && !s.readingSet) {
        // A braille display reads where the hidden cursor rests: at the
        // first character of the page that is not a blank.
        for (size_t k = 1; k <= n; k++) {
            if (line[k] != ' ') {
                SetReadingPosition(col + static_cast<int>(k), s.row);
                s.readingSet = true;
                break;
            }
        }
    }

    s.pos = run.next;
    s.col = static_cast<int16_t>(run.column);
    if (run.lineEnd)
        s.centring = false;
    if (run.newLine) {
        // FAITHFUL(centring-offset): while centring stays on this is an
        // offset, so a centred line broken at the edge goes on from winLeft
        // + winLeft.
        s.col = s.info.winLeft;
        s.row = static_cast<int16_t>(s.row + 1);
    }
}

}  // namespace

void FlushKeyboard()
{
    while (KeyWaiting())
        GetKey();
}

// FAITHFUL(rows-unclipped): nothing keeps the rows within winBottom; a
// position off the screen leaves the cursor where the last write ended.
int16_t TextPresenter(const PresenterInfo& info, int mode)
{
    if (mode == TP_BROWSE || mode == TP_PAGE)
        mode = info.numPages > 1 ? TP_BROWSE : TP_PAGE;
    // No more pages than the table can index, whatever the record says.
    int numPages = info.numPages < TP_MAXPAGES ? info.numPages : TP_MAXPAGES - 1;

    Layout s{info, mode, info.pages[0], info.pages[0], info.winLeft, info.winTop,
             info.fgColor, info.bgColor, true, true, false, false,
             0, static_cast<int16_t>(numPages - 1)};
    SetForeground(info.fgColor);
    SetBackground(info.bgColor);

    while (s.running) {
        // DEVIATION: the text's NUL, or a code cut short by it, ends the
        // call; nothing at or past the NUL is read.
        if (*s.pos == '\0')
            break;
        if (*s.pos == '^') {
            MarkupCode code;
            if (!ReadCode(s.pos, code))
                break;
            int16_t result = 0;
            if (DoCode(s, code, result))
                return result;
        } else {
            LayOutRun(s);
        }
    }
    return 0;
}
