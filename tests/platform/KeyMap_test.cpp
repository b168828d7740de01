#include "platform/KeyMap.h"

#include <gtest/gtest.h>

namespace {

constexpr int Ext(int scan)
{
    return PC_KEY_EXTENDED | scan;
}

TEST(KeyMapTest, FunctionKeysGiveScanCodes)
{
    const struct {
        int code;
        int want;
    } cases[] = {
        {NC_KEY_UP, Ext(72)},     {NC_KEY_DOWN, Ext(80)},   {NC_KEY_LEFT, Ext(75)},
        {NC_KEY_RIGHT, Ext(77)},  {NC_KEY_PPAGE, Ext(73)},  {NC_KEY_NPAGE, Ext(81)},
        {NC_KEY_HOME, Ext(71)},   {NC_KEY_END, Ext(79)},    {NC_KEY_IC, Ext(82)},
        {NC_KEY_DC, Ext(83)},     {NC_KEY_F0 + 1, Ext(59)}, {NC_KEY_F0 + 5, Ext(63)},
        {NC_KEY_F0 + 10, Ext(68)}, {NC_KEY_F0 + 11, Ext(133)}, {NC_KEY_F0 + 12, Ext(134)},
        {NC_KEY_BTAB, Ext(15)},
        // keypad corners and the old terminals' Find and Select
        {NC_KEY_A1, Ext(71)},     {NC_KEY_A3, Ext(73)},     {NC_KEY_C1, Ext(79)},
        {NC_KEY_C3, Ext(81)},     {NC_KEY_FIND, Ext(71)},   {NC_KEY_SELECT, Ext(79)},
        {NC_KEY_LL, Ext(79)},
        // plain keys that arrive as function keys
        {NC_KEY_ENTER, 13},       {NC_KEY_BACKSPACE, 8},
        // no PC code: dropped
        {NC_KEY_B2, PC_KEY_NONE},    {NC_KEY_BEG, PC_KEY_NONE},   {NC_KEY_RESIZE, PC_KEY_NONE},
        {NC_KEY_F0, PC_KEY_NONE},    {NC_KEY_F0 + 13, PC_KEY_NONE}, {0777, PC_KEY_NONE},
        {01000, PC_KEY_NONE},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MapFunctionKey(c.code), c.want) << "curses code 0" << std::oct << c.code;
}

TEST(KeyMapTest, CharactersGivePcCodes)
{
    const struct {
        uint32_t ch;
        int want;
    } cases[] = {
        {'a', 'a'},    {'Z', 'Z'},    {'1', '1'},    {' ', ' '},    {'~', '~'},
        {'\r', 13},    {'\n', 13},    {0x1B, 27},    {'\t', 9},     {0x08, 8},
        {0x7F, 8},     {0x03, 3},     // Ctrl-C as the PC gives it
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
