// Typed characters to PC key codes.
#include "platform/KeyMap.h"

#include "platform/Cp437.h"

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
