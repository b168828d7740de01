// Terminal key sequences to PC key codes.
//
// The forms known whatever the terminal's description says: xterm's
// (CSI A-D/H/F and SS3 A-D/H/F/P-S, with a modifier parameter "1;m"),
// VT220's (CSI n ~), rxvt's (CSI n ^ / $ / @, CSI a-d, SS3 a-d), the
// Linux console's (CSI [ A-E), the CSI u form of kitty and others and
// xterm's CSI 27;m;c ~, the keypad in application mode (SS3 j-y, M, X),
// and the mouse wheel as SGR (CSI < b;x;y M), urxvt (CSI b;x;y M) and
// X10 (CSI M bxy) reports.
//
// Modifiers give what the PC gives for the key: Shift+F1 is a key of its
// own, Ctrl+Page Up too, Shift with a cursor key is the cursor key; Alt
// outranks Ctrl, Ctrl outranks Shift.  Alt with a letter or digit gives
// the extended code of Alt and that key; Alt with anything else gives
// nothing, as the standard keyboard read has no code for it (so Alt+/ is
// never read as the scan code 35h, the digit 5).
#include "platform/KeyDecoder.h"

#include <algorithm>
#include <cstring>

#include "platform/KeyMap.h"

namespace {

constexpr uint8_t ESC = 0x1B;
// Longest sequence held while more of it may come; a longer one is dropped.
constexpr size_t MAX_SEQUENCE = 64;

constexpr int MOD_SHIFT = 1;
constexpr int MOD_ALT = 2;
constexpr int MOD_CTRL = 4;
// Meta, and kitty's Super and Hyper: no PC key has them, so they count as
// Alt (the key is then never taken for the plain one).
constexpr int MOD_OTHER = 8 | 16 | 32;
// Caps Lock and Num Lock, which kitty reports as 64 and 128, are no
// modifiers here: no key looks at those bits.

constexpr int Extended(int scan)
{
    return PC_KEY_EXTENDED | scan;
}

// The extended keys with their scan codes plain, with Shift, Ctrl and Alt.
enum PadKey {
    PAD_F1, PAD_F2, PAD_F3, PAD_F4, PAD_F5, PAD_F6, PAD_F7, PAD_F8, PAD_F9, PAD_F10,
    PAD_F11, PAD_F12, PAD_HOME, PAD_UP, PAD_PGUP, PAD_LEFT, PAD_RIGHT, PAD_END,
    PAD_DOWN, PAD_PGDN, PAD_INS, PAD_DEL, PAD_NONE,
};

struct PadCodes {
    uint8_t plain, shift, ctrl, alt;
};

const PadCodes padCodes[] = {
    {0x3B, 0x54, 0x5E, 0x68}, {0x3C, 0x55, 0x5F, 0x69}, {0x3D, 0x56, 0x60, 0x6A},
    {0x3E, 0x57, 0x61, 0x6B}, {0x3F, 0x58, 0x62, 0x6C}, {0x40, 0x59, 0x63, 0x6D},
    {0x41, 0x5A, 0x64, 0x6E}, {0x42, 0x5B, 0x65, 0x6F}, {0x43, 0x5C, 0x66, 0x70},
    {0x44, 0x5D, 0x67, 0x71}, {0x85, 0x87, 0x89, 0x8B}, {0x86, 0x88, 0x8A, 0x8C},
    {0x47, 0x47, 0x77, 0x97}, {0x48, 0x48, 0x8D, 0x98}, {0x49, 0x49, 0x84, 0x99},
    {0x4B, 0x4B, 0x73, 0x9B}, {0x4D, 0x4D, 0x74, 0x9D}, {0x4F, 0x4F, 0x75, 0x9F},
    {0x50, 0x50, 0x91, 0xA0}, {0x51, 0x51, 0x76, 0xA1}, {0x52, 0x52, 0x92, 0xA2},
    {0x53, 0x53, 0x93, 0xA3},
};

int PadWithMods(PadKey key, int mods)
{
    if (key == PAD_NONE)
        return PC_KEY_NONE;
    const PadCodes& c = padCodes[key];
    if (mods & (MOD_ALT | MOD_OTHER))
        return Extended(c.alt);
    if (mods & MOD_CTRL)
        return Extended(c.ctrl);
    if (mods & MOD_SHIFT)
        return Extended(c.shift);
    return Extended(c.plain);
}

// The PC's scan codes of the letters A-Z.
const uint8_t letterScan[26] = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,
};

