// The 80x25 console model.  Pure state; the back end shows it and supplies keys.
#include "platform/ConsoleModel.h"

#include <cstring>

#include "platform/Backend.h"

namespace {

ConsoleState state;
int pendingScan = -1;   // scan code of an extended key whose 0 was read
int peekedKey = PC_KEY_NONE;  // key fetched by KeyWaiting, not yet read
bool wheelPaging;  // a wheel notch reads as a page key

// The next key from the back end; a wheel notch is a page key while paging
// asked for it, and no key otherwise.
int ReadBackendKey(bool wait)
{
    for (;;) {
        int key = BackendReadKey(wait);
        if (key != PC_KEY_WHEEL_UP && key != PC_KEY_WHEEL_DOWN)
            return key;
        if (wheelPaging)
            return PC_KEY_EXTENDED | (key == PC_KEY_WHEEL_UP ? SCAN_PGUP : SCAN_PGDN);
    }
}

void BlankCells(uint8_t attr)
{
    for (size_t i = 0; i < SCREEN_BYTES; i += 2) {
        state.cells[i] = ' ';
        state.cells[i + 1] = attr;
    }
}

void ScrollUp()
{
    constexpr size_t rowBytes = SCREEN_COLS * 2;
    std::memmove(state.cells, state.cells + rowBytes, SCREEN_BYTES - rowBytes);
    for (size_t i = SCREEN_BYTES - rowBytes; i < SCREEN_BYTES; i += 2) {
        state.cells[i] = ' ';
        state.cells[i + 1] = state.attr;
    }
}

void LineFeed()
{
    if (state.row == SCREEN_ROWS)
        ScrollUp();
    else
        state.row++;
}

void PutGlyph(uint8_t ch)
{
    size_t at = ((state.row - 1) * SCREEN_COLS + (state.col - 1)) * 2;
    state.cells[at] = ch;
    state.cells[at + 1] = state.attr;
    if (++state.col > SCREEN_COLS) {
        state.col = 1;
        LineFeed();
    }
}

void PutByte(uint8_t ch)
{
    switch (ch) {
    case 7:
        BackendBeep();
        break;
    case 8:
        if (state.col > 1)
            state.col--;
        break;
    case 13:
        state.col = 1;
        break;
    case 10:
        LineFeed();
        break;
    default:
        PutGlyph(ch);
        break;
    }
}

struct Init {
    Init() { ConsoleReset(); }
} init;

}  // namespace

const ConsoleState& ConsoleSnapshot()
{
    return state;
}

void ConsoleReset()
{
    std::memset(&state, 0, sizeof state);
    state.attr = 0x07;
    state.col = 1;
    state.row = 1;
    state.cursorShape = CURSOR_NORMAL;
    BlankCells(0x07);
    pendingScan = -1;
    peekedKey = PC_KEY_NONE;
    wheelPaging = false;
}

void SetColorTextMode()
{
    BackendStartDisplay();
    state.textMode = true;
    BlankCells(0x07);
    state.col = 1;
    state.row = 1;
    state.readCol = 0;
    state.readRow = 0;
    state.generation++;
}

void ClearScreen()
{
    BlankCells(state.attr);
    state.col = 1;
    state.row = 1;
    state.readCol = 0;
    state.readRow = 0;
    state.generation++;
}

void SetForeground(int color)
{
    state.attr = static_cast<uint8_t>((state.attr & 0x70) | (color & 0x8F));
}

// FAITHFUL(background-bits): only three bits, so ^BG 8-F act as 0-7.
void SetBackground(int color)
{
    state.attr = static_cast<uint8_t>((state.attr & 0x8F) | ((color & 0x07) << 4));
}

void SetAttribute(uint8_t attr)
{
    state.attr = attr;
}

void MoveCursor(int col, int row)
{
    if (col < 1 || col > SCREEN_COLS || row < 1 || row > SCREEN_ROWS)
        return;
    state.col = col;
    state.row = row;
    state.generation++;
}

// FAITHFUL(percent-pair): "%%" shows as one "%", as the text went through
// a formatted write.  DEVIATION: no text is a format; any other "%" shows as
// itself and nothing else is read.
void ConsolePrint(const char* text)
{
    for (const char* p = text; *p; ++p) {
        if (p[0] == '%' && p[1] == '%')
            ++p;
        PutByte(static_cast<uint8_t>(*p));
    }
    state.generation++;
}

void SetCursorShape(int shape)
{
    state.cursorShape = shape;
    state.generation++;
    BackendShow();
}

int GetKey()
{
    if (pendingScan >= 0) {
        int scan = pendingScan;
        pendingScan = -1;
        return scan;
    }
    int key = peekedKey;
    peekedKey = PC_KEY_NONE;
    if (key == PC_KEY_NONE)
        key = ReadBackendKey(true);
    if (key & PC_KEY_EXTENDED) {
        pendingScan = key & 0xFF;
        return 0;
    }
    return key & 0xFF;
}

int KeyWaiting()
{
    if (pendingScan >= 0 || peekedKey != PC_KEY_NONE)
        return 1;
    peekedKey = ReadBackendKey(false);
    return peekedKey != PC_KEY_NONE;
}

void SetWheelPaging(bool on)
{
    wheelPaging = on;
}

void CopyToVideo(const uint8_t* src, size_t count)
{
    if (count > SCREEN_BYTES)
        count = SCREEN_BYTES;
    std::memcpy(state.cells, src, count);
    state.generation++;
}

void SetReadingPosition(int col, int row)
{
    if (col < 1 || col > SCREEN_COLS || row < 1 || row > SCREEN_ROWS)
        return;
    if (col == state.readCol && row == state.readRow)
        return;
    state.readCol = col;
    state.readRow = row;
    state.generation++;
}
