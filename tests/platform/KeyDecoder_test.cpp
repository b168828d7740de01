/*
 * Tests KeyDecoder, which turns terminal input bytes into PC key codes: plain characters become
 * their CP437 or control codes, and escape sequences become PC_KEY_EXTENDED plus a scan code, or a
 * wheel code. Bytes go in through Feed and keys come out of Next until it returns PC_KEY_NONE.
 * Expire stands for the escape delay passing, releasing an ESC held back in case a sequence
 * followed it. One table of cases is decoded whole and again split at every point, so a sequence
 * must decode the same however the reads divide it.
 */
#include "platform/KeyDecoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr int Ext(int scan)
{
    // The scan code sits in the low bits with PC_KEY_EXTENDED set, so Ext(0x48) is Up.
    return PC_KEY_EXTENDED | scan;
}

constexpr int UP = Ext(0x48), DOWN = Ext(0x50), LEFT = Ext(0x4B), RIGHT = Ext(0x4D);
constexpr int HOME = Ext(0x47), END = Ext(0x4F), PGUP = Ext(0x49), PGDN = Ext(0x51);
constexpr int INS = Ext(0x52), DEL = Ext(0x53), F1 = Ext(0x3B), F12 = Ext(0x86);
constexpr int WUP = PC_KEY_WHEEL_UP, WDOWN = PC_KEY_WHEEL_DOWN;

// Reads keys until Next reports PC_KEY_NONE, leaving anything held back inside the decoder.
std::vector<int> Drain(KeyDecoder& d)
{
    std::vector<int> keys;
    for (int key = d.Next(); key != PC_KEY_NONE; key = d.Next())
        keys.push_back(key);
    return keys;
}

// The bytes fed in pieces cut at the given points, each piece read as it
// comes, then the input ends (the escape delay passes).
std::vector<int> Decode(const std::string& bytes, const std::vector<size_t>& cuts = {})
{
    KeyDecoder d;
    std::vector<int> keys;
    size_t from = 0;
    // cuts must be ascending positions inside bytes; the end is added as the last cut, so no cuts
    // means one Feed of everything. Cutting "\033[A" at 1 feeds the ESC alone, drains nothing,
    // then feeds "[A".
    std::vector<size_t> ends = cuts;
    ends.push_back(bytes.size());
    for (size_t to : ends) {
        d.Feed(bytes.data() + from, to - from);
        for (int key : Drain(d))
            keys.push_back(key);
        from = to;
    }
    // Expire then releases anything still held back, such as a trailing lone ESC.
    d.Expire();
    for (int key : Drain(d))
        keys.push_back(key);
    return keys;
}

struct Case {
    const char* what;
    std::string bytes;
    std::vector<int> keys;
};

