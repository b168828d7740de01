// Shell text on paper: lines laid out in a buffer of 150 positions between
// the window's left and right columns, wrapped at blanks, written with CR LF.
#include "print/PrintDocument.h"

#include <cstring>

#include "platform/Backend.h"
#include "platform/Console.h"
#include "platform/Keys.h"
#include "platform/ShellQuit.h"
#include "present/Markup.h"

namespace {

struct LineBuffer {
    char cells[PD_BUFFER_SIZE];
    int end;       // position after the last character of the run placed last
    bool pending;  // a run was placed since the line was last written
};

void ClearLine(LineBuffer& line)
{
    std::memset(line.cells, ' ', sizeof line.cells);
    line.end = 0;
    line.pending = false;
}

// Positions 0 up to the line end, then CR LF; a line of nothing but blanks
// is CR LF alone.  FAITHFUL(percent-pair): "%%" prints as one "%", as the
// line went through a formatted write; every other byte prints as itself.
void WriteLine(LineBuffer& line)
{
    char out[PD_BUFFER_SIZE + 2];
    size_t n = 0;
    bool blank = true;
    for (int i = 0; i < line.end; i++) {
        if (line.cells[i] != ' ')
            blank = false;
    }
    if (!blank) {
        for (int i = 0; i < line.end; i++) {
            if (line.cells[i] == '%' && i + 1 < line.end && line.cells[i + 1] == '%')
                i++;
            out[n++] = line.cells[i];
        }
    }
    out[n++] = '\r';
    out[n++] = '\n';
    PrinterWrite(out, n);
    ClearLine(line);
}

// DEVIATION: text collected before an ^EP, ^XX or the end of the text on
// the same line is written, where it used to stay unwritten in the buffer.
void WritePending(LineBuffer& line)
{
    if (line.pending)
        WriteLine(line);
}

// CR LF, 69 times ch, CR LF, CR LF.
void WriteSeparator(char ch)
{
    char out[2 + PD_SEPARATOR_LEN + 4];
    out[0] = '\r';
    out[1] = '\n';
    std::memset(out + 2, ch, PD_SEPARATOR_LEN);
    std::memcpy(out + 2 + PD_SEPARATOR_LEN, "\r\n\r\n", 4);
    PrinterWrite(out, sizeof out);
}

// Places a run from position start on; positions outside the buffer are
// clipped (a centred line far wider than the window, tabs past the end).
void PlaceRun(LineBuffer& line, int start, const char* run, int length)
{
    for (int i = 0; i < length; i++) {
        int pos = start + i;
        if (pos >= 0 && pos < PD_BUFFER_SIZE)
            line.cells[pos] = run[i];
    }
    // FAITHFUL(paper-line-end): the line ends after the run placed last, so
    // a run placed left of earlier text (a ^CE after text) cuts it short.
    int end = start + length;
    line.end = end < 0 ? 0 : end > PD_BUFFER_SIZE ? PD_BUFFER_SIZE : end;
    line.pending = true;
}

}  // namespace

int PrintDocument(const PresenterInfo& info)
{
    const int left = info.winLeft;
    const int right = info.winRight;
    const char* const textStart = info.pages[0];
    const char* p = textStart;
    int16_t column = info.winLeft;
    bool centring = false;
    bool lineStart = true;
    int page = 0;
    LineBuffer line;
    ClearLine(line);

    for (;;) {
        if (KeyWaiting() && GetKey() == KB_ESC)
            return 1;  // the line being collected is dropped

        // DEVIATION: the end of the text ends the document as ^XX does; it
        // used to wait there for ESC.
        if (*p == '\0') {
            WritePending(line);
            return 0;
        }

        if (*p == '^') {
            MarkupCode code;
            // A code cut short by the end of the text ends the text there.
            if (!ReadCode(p, code)) {
                WritePending(line);
                return 0;
            }
            if (CodeOpensLine(textStart, p))
                lineStart = true;
            p = code.next;
            if (code.Is("TB")) {
                column = static_cast<int16_t>(column + ParseHexDigits(code.args, 1));
            } else if (code.Is("CE")) {
                column = static_cast<int16_t>((right - left + 1 - CountVisible(code.next)) / 2);
                centring = true;
            } else if (code.Is("EP")) {
                WritePending(line);
                // DEVIATION: an ^EP on or past the last indexed page ends
                // the document, so no page entry is read that was not set.
                if (page >= info.numPages - 1) {
                    WriteSeparator('=');
                    return 0;
                }
                WriteSeparator('-');
                column = static_cast<int16_t>(left);
                page++;
                p = info.pages[page];
            } else if (code.Is("XX")) {
                WritePending(line);
                return 0;
            }
            // Colours and positions have no meaning on paper: their digits
            // are passed over like any other code's.
            p = SkipCodeLineEnd(p, lineStart);
            continue;
        }

        // A run of text: as much as fits from the current column up to the
        // right edge, stopping at a line feed, a code or the end; a run that
        // reaches the edge or a line feed completes the line.
        lineStart = false;
        MarkupRun run = ScanRun(p, column, left, right);
        int length = static_cast<int>(run.end - p);
        if (length > MARKUP_RUN_MAX) {
            layoutFault = LayoutFault::RUN_TOO_LONG;
            ShellQuit("SHELL ERROR : Print buffer string too long!");
        }
        PlaceRun(line, centring ? column + left : column, p, length);
        if (run.lineEnd || run.broken)
            WriteLine(line);

        column = static_cast<int16_t>(run.column);
        if (run.lineEnd)
            centring = false;
        p = run.next;
        if (run.newLine)
            column = static_cast<int16_t>(left);
    }
}