// Alt with a character key.
int AltKey(uint32_t ch)
{
    if (ch >= 'a' && ch <= 'z')
        return Extended(letterScan[ch - 'a']);
    if (ch >= 'A' && ch <= 'Z')
        return Extended(letterScan[ch - 'A']);
    if (ch >= '1' && ch <= '9')
        return Extended(0x78 + static_cast<int>(ch - '1'));
    switch (ch) {
    case '0': return Extended(0x81);
    case '-': return Extended(0x82);
    case '=': return Extended(0x83);
    case ' ': return ' ';
    default: return PC_KEY_NONE;
    }
}

// kitty's codes for the keypad and the keys it reports in the CSI u form
// only (its private-use range).
constexpr uint32_t KITTY_KP_0 = 57399;
constexpr uint32_t KITTY_KP_9 = 57408;
constexpr uint32_t KITTY_KP_LEFT = 57417;
constexpr uint32_t KITTY_KP_DELETE = 57426;
constexpr uint32_t PRIVATE_USE_FIRST = 0xE000;
constexpr uint32_t PRIVATE_USE_LAST = 0xF8FF;

int CharWithMods(uint32_t code, int mods, uint32_t shifted)
{
    bool alt = (mods & (MOD_ALT | MOD_OTHER)) != 0;
    bool ctrl = (mods & MOD_CTRL) != 0;
    bool shift = (mods & MOD_SHIFT) != 0;
    if (code >= KITTY_KP_0 && code <= KITTY_KP_9)
        return static_cast<int>('0' + code - KITTY_KP_0);
    if (code >= KITTY_KP_0 + 10 && code < KITTY_KP_LEFT) {
        const char keypad[] = "./*-+\r=,";
        return keypad[code - KITTY_KP_0 - 10];
    }
    if (code >= KITTY_KP_LEFT && code <= KITTY_KP_DELETE) {
        const PadKey pad[] = {PAD_LEFT, PAD_RIGHT, PAD_UP, PAD_DOWN, PAD_PGUP,
                              PAD_PGDN, PAD_HOME, PAD_END, PAD_INS, PAD_DEL};
        return PadWithMods(pad[code - KITTY_KP_LEFT], mods);
    }
    if (code >= PRIVATE_USE_FIRST && code <= PRIVATE_USE_LAST)
        return PC_KEY_NONE;
    switch (code) {
    case 27:
        return alt ? PC_KEY_NONE : KB_ESC;
    case 13:
        return alt ? PC_KEY_NONE : ctrl ? '\n' : KB_ENTER;
    case 9:
        if (alt || ctrl)
            return PC_KEY_NONE;
        return shift ? Extended(SCAN_BACKTAB) : '\t';
    case 8:
    case 127:
        return alt ? PC_KEY_NONE : ctrl ? 0x7F : KB_BACKSPACE;
    default:
        break;
    }
    if (alt)
        return AltKey(code);
    if (ctrl) {
        if (code >= 'a' && code <= 'z')
            return static_cast<int>(code - 'a' + 1);
        if (code >= 'A' && code <= 'Z')
            return static_cast<int>(code - 'A' + 1);
        switch (code) {
        case '[': return 0x1B;
        case '\\': return 0x1C;
        case ']': return 0x1D;
        case '6': case '^': return 0x1E;
        case '-': case '_': return 0x1F;
        default: return PC_KEY_NONE;
        }
    }
    if (shift) {
        if (shifted != 0)
            return MapCharKey(shifted);
        if (code >= 'a' && code <= 'z')
            return static_cast<int>(code - 'a' + 'A');
    }
    return MapCharKey(code);
}

// The mouse button field of a report: one wheel notch, or nothing (clicks,
// motion and the sideways wheel are ignored).
int WheelKey(long button)
{
    if (button < 0 || (button & 32) != 0)
        return PC_KEY_NONE;
    switch (button & ~(4 | 8 | 16)) {
    case 64: return PC_KEY_WHEEL_UP;
    case 65: return PC_KEY_WHEEL_DOWN;
    default: return PC_KEY_NONE;
    }
}

