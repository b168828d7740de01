// The shell text markup reader shared by the screen and the printer.
#include "present/Markup.h"

uint16_t ParseHexDigits(const char* text, int count)
{
    unsigned value = 0;
    for (int i = 0; i < count; i++) {
        char ch = text[i];
        unsigned digit = 0;
        if (ch >= '0' && ch <= '9')
            digit = static_cast<unsigned>(ch - '0');
        else if (ch >= 'A' && ch <= 'F')
            digit = static_cast<unsigned>(ch - 'A' + 10);
        else if (ch >= 'a' && ch <= 'f')
            digit = static_cast<unsigned>(ch - 'a' + 10);
        // FAITHFUL(bad-digits): any other byte adds nothing but still takes
        // its place.
        value = value * 16 + digit;
    }
    return static_cast<uint16_t>(value);
}

int CodeDigitCount(char a, char b)
{
    if ((a == 'F' && b == 'G') || (a == 'B' && b == 'G') || (a == 'T' && b == 'B'))
        return 1;
    if (a == 'G' && (b == 'X' || b == 'Y'))
        return 3;
    return 0;
}

int CodeLength(const char* caret)
{
    // Each byte is looked at only once the byte before it is known not to
    // be the NUL.
    if (caret[1] == '\0' || caret[2] == '\0')
        return 0;
    int length = 3 + CodeDigitCount(caret[1], caret[2]);
    for (int i = 3; i < length; i++) {
        if (caret[i] == '\0')
            return 0;
    }
    return length;
}

int CountVisible(const char* text)
{
    const char* p = text;
    int count = 0;
    while (*p != '\0' && *p != '\n') {
        if (*p != '^') {
            count++;
            p++;
            continue;
        }
        // The caret and the name are stepped over whatever they hold (a LF
        // among them does not end the line); only the NUL stops the count.
        p++;
        char name[2] = {0, 0};
        for (char& ch : name) {
            if (*p == '\0')
                return count;
            ch = *p++;
        }
        // FAITHFUL(centre-count): only the colour and position digits are
        // hidden; the digit of TB counts as a character of the line, and the
        // count runs on past ^EP and ^XX to the line end.
        int hidden = 0;
        if (name[1] == 'G' && (name[0] == 'F' || name[0] == 'B'))
            hidden = 1;
        else if (name[0] == 'G' && (name[1] == 'X' || name[1] == 'Y'))
            hidden = 3;
        for (; hidden > 0 && *p != '\0'; hidden--)
            p++;
    }
    return count;
}

bool ReadCode(const char* caret, MarkupCode& code)
{
    int length = CodeLength(caret);
    if (length == 0)
        return false;
    code = MarkupCode{caret[1], caret[2], caret + 3, caret + length};
    return true;
}

bool CodeOpensLine(const char* text, const char* caret)
{
    return caret > text && caret[-1] == '\n';
}

// FAITHFUL(code-lines): only a line that ends in blank LF vanishes, so a
// line of codes in a built-in text (bare LF) still takes a row.
const char* SkipCodeLineEnd(const char* next, bool lineOfCodes)
{
    if (lineOfCodes && next[0] == ' ' && next[1] == '\n')
        return next + 2;
    return next;
}

MarkupRun ScanRun(const char* pos, int column, int left, int right)
{
    const char* q = pos;
    int c = column;
    while (c + 1 <= right && *q != '\0' && *q != '\n' && *q != '^') {
        q++;
        c++;
    }
    MarkupRun run{q, c, *q == '\n', false, q, false};

    if (c + 1 > right && !run.lineEnd) {
        // Break at the last blank of the run, or at a blank just past the
        // edge; a word with none before it is cut at the edge.
        run.broken = true;
        const char* back = q;
        int backC = c;
        while (back != pos && *back != ' ') {
            back--;
            backC--;
        }
        if (back != pos) {
            run.end = back;
            run.column = backC;
        }
        // DEVIATION: in a window too narrow for one character even on a
        // fresh line the run takes one character anyway, so the text moves
        // on; such a window used to redo the same empty run for ever.
        char first = *pos;
        if (run.end == pos && column <= left && first != '\0' && first != ' ' && first != '^') {
            run.end = pos + 1;
            run.column = column + 1;
            run.lineEnd = *run.end == '\n';
        }
    }

    // FAITHFUL(edge-before-code): a run cut at the edge just before a code
    // does not start a new line; the screen goes on in the same row past the
    // edge, while paper completes the line and goes on at the edge.
    char stop = *run.end;
    run.next = stop == ' ' || stop == '\n' ? run.end + 1 : run.end;
    run.newLine = stop != '^';
    return run;
}
