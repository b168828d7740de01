// Characters typed at a terminal, turned into the codes the PC keyboard
// gives: plain keys 0-255, PC_KEY_NONE for characters the PC has no code
// for (they are dropped).
#pragma once

#include <cstdint>

#include "platform/Keys.h"

// A character key, already decoded from the terminal's encoding: ASCII as
// itself with LF as ENTER (13), DEL as Backspace (8) and NUL as the
// extended key 3 (the PC's Ctrl+2); other characters as their code-page-437 byte, or
// PC_KEY_NONE when the code page lacks them.
int MapCharKey(uint32_t ch);