// The parameters of a sequence: fields separated by ';', each of up to
// three sub-fields separated by ':'; -1 where one is left out.
struct Params {
    static constexpr int FIELDS = 4;
    static constexpr int SUBS = 3;
    long v[FIELDS][SUBS];
    int count;
    uint8_t marker;  // a private marker '<', '=', '>' or '?' first, or 0

    long Get(int field, long fallback, int sub = 0) const
    {
        if (field >= count || v[field][sub] < 0)
            return fallback;
        return v[field][sub];
    }
};

// False for bytes no key sends (too many fields, huge numbers).
bool ParseParams(const uint8_t* p, size_t n, Params& out)
{
    for (auto& field : out.v)
        for (long& sub : field)
            sub = -1;
    out.count = 0;
    out.marker = 0;
    size_t i = 0;
    if (n > 0 && p[0] >= '<' && p[0] <= '?') {
        out.marker = p[0];
        i = 1;
    }
    if (i == n)
        return true;
    int field = 0;
    int sub = 0;
    out.count = 1;
    for (; i < n; i++) {
        uint8_t c = p[i];
        if (c >= '0' && c <= '9') {
            long& slot = out.v[field][sub];
            slot = (slot < 0 ? 0 : slot) * 10 + (c - '0');
            if (slot > 0xFFFFFF)
                return false;
        } else if (c == ';') {
            if (++field >= Params::FIELDS)
                return false;
            sub = 0;
            out.count = field + 1;
        } else if (c == ':') {
            if (++sub >= Params::SUBS)
                return false;
        } else {
            return false;
        }
    }
    return true;
}

// The modifier bits of a parameter (1 + bits, as xterm and kitty send it).
int ModsOf(long param)
{
    return param > 1 ? static_cast<int>(param - 1) : 0;
}

PadKey TildeKey(long number)
{
    switch (number) {
    case 1: case 7: return PAD_HOME;
    case 2: return PAD_INS;
    case 3: return PAD_DEL;
    case 4: case 8: return PAD_END;
    case 5: return PAD_PGUP;
    case 6: return PAD_PGDN;
    case 11: case 12: case 13: case 14: case 15:
        return static_cast<PadKey>(PAD_F1 + (number - 11));
    case 17: case 18: case 19: case 20: case 21:
        return static_cast<PadKey>(PAD_F6 + (number - 17));
    case 23: return PAD_F11;
    case 24: return PAD_F12;
    default: return PAD_NONE;
    }
}

PadKey LetterKey(uint8_t final)
{
    switch (final) {
    case 'A': return PAD_UP;
    case 'B': return PAD_DOWN;
    case 'C': return PAD_RIGHT;
    case 'D': return PAD_LEFT;
    case 'H': return PAD_HOME;
    case 'F': return PAD_END;
    case 'P': return PAD_F1;
    case 'Q': return PAD_F2;
    case 'R': return PAD_F3;
    case 'S': return PAD_F4;
    default: return PAD_NONE;
    }
}

int CsiKey(const Params& p, uint8_t intermediate, uint8_t final, int mods)
{
    if (p.marker == '<') {
        // SGR mouse report: a press or release of button p[0].
        return final == 'M' ? WheelKey(p.Get(0, -1)) : PC_KEY_NONE;
    }
    if (p.marker != 0)
        return PC_KEY_NONE;
    if (intermediate == '$')  // rxvt: Shift with the VT220 keys
        return PadWithMods(TildeKey(p.Get(0, 0)), mods | MOD_SHIFT);
    if (intermediate != 0)
        return PC_KEY_NONE;
    long first = p.Get(0, 1);
    int keyMods = mods | ModsOf(p.Get(1, 1));
    switch (final) {
    case '~':
        if (first == 27)  // xterm's modifyOtherKeys: CSI 27;m;code ~
            return CharWithMods(static_cast<uint32_t>(p.Get(2, 0)), keyMods, 0);
        return PadWithMods(TildeKey(first), keyMods);
    case '^':
        return PadWithMods(TildeKey(first), keyMods | MOD_CTRL);
    case '@':
        return PadWithMods(TildeKey(first), keyMods | MOD_CTRL | MOD_SHIFT);
    case 'u': {
        // kitty: CSI code:shifted:base ; mods:event ; text u.  Releases
        // (event 3) are not keys.
        if (p.Get(1, 1, 1) == 3)
            return PC_KEY_NONE;
        long shifted = p.Get(0, 0, 1);
        return CharWithMods(static_cast<uint32_t>(p.Get(0, 0)), keyMods,
                            static_cast<uint32_t>(shifted));
    }
    case 'a': case 'b': case 'c': case 'd':  // rxvt: Shift with the cursor keys
        return PadWithMods(LetterKey(static_cast<uint8_t>(final - 'a' + 'A')), keyMods | MOD_SHIFT);
    case 'Z':
        return mods & (MOD_ALT | MOD_CTRL | MOD_OTHER) ? PC_KEY_NONE : Extended(SCAN_BACKTAB);
    case 'M':
        // urxvt's mouse report CSI b;x;y M (the button 32 higher).
        return p.count == 3 ? WheelKey(p.Get(0, 0) - 32) : PC_KEY_NONE;
    default:
        break;
    }
    // A number before a cursor key is a count (a cursor report, not a key).
    if (first > 1)
        return PC_KEY_NONE;
    return PadWithMods(LetterKey(final), keyMods);
}

