// Keys as a terminal library reports them, turned into the codes the PC
// keyboard gives: plain keys 0-255, extended keys PC_KEY_EXTENDED | scan code,
// PC_KEY_NONE for keys the PC has no code for (they are dropped).
#pragma once

#include <cstdint>

#include "platform/Keys.h"

// The curses function-key codes this map knows.  The values are the
// curses library's own; the terminal back end checks them against its
// header, so this file needs no curses include and can be tested alone.
constexpr int NC_KEY_DOWN = 0402;
constexpr int NC_KEY_UP = 0403;
constexpr int NC_KEY_LEFT = 0404;
constexpr int NC_KEY_RIGHT = 0405;
constexpr int NC_KEY_HOME = 0406;
constexpr int NC_KEY_BACKSPACE = 0407;
constexpr int NC_KEY_F0 = 0410;
constexpr int NC_KEY_DC = 0512;
constexpr int NC_KEY_IC = 0513;
constexpr int NC_KEY_NPAGE = 0522;
constexpr int NC_KEY_PPAGE = 0523;
constexpr int NC_KEY_ENTER = 0527;
constexpr int NC_KEY_LL = 0533;
constexpr int NC_KEY_A1 = 0534;
constexpr int NC_KEY_A3 = 0535;
constexpr int NC_KEY_B2 = 0536;
constexpr int NC_KEY_C1 = 0537;
constexpr int NC_KEY_C3 = 0540;
constexpr int NC_KEY_BTAB = 0541;
constexpr int NC_KEY_BEG = 0542;
constexpr int NC_KEY_END = 0550;
constexpr int NC_KEY_FIND = 0552;
constexpr int NC_KEY_SELECT = 0601;
constexpr int NC_KEY_RESIZE = 0632;

// A function key (what curses reports with KEY_CODE_YES).
int MapFunctionKey(int code);

// A character key (what curses reports as a character, already decoded
// from the terminal's encoding): ASCII as itself with LF as ENTER (13) and
// DEL as Backspace (8); other characters as their code-page-437 byte, or
// PC_KEY_NONE when the code page lacks them.
int MapCharKey(uint32_t ch);
