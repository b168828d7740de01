// The PC text console and keyboard: an 80x25 screen of character and
// attribute cells, a cursor, a current attribute, and the keyboard with
// extended keys as 0 followed by their scan code.  Positions are 1-based.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int SCREEN_COLS = 80;
constexpr int SCREEN_ROWS = 25;
constexpr size_t SCREEN_BYTES = SCREEN_COLS * SCREEN_ROWS * 2;

enum CursorShape { CURSOR_NONE = 0, CURSOR_NORMAL = 2 };

// Colour text mode 3: brings up the display and blanks the screen.
void SetColorTextMode();
// Every cell a blank in the current attribute; cursor to column 1, row 1.
void ClearScreen();
// Bits 0-3 and 7 of the attribute from the colour; bits 4-6 stay.
void SetForeground(int color);
// Bits 4-6 from the colour's low three bits; the rest stays.
void SetBackground(int color);
void SetAttribute(uint8_t attr);
// A position off the screen is ignored and the cursor stays where it is.
void MoveCursor(int col, int row);
// Writes text at the cursor in the current attribute.  "%%" shows as one
// "%"; every other byte shows as itself (the text is never a format).
// BEL beeps, BS moves left (not past column 1), CR goes to column 1, LF
// one row down; after column 80 the cursor wraps, below row 25 it scrolls.
void ConsolePrint(const char* text);
void SetCursorShape(int shape);
// Waits for a key; an extended key gives 0 and the next call its scan code.
int GetKey();
// Non-zero when a key code waits to be read.  Never blocks.
int KeyWaiting();
// While on, a notch of the mouse wheel reads as Page Up (wheel up) or Page
// Down (wheel down); otherwise the wheel gives no key.  Off at start.
void SetWheelPaging(bool on);
// Copies count bytes of character/attribute pairs into the screen from
// column 1, row 1 on (never more than the screen holds).
void CopyToVideo(const uint8_t* src, size_t count);
// Where a reader (a braille display, a screen reader) should look while
// the cursor is hidden: the back end parks the hidden cursor there.  Set
// again by whoever draws a new screen; ClearScreen forgets it.
void SetReadingPosition(int col, int row);
