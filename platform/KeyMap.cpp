// Typed characters to PC key codes.
#include "platform/KeyMap.h"

#include "platform/Cp437.h"

int MapCharKey(uint32_t ch)
{
    // NUL (Ctrl+2, Ctrl+Space) is the PC's extended key 3: a plain 0 would
    // make the next key read as its scan code.
    if (ch == 0)
        return PC_KEY_EXTENDED | 3;
    if (ch == '\n')
        return KB_ENTER;
    if (ch == 0x7F)
        return KB_BACKSPACE;
    if (ch < 0x80)
        return static_cast<int>(ch);
    int byte = UnicodeToCp437(ch);
    return byte < 0 ? PC_KEY_NONE : byte;
}
