// Bytes from a terminal's keyboard turned into the key codes the PC
// keyboard gives (platform/Keys.h).  Pure: the terminal back end feeds it
// what it reads, so it can be tested with literal byte strings.
//
// Every escape sequence (CSI "ESC [", SS3 "ESC O") is read whole by its
// syntax and becomes the PC key it names, or nothing; it never comes out as
// ESC followed by characters.  ESC followed by another key is that key with
// Alt.  A lone ESC, and a sequence cut short, are only settled when no more
// bytes came within the escape delay (Expire).
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/Keys.h"

class KeyDecoder {
public:
    // For a single-byte character set: the Unicode character of a byte
    // 80h-FFh.  Without one, the input is read as UTF-8.
    using ByteToUnicode = uint32_t (*)(uint8_t);
    explicit KeyDecoder(ByteToUnicode charset = nullptr);

    // A key string of the terminal's description (beginning with ESC),
    // tried before the standard forms.  Too long ones, or more than the
    // table holds, are ignored.
    void AddKeyString(const char* seq, int key);
    // Bytes as read from the terminal.  The keys they complete wait in
    // order (up to QUEUE_SIZE; more are dropped, as a full keyboard buffer
    // drops them).
    void Feed(const char* bytes, size_t n);
    // The next key: a PC key code, PC_KEY_WHEEL_UP/DOWN, or PC_KEY_NONE
    // when no complete key waits.
    int Next();
    // Bytes are held that may be the start of a longer sequence.
    bool Holding() const;
    // No more bytes came within the escape delay: what is held is taken as
    // it stands (a lone ESC is the ESC key; a sequence cut short is dropped).
    void Expire();

private:
    struct Result {
        size_t used;  // 0: more bytes are needed
        int key;
    };
    Result DecodeAt(const uint8_t* b, size_t n, bool atEnd) const;
    Result DecodeChar(const uint8_t* b, size_t n, bool atEnd, bool alt) const;
    Result DecodeCsi(const uint8_t* b, size_t n, size_t at, bool atEnd, int mods) const;
    Result DecodeSs3(const uint8_t* b, size_t n, size_t at, bool atEnd, int mods) const;
    void Take(size_t used);
    void Push(int key);
    void Decode(bool atEnd);

public:
    static constexpr size_t QUEUE_SIZE = 512;

private:
    static constexpr size_t BUFFER_SIZE = 256;
    static constexpr size_t MAX_KEY_STRINGS = 48;
    static constexpr size_t MAX_KEY_STRING = 16;
    struct KeyString {
        uint8_t seq[MAX_KEY_STRING];
        size_t length;
        int key;
    };

    ByteToUnicode charset_;
    uint8_t buffer_[BUFFER_SIZE];
    size_t length_ = 0;
    // Within an overlong sequence, its bytes are dropped up to its end, by
    // the rules that would have read it whole.
    enum Skip : uint8_t { SKIP_NONE, SKIP_CSI_DIGITS, SKIP_CSI_PARAMS, SKIP_CSI_INTERMEDIATE, SKIP_SS3 };
    Skip skip_ = SKIP_NONE;
    Skip SkipStateOfHeld() const;
    // Whether the byte belongs to the skipped sequence; ends the skip at
    // the sequence's last byte or at a byte that is not part of it.
    bool SkipByte(uint8_t b);
    int queue_[QUEUE_SIZE];
    size_t first_ = 0;
    size_t queued_ = 0;
    KeyString strings_[MAX_KEY_STRINGS];
    size_t stringCount_ = 0;
};