int Ss3Key(const Params& p, uint8_t final, int mods)
{
    if (p.marker != 0)
        return PC_KEY_NONE;
    // Old xterms put the modifier alone before the final byte (SS3 2 P).
    int keyMods = mods | ModsOf(p.Get(p.count > 0 ? p.count - 1 : 0, 1));
    if (final >= 'a' && final <= 'd')  // rxvt: Ctrl with the cursor keys
        return PadWithMods(LetterKey(static_cast<uint8_t>(final - 'a' + 'A')), keyMods | MOD_CTRL);
    if (final >= 'p' && final <= 'y')  // the keypad's digits
        return '0' + (final - 'p');
    switch (final) {
    case 'j': return '*';
    case 'k': return '+';
    case 'l': return ',';
    case 'm': return '-';
    case 'n': return '.';
    case 'o': return '/';
    case 'M': return KB_ENTER;
    case 'X': return '=';
    case 'I': return '\t';
    default: return PadWithMods(LetterKey(final), keyMods);
    }
}

// Bytes of a UTF-8 character from its first byte; 0 when it cannot start one.
size_t Utf8Length(uint8_t lead)
{
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

}  // namespace

KeyDecoder::KeyDecoder(ByteToUnicode charset) : charset_(charset) {}

void KeyDecoder::AddKeyString(const char* seq, int key)
{
    size_t length = std::strlen(seq);
    if (length < 2 || length > MAX_KEY_STRING || seq[0] != '\033' || stringCount_ == MAX_KEY_STRINGS)
        return;
    KeyString& s = strings_[stringCount_++];
    std::memcpy(s.seq, seq, length);
    s.length = length;
    s.key = key;
}

void KeyDecoder::Feed(const char* bytes, size_t n)
{
    while (n > 0) {
        size_t take = BUFFER_SIZE - length_;
        if (take > n)
            take = n;
        std::memcpy(buffer_ + length_, bytes, take);
        length_ += take;
        bytes += take;
        n -= take;
        Decode(false);
    }
}

void KeyDecoder::Take(size_t used)
{
    std::memmove(buffer_, buffer_ + used, length_ - used);
    length_ -= used;
}

void KeyDecoder::Push(int key)
{
    if (key == PC_KEY_NONE || queued_ == QUEUE_SIZE)
        return;
    queue_[(first_ + queued_) % QUEUE_SIZE] = key;
    queued_++;
}

KeyDecoder::Skip KeyDecoder::SkipStateOfHeld() const
{
    // Only a CSI or SS3 sequence, perhaps after a second ESC, grows this long.
    size_t i = buffer_[1] == ESC ? 2 : 1;
    if (buffer_[i] == 'O')
        return SKIP_SS3;
    bool digits = true;
    for (i++; i < length_ && buffer_[i] >= 0x30 && buffer_[i] <= 0x3F; i++)
        digits = digits && buffer_[i] <= '9';
    if (i < length_)
        return SKIP_CSI_INTERMEDIATE;
    return digits ? SKIP_CSI_DIGITS : SKIP_CSI_PARAMS;
}