// Each case lists the keys its bytes must give. Modifiers change the scan code as the PC's do,
// Caps Lock and Num Lock are ignored, and key releases, clicks, reports and unknown sequences give
// nothing. UTF-8 becomes CP437 codes with unmappable characters dropped, and ESC before a key
// reads as Alt with that key.
const std::vector<Case> cases = {
    // xterm, normal and application cursor mode
    {"xterm arrows", "\033[A\033[B\033[C\033[D", {UP, DOWN, RIGHT, LEFT}},
    {"xterm application arrows", "\033OA\033OB\033OC\033OD", {UP, DOWN, RIGHT, LEFT}},
    {"xterm Home End", "\033[H\033[F\033OH\033OF", {HOME, END, HOME, END}},
    {"xterm F1-F4", "\033OP\033OQ\033OR\033OS", {F1, Ext(0x3C), Ext(0x3D), Ext(0x3E)}},
    {"VT220 keys", "\033[1~\033[2~\033[3~\033[4~\033[5~\033[6~", {HOME, INS, DEL, END, PGUP, PGDN}},
    {"VT220 F5-F12", "\033[15~\033[17~\033[21~\033[23~\033[24~",
     {Ext(0x3F), Ext(0x40), Ext(0x44), Ext(0x85), F12}},
    {"VT220 F1-F4 (rxvt, kitty's F3)", "\033[11~\033[12~\033[13~\033[14~",
     {F1, Ext(0x3C), Ext(0x3D), Ext(0x3E)}},
    {"rxvt Home End", "\033[7~\033[8~", {HOME, END}},
    {"Linux console F1-F5", "\033[[A\033[[B\033[[E", {F1, Ext(0x3C), Ext(0x3F)}},
    // modifiers as the PC gives them
    {"Shift with cursor keys is the cursor key", "\033[1;2A\033[6;2~", {UP, PGDN}},
    {"Ctrl with page keys", "\033[5;5~\033[6;5~\033[1;5H\033[1;5D", {Ext(0x84), Ext(0x76), Ext(0x77), Ext(0x73)}},
    {"Alt with page keys is not the page key", "\033[5;3~\033[6;3~\033[1;3A", {Ext(0x99), Ext(0xA1), Ext(0x98)}},
    {"Shift, Ctrl, Alt with F1", "\033[1;2P\033[1;5P\033[1;3P\033O2P", {Ext(0x54), Ext(0x5E), Ext(0x68), Ext(0x54)}},
    {"Ctrl+Alt: Alt wins", "\033[1;7C", {Ext(0x9D)}},
    {"rxvt modified keys", "\033[5^\033[5$\033[5@\033[a\033Ob",
     {Ext(0x84), PGUP, Ext(0x84), UP, Ext(0x91)}},
    {"rxvt Alt with a key", "\033\033[6~\033\033OA", {Ext(0xA1), Ext(0x98)}},
    {"keypad in application mode", "\033Op\033Ou\033Oy\033OM\033Ok", {'0', '5', '9', 13, '+'}},
    {"backtab", "\033[Z", {Ext(0x0F)}},
    // CSI u (kitty, and others) and xterm's modifyOtherKeys
    {"CSI u plain keys", "\033[27u\033[13u\033[9u\033[127u\033[97u", {27, 13, 9, 8, 'a'}},
    {"CSI u with modifiers", "\033[97;5u\033[108;5u\033[97;3u\033[53;3u\033[97;2u\033[49:33;2u",
     {1, 12, Ext(0x1E), Ext(0x7C), 'A', '!'}},
    {"CSI u release is no key", "\033[97;1:3u", {}},
    {"CSI u Shift+Tab", "\033[9;2u", {Ext(0x0F)}},
    {"kitty keypad", "\033[57399u\033[57404u\033[57414u\033[57421u", {'0', '5', 13, PGUP}},
    {"Caps Lock and Num Lock are no modifiers", "\033[97;65u\033[97;69u\033[57421;129u\033[1;129A",
     {'a', 1, PGUP, Ext(0x48)}},
    {"kitty key without a PC code", "\033[57376u\033[57441u", {}},
    {"modifyOtherKeys", "\033[27;5;97~\033[27;3;50~", {1, Ext(0x79)}},
    // Alt as ESC before a key
    {"Alt+digits", "\0331\0332\0335\0339\0330", {Ext(0x78), Ext(0x79), Ext(0x7C), Ext(0x80), Ext(0x81)}},
    {"Alt+letters", "\033a\033Q\033m\033n", {Ext(0x1E), Ext(0x10), Ext(0x32), Ext(0x31)}},
    {"Alt+punctuation gives nothing", "\033/\033]\033,\033.\033\r\033\177", {}},
    {"Alt+space is a space", "\033 ", {' '}},
    {"Alt with a non-ASCII character", "\033\xc3\xa9", {}},
    // the wheel: SGR, urxvt and X10 reports; clicks dropped
    {"SGR wheel", "\033[<64;10;5M\033[<65;10;5M", {WUP, WDOWN}},
    {"SGR wheel with Ctrl", "\033[<80;1;1M", {WUP}},
    {"SGR click, release and drag", "\033[<0;10;5M\033[<0;10;5m\033[<32;11;5M\033[<66;1;1M", {}},
    {"urxvt wheel", "\033[96;10;5M\033[97;10;5M\033[32;10;5M", {WUP, WDOWN}},
    {"X10 wheel and click", "\033[M`!!\033[Ma!!\033[M !!", {WUP, WDOWN}},
    // unknown or foreign sequences: nothing, and nothing of them leaks
    {"unknown CSI", "\033[99~\033[200~\033[1;2;3;4x\033[?1;2c\033[>0q\033[2 q", {}},
    {"unknown SS3", "\033Oz\033OE", {}},
    {"cursor report and focus", "\033[12;40R\033[I\033[O", {}},
    {"keypad centre", "\033[E\033[1;5E", {}},
    {"CSI broken by a control", "\033[5\r", {13}},
    {"CSI broken by ESC", "\033[5\033[6~", {PGDN}},
    // plain characters
    {"text", "1a\r\n\177\t", {'1', 'a', 13, 13, 8, 9}},
    {"UTF-8", "\xc3\xa9\xe2\x94\x82\xe2\x82\xac", {0x82, 0xB3}},
    {"broken UTF-8", "\xc3(\xff\xe2\x94", {'('}},
    {"Ctrl-L", "\f", {12}},
    {"NUL is the PC's Ctrl+2, a key of its own", std::string("\0\033", 2), {Ext(3), 27}},
    // ESC itself
    {"lone ESC at the end", "\033", {27}},
    {"ESC ESC", "\033\033", {27, 27}},
    {"ESC ESC then a letter", "\033\033x", {27, Ext(0x2D)}},
    {"ESC O at the end is Alt+O", "\033O", {Ext(0x18)}},
    {"ESC [ at the end is nothing", "\033[", {}},
    {"a sequence cut short at the end", "\033[5;", {}},
    {"X10 report cut short", "\033[M`", {}},
};

