// Key codes as the PC keyboard gives them, shared by every reader of keys.
#pragma once

// Plain keys the shell acts on.
constexpr int KB_BACKSPACE = 8;
constexpr int KB_ENTER = 13;
constexpr int KB_ESC = 27;

// Scan codes of the extended keys (GetKey gives 0 first, then the code).
constexpr int SCAN_BACKTAB = 15;
constexpr int SCAN_F1 = 59;  // F1-F10 are 59-68
constexpr int SCAN_HOME = 71;
constexpr int SCAN_UP = 72;
constexpr int SCAN_PGUP = 73;
constexpr int SCAN_LEFT = 75;
constexpr int SCAN_RIGHT = 77;
constexpr int SCAN_END = 79;
constexpr int SCAN_DOWN = 80;
constexpr int SCAN_PGDN = 81;
constexpr int SCAN_INS = 82;
constexpr int SCAN_DEL = 83;
constexpr int SCAN_F11 = 133;
constexpr int SCAN_F12 = 134;

// Codes from BackendReadKey: a plain key is 0-255, an extended key is
// PC_KEY_EXTENDED | scan code, and "nothing waits" is PC_KEY_NONE.
constexpr int PC_KEY_EXTENDED = 0x100;
constexpr int PC_KEY_NONE = -1;
// A notch of the mouse wheel, also from BackendReadKey: the console turns
// it into Page Up or Page Down where paging asked for it, else drops it.
constexpr int PC_KEY_WHEEL_UP = 0x200;
constexpr int PC_KEY_WHEEL_DOWN = 0x201;