bool KeyDecoder::SkipByte(uint8_t b)
{
    bool param = b >= 0x30 && b <= 0x3F;
    bool intermediate = b >= 0x20 && b <= 0x2F;
    bool final = b >= 0x40 && b <= 0x7E;
    switch (skip_) {
    case SKIP_CSI_DIGITS:
    case SKIP_CSI_PARAMS:
        if (param) {
            if (b > '9')
                skip_ = SKIP_CSI_PARAMS;
            return true;
        }
        if (b == '$' && skip_ == SKIP_CSI_DIGITS) {
            skip_ = SKIP_NONE;
            return true;
        }
        if (intermediate) {
            skip_ = SKIP_CSI_INTERMEDIATE;
            return true;
        }
        break;
    case SKIP_CSI_INTERMEDIATE:
        if (intermediate)
            return true;
        break;
    case SKIP_SS3:
        if (param)
            return true;
        break;
    case SKIP_NONE:
        return false;
    }
    skip_ = SKIP_NONE;
    return final;
}

void KeyDecoder::Decode(bool atEnd)
{
    while (length_ > 0) {
        if (skip_ != SKIP_NONE) {
            if (SkipByte(buffer_[0]))
                Take(1);
            continue;
        }
        Result r = DecodeAt(buffer_, length_, atEnd);
        if (r.used == 0) {
            if (length_ > MAX_SEQUENCE) {
                // No key is this long: drop it, and the rest of it as it comes.
                skip_ = SkipStateOfHeld();
                length_ = 0;
            }
            return;
        }
        Take(r.used);
        // An overlong sequence is nothing, however the reads cut it.
        if (r.used <= MAX_SEQUENCE)
            Push(r.key);
    }
}

int KeyDecoder::Next()
{
    if (queued_ == 0)
        return PC_KEY_NONE;
    int key = queue_[first_];
    first_ = (first_ + 1) % QUEUE_SIZE;
    queued_--;
    return key;
}

bool KeyDecoder::Holding() const
{
    return length_ > 0;
}

void KeyDecoder::Expire()
{
    Decode(true);
    skip_ = SKIP_NONE;
}

KeyDecoder::Result KeyDecoder::DecodeAt(const uint8_t* b, size_t n, bool atEnd) const
{
    if (b[0] != ESC)
        return DecodeChar(b, n, atEnd, false);
    if (n == 1)
        return {atEnd ? 1u : 0u, KB_ESC};
    // The terminal's own key strings first: the longest that matches, once
    // no longer one can still come.
    size_t best = 0;
    int bestKey = PC_KEY_NONE;
    for (size_t i = 0; i < stringCount_; i++) {
        const KeyString& s = strings_[i];
        if (s.length > n) {
            if (!atEnd && std::memcmp(s.seq, b, n) == 0)
                return {0, PC_KEY_NONE};
        } else if (s.length > best && std::memcmp(s.seq, b, s.length) == 0) {
            best = s.length;
            bestKey = s.key;
        }
    }
    if (best > 0)
        return {best, bestKey};
    switch (b[1]) {
    case '[':
        return DecodeCsi(b, n, 2, atEnd, 0);
    case 'O':
        return DecodeSs3(b, n, 2, atEnd, 0);
    case ESC: {
        // ESC before a sequence is Alt with its key (rxvt); ESC ESC before
        // anything else is the ESC key twice.
        if (n == 2)
            return {atEnd ? 1u : 0u, KB_ESC};
        Result r{1, KB_ESC};
        if (b[2] == '[')
            r = DecodeCsi(b + 1, n - 1, 2, atEnd, MOD_ALT);
        else if (b[2] == 'O')
            r = DecodeSs3(b + 1, n - 1, 2, atEnd, MOD_ALT);
        else
            return r;
        return {r.used == 0 ? 0 : r.used + 1, r.key};
    }
    default: {
        Result r = DecodeChar(b + 1, n - 1, atEnd, true);
        return {r.used == 0 ? 0 : r.used + 1, r.key};
    }
    }
}

