// The state behind the console operations, for back ends and tests.
#pragma once

#include "platform/Console.h"

struct ConsoleState {
    uint8_t cells[SCREEN_BYTES];  // character, attribute; row by row
    int col;                      // cursor, 1-based
    int row;
    uint8_t attr;                 // current attribute
    int cursorShape;
    bool textMode;                // SetColorTextMode has run
    int readCol;                  // reading position, 1-based; 0 when none
    int readRow;
    unsigned generation;          // bumped on every change of cells or cursor
};

const ConsoleState& ConsoleSnapshot();
// Back to the state at program start: attribute 07h, cursor at 1,1, blank
// cells, no text mode, no pending scan code, no wheel paging.
void ConsoleReset();

inline uint8_t CellChar(const ConsoleState& s, int col, int row)
{
    return s.cells[((row - 1) * SCREEN_COLS + (col - 1)) * 2];
}
inline uint8_t CellAttr(const ConsoleState& s, int col, int row)
{
    return s.cells[((row - 1) * SCREEN_COLS + (col - 1)) * 2 + 1];
}
