#include "platform/KeyMap.h"

#include <gtest/gtest.h>

namespace {

TEST(KeyMapTest, CharactersGivePcCodes)
{
    const struct {
        uint32_t ch;
        int want;
    } cases[] = {
        {'a', 'a'},    {'Z', 'Z'},    {'1', '1'},    {' ', ' '},    {'~', '~'},
        {'\r', 13},    {'\n', 13},    {0x1B, 27},    {'\t', 9},     {0x08, 8},
        {0x7F, 8},     {0x03, 3},     // Ctrl-C as the PC gives it
        {0x00, PC_KEY_EXTENDED | 3},  // NUL: Ctrl+2
        {0x00E9, 0x82},  // e acute
        {0x00C7, 0x80},  {0x00A3, 0x9C}, {0x2502, 0xB3}, {0x00A0, 0xFF},
        {0x0080, PC_KEY_NONE}, {0x009B, PC_KEY_NONE},  // C1 controls
        {0x20AC, PC_KEY_NONE}, {0x4E2D, PC_KEY_NONE}, {0x1F600, PC_KEY_NONE},
        {0x266A, PC_KEY_NONE},  // the picture of CR is not ENTER
    };
    for (const auto& c : cases)
        EXPECT_EQ(MapCharKey(c.ch), c.want) << "U+" << std::hex << c.ch;
}

}  // namespace