TEST(KeyDecoderTest, SequencesGivePcKeys)
{
    for (const Case& c : cases)
        EXPECT_EQ(Decode(c.bytes), c.keys) << c.what;
}

// However the reads cut the bytes, the keys are the same: a sequence is
// never read as ESC and characters.
TEST(KeyDecoderTest, SplitReadsGiveTheSameKeys)
{
    for (const Case& c : cases) {
        // Every single cut is tried, then a cut between every pair of bytes.
        for (size_t cut = 1; cut < c.bytes.size(); cut++)
            EXPECT_EQ(Decode(c.bytes, {cut}), c.keys) << c.what << ", cut at " << cut;
        std::vector<size_t> every;
        for (size_t cut = 1; cut < c.bytes.size(); cut++)
            every.push_back(cut);
        EXPECT_EQ(Decode(c.bytes, every), c.keys) << c.what << ", byte by byte";
    }
}

TEST(KeyDecoderTest, LoneEscWaitsForTheDelay)
{
    KeyDecoder d;
    // The ESC after x is held: Next gives no key and Holding stays true until Expire.
    d.Feed("x\033", 2);
    EXPECT_EQ(d.Next(), 'x');
    EXPECT_EQ(d.Next(), PC_KEY_NONE);
    EXPECT_TRUE(d.Holding());
    d.Expire();
    EXPECT_EQ(d.Next(), 27);
    EXPECT_FALSE(d.Holding());
    // After the delay, what comes is read afresh.
    d.Feed("[6~", 3);
    EXPECT_EQ(Drain(d), (std::vector<int>{'[', '6', '~'}));
}

TEST(KeyDecoderTest, OverlongSequenceIsDroppedWhole)
{
    // The 300 digits make the sequence overlong; all of it through the ~ is dropped and only a
    // comes out, whole or read 50 bytes at a time.
    std::string bytes = "\033[" + std::string(300, '1') + "~a";
    EXPECT_EQ(Decode(bytes), (std::vector<int>{'a'}));
    std::vector<size_t> cuts;
    for (size_t cut = 50; cut < bytes.size(); cut += 50)
        cuts.push_back(cut);
    EXPECT_EQ(Decode(bytes, cuts), (std::vector<int>{'a'}));
    // Broken off after its intermediate bytes: what follows is read again,
    // wherever the reads cut it.
    bytes = "\033[;5" + std::string(70, '#') + "?5P";
    EXPECT_EQ(Decode(bytes), (std::vector<int>{'?', '5', 'P'}));
    // The sequence is four bytes, the # run fills bytes 4 to 73, and ? is byte 74, so the cut at
    // 74 falls just before it and the cuts at 10 and 40 fall inside the run.
    EXPECT_EQ(Decode(bytes, {10, 40, 74}), (std::vector<int>{'?', '5', 'P'}));
}

TEST(KeyDecoderTest, TerminalKeyStringsComeFirst)
{
    KeyDecoder d;
    // A description whose Home is a string no standard form has, and one
    // that is a prefix of a standard form.
    d.AddKeyString("\033[@", Ext(0x47));
    d.AddKeyString("\033Ow", Ext(0x47));
    // Ten bytes: two three-byte strings and the four-byte \033[5~, which still reads as PageUp.
    d.Feed("\033[@\033Ow\033[5~", 10);
    EXPECT_EQ(Drain(d), (std::vector<int>{Ext(0x47), Ext(0x47), PGUP}));
}

TEST(KeyDecoderTest, SingleByteCharset)
{
    // A byte-to-code-point function takes the place of UTF-8 decoding; this one reads each byte as
    // Latin-1.
    KeyDecoder d([](uint8_t byte) { return static_cast<uint32_t>(byte); });  // Latin-1
    d.Feed("\xe9\xa3\x80", 3);
    // 0xE9 and 0xA3 map to CP437 0x82 and 0x9C, while 0x80, a control in Latin-1, gives no key.
    EXPECT_EQ(Drain(d), (std::vector<int>{0x82, 0x9C}));
}

}  // namespace
