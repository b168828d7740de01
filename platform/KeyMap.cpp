// Terminal keys to PC key codes.
#include "platform/KeyMap.h"

#include "platform/Cp437.h"

namespace {

constexpr int Extended(int scan)
{
    return PC_KEY_EXTENDED | scan;
}

}  // namespace

int MapFunctionKey(int code)
{
    if (code >= NC_KEY_F0 + 1 && code <= NC_KEY_F0 + 10)
        return Extended(SCAN_F1 + code - NC_KEY_F0 - 1);
    switch (code) {
    case NC_KEY_F0 + 11:
        return Extended(SCAN_F11);
    case NC_KEY_F0 + 12:
        return Extended(SCAN_F12);
    case NC_KEY_UP:
        return Extended(SCAN_UP);
    case NC_KEY_DOWN:
        return Extended(SCAN_DOWN);
    case NC_KEY_LEFT:
        return Extended(SCAN_LEFT);
    case NC_KEY_RIGHT:
        return Extended(SCAN_RIGHT);
    // Home: the key itself, the keypad's upper left and the old
    // terminals' Find key, which sits where the PC has Home.
    case NC_KEY_HOME:
    case NC_KEY_A1:
    case NC_KEY_FIND:
        return Extended(SCAN_HOME);
    // End: likewise the keypad's lower left, Select and "home down".
    case NC_KEY_END:
    case NC_KEY_C1:
    case NC_KEY_SELECT:
    case NC_KEY_LL:
        return Extended(SCAN_END);
    case NC_KEY_PPAGE:
    case NC_KEY_A3:
        return Extended(SCAN_PGUP);
    case NC_KEY_NPAGE:
    case NC_KEY_C3:
        return Extended(SCAN_PGDN);
    case NC_KEY_IC:
        return Extended(SCAN_INS);
    case NC_KEY_DC:
        return Extended(SCAN_DEL);
    case NC_KEY_BTAB:
        return Extended(SCAN_BACKTAB);
    case NC_KEY_ENTER:
        return KB_ENTER;
    case NC_KEY_BACKSPACE:
        return KB_BACKSPACE;
    default:
        return PC_KEY_NONE;
    }
}

int MapCharKey(uint32_t ch)
{
    if (ch == '\n')
        return KB_ENTER;
    if (ch == 0x7F)
        return KB_BACKSPACE;
    if (ch < 0x80)
        return static_cast<int>(ch);
    int byte = UnicodeToCp437(ch);
    return byte < 0 ? PC_KEY_NONE : byte;
}