KeyDecoder::Result KeyDecoder::DecodeChar(const uint8_t* b, size_t n, bool atEnd, bool alt) const
{
    uint32_t ch = b[0];
    size_t used = 1;
    if (ch >= 0x80) {
        if (charset_) {
            ch = charset_(b[0]);
        } else {
            used = Utf8Length(b[0]);
            if (used == 0)
                return {1, PC_KEY_NONE};
            if (n < used)
                return {atEnd ? n : 0, PC_KEY_NONE};
            ch = b[0] & (0x7F >> used);
            for (size_t i = 1; i < used; i++) {
                if ((b[i] & 0xC0) != 0x80)
                    return {i, PC_KEY_NONE};
                ch = (ch << 6) | (b[i] & 0x3F);
            }
            // Overlong forms and surrogates are no characters.
            static const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
            if (ch < least[used] || (ch >= 0xD800 && ch <= 0xDFFF) || ch > 0x10FFFF)
                return {used, PC_KEY_NONE};
        }
    }
    return {used, alt ? AltKey(ch) : MapCharKey(ch)};
}

KeyDecoder::Result KeyDecoder::DecodeCsi(const uint8_t* b, size_t n, size_t at, bool atEnd,
                                         int mods) const
{
    // At the end of the input "ESC [" is Alt with '[', which has no code.
    if (at == n)
        return {atEnd ? n : 0, PC_KEY_NONE};
    if (b[at] == '[') {
        // The Linux console's F1-F5: CSI [ A to CSI [ E.
        if (at + 1 == n)
            return {atEnd ? n : 0, PC_KEY_NONE};
        uint8_t f = b[at + 1];
        if (f < 0x20 || f > 0x7E)
            return {at + 1, PC_KEY_NONE};
        PadKey key = f >= 'A' && f <= 'E' ? static_cast<PadKey>(PAD_F1 + (f - 'A')) : PAD_NONE;
        return {at + 2, PadWithMods(key, mods)};
    }
    if (b[at] == 'M') {
        // X10 mouse report: CSI M and three bytes, the button 32 higher.
        if (n < at + 4)
            return {atEnd ? n : 0, PC_KEY_NONE};
        return {at + 4, WheelKey(static_cast<long>(b[at + 1]) - 32)};
    }
    size_t i = at;
    while (i < n && b[i] >= 0x30 && b[i] <= 0x3F)
        i++;
    size_t paramEnd = i;
    // rxvt ends Shift+Insert and the like with '$' after the number.
    if (i < n && b[i] == '$' && paramEnd > at
        && std::all_of(b + at, b + paramEnd, [](uint8_t c) { return c >= '0' && c <= '9'; })) {
        Params p;
        ParseParams(b + at, paramEnd - at, p);
        return {i + 1, CsiKey(p, '$', 0, mods)};
    }
    uint8_t intermediate = 0;
    while (i < n && b[i] >= 0x20 && b[i] <= 0x2F) {
        intermediate = intermediate == 0 ? b[i] : 0xFF;
        i++;
    }
    if (i == n)
        return {atEnd ? n : 0, PC_KEY_NONE};
    uint8_t final = b[i];
    if (final < 0x40 || final > 0x7E) {
        // Not a sequence after all: dropped; the byte that broke it (a
        // control, another ESC) is read on its own.
        return {i, PC_KEY_NONE};
    }
    Params p;
    if (!ParseParams(b + at, paramEnd - at, p))
        return {i + 1, PC_KEY_NONE};
    return {i + 1, CsiKey(p, intermediate, final, mods)};
}

KeyDecoder::Result KeyDecoder::DecodeSs3(const uint8_t* b, size_t n, size_t at, bool atEnd,
                                         int mods) const
{
    if (at == n) {
        // At the end of the input "ESC O" is Alt with the letter O.
        if (!atEnd)
            return {0, PC_KEY_NONE};
        return {n, mods == 0 ? AltKey('O') : PC_KEY_NONE};
    }
    size_t i = at;
    while (i < n && b[i] >= 0x30 && b[i] <= 0x3F)
        i++;
    if (i == n)
        return {atEnd ? n : 0, PC_KEY_NONE};
    uint8_t final = b[i];
    if (final < 0x40 || final > 0x7E)
        return {i, PC_KEY_NONE};
    Params p;
    if (!ParseParams(b + at, i - at, p))
        return {i + 1, PC_KEY_NONE};
    return {i + 1, Ss3Key(p, final, mods)};
}
