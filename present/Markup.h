// The one reader of shell text markup, used by the screen and the printer:
// codes (a caret, a two-letter name, argument digits) and runs of text
// between them.
#pragma once

#include <cstdint>

// Longest run a line buffer takes; a longer one is a fatal error.
constexpr int MARKUP_RUN_MAX = 149;

// Reads count characters as hexadecimal digits, the first most significant;
// a byte that is not a digit counts 0 but keeps its place.
uint16_t ParseHexDigits(const char* text, int count);

// Number of argument digits that always follow the code name "ab":
// 1 after FG, BG and TB, 3 after GX and GY, none after any other name.
int CodeDigitCount(char a, char b);

// Bytes taken by the code whose caret is at caret (caret, two name bytes,
// argument digits), or 0 when the text's NUL comes before the code's end.
// Nothing at or past the NUL is read.
int CodeLength(const char* caret);

// The characters a centred line shows, counted from text up to the next LF
// or NUL: a caret and its two name bytes count nothing, nor do the digit
// of FG/BG and the three digits of GX/GY; every other byte counts one (the
// digit of TB included).  Never reads past the NUL.
int CountVisible(const char* text);

// One code, read whole.
struct MarkupCode {
    char a;            // the two name bytes
    char b;
    const char* args;  // its argument digits (CodeDigitCount of them)
    const char* next;  // the byte after the code
    bool Is(const char name[3]) const { return a == name[0] && b == name[1]; }
};

// Reads the code at caret into code; false when the text's NUL cuts it
// short (which ends the text).
bool ReadCode(const char* caret, MarkupCode& code);

// True when the code at caret opens a line (it follows a LF); text is the
// start of the text, before which nothing is read.
bool CodeOpensLine(const char* text, const char* caret);

// After a code: a line made only of codes takes no line when it ends in
// blank LF (the CR LF of a document file).  Answers where reading goes on.
const char* SkipCodeLineEnd(const char* next, bool lineOfCodes);

// A run of text: from pos, as much as fits from column up to the window's
// right edge, stopping at a LF, a caret or the NUL.
struct MarkupRun {
    const char* end;   // first byte not in the run
    int column;        // the column reached at end
    bool lineEnd;      // it stopped at a LF
    bool broken;       // it reached the right edge, broken at a blank or cut
    const char* next;  // where reading goes on (past a blank or LF it stopped at)
    bool newLine;      // the next run starts a new line (it stopped at no caret)
};

// Scans the run at pos, starting at column, in the window left..right.
MarkupRun ScanRun(const char* pos, int column, int left, int right);
