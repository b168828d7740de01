// Helpers for checking the headless screen in tests.
#pragma once

#include <string>

#include "platform/ConsoleModel.h"

// The characters of columns first..last of a row, as one string.
inline std::string RowText(int row, int first = 1, int last = SCREEN_COLS)
{
    const ConsoleState& s = ConsoleSnapshot();
    std::string text;
    for (int col = first; col <= last; col++)
        text += static_cast<char>(CellChar(s, col, row));
    return text;
}

inline int CursorCol()
{
    return ConsoleSnapshot().col;
}

inline int CursorRow()
{
    return ConsoleSnapshot().row;
}

inline uint8_t CurrentAttr()
{
    return ConsoleSnapshot().attr;
}
