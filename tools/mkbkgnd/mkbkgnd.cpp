// mkbkgnd: builds the shell's background image BKGND.SHL from two readable
// sources: a picture of 25 lines of up to 80 characters (UTF-8, every
// character one of code page 437, short lines padded with blanks) and a
// colour map of the same shape whose letters a legend turns into text
// attributes.
//
// Output: a 7-byte header, "BKGND", 1Ah, 00h (never read by the shell; the
// Ctrl-Z stops a DOS "type" of the file), then 25 rows of 80 cells, each the
// character byte followed by its attribute byte.

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Cp437.h"

namespace {

// ROWS and COLS fix the image at 25 by 80 cells, 2000 in all. ReadArt and ReadColors each return
// exactly that many bytes, and WriteImage relies on this when it indexes both vectors up to ROWS *
// COLS.
constexpr int ROWS = 25;
constexpr int COLS = 80;
constexpr char HEADER[7] = {'B', 'K', 'G', 'N', 'D', 0x1A, 0x00};

// Other spellings of the same glyphs that editors tend to produce.
struct Alias {
    char32_t code;
    uint8_t byte;
};
// ToCp437 consults this list only after the code page table finds no byte for a code point, so an
// entry here can never override a direct mapping.
const Alias aliases[] = {
    {0x03B2, 0xE1},  // Greek beta for the sharp s
    {0x03BC, 0xE6},  // Greek mu for the micro sign
    {0x2126, 0xEA},  // ohm sign for omega
};

// Printed to standard output for --help or -h. When the argument count is wrong it goes to
// standard error instead, with exit status 2.
const char usage[] =
    "usage: mkbkgnd ART COLORS OUT\n"
    "\n"
    "Builds the background image OUT (BKGND.SHL) from two sources:\n"
    "  ART     25 lines of 80 UTF-8 characters, each one of the glyphs of\n"
    "          code page 437 (box drawing, shades, blocks, accented letters);\n"
    "          a blank is U+0020, and a short line is padded with blanks.\n"
    "  COLORS  a legend, then a grid of 25 lines of 80 legend keys:\n"
    "            # comment\n"
    "            legend:\n"
    "            b 17   any description\n"
    "            p 70   one key character, two hex digits of attribute\n"
    "            grid:\n"
    "            bbbbpppp...  (80 keys a line, 25 lines)\n"
    "\n"
    "OUT receives a 7-byte header (\"BKGND\", 1Ah, 00h) and 4000 bytes of\n"
    "cells, each the character byte followed by its attribute byte.\n"
    "Exit status: 0 done, 1 bad input or output, 2 bad arguments.\n"
    "\n"
    "Options: --help shows this text, --version the version.\n";

// STARVANE_VERSION is joined to its neighbours by string-literal concatenation, so it must be
// defined as a string literal when this file is compiled.
const char version[] =
    "mkbkgnd (starvane-shell) " STARVANE_VERSION "\n"
    "Copyright (C) 2026 The starvane-shell developers\n"
    "License MIT: <https://opensource.org/licenses/MIT>\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

// Every input or output error is thrown as a Failure. main catches it, prints it after "mkbkgnd: "
// and exits with status 1.
struct Failure {
    std::string message;
};

// Formats "where:line:col: what" and throws it. A col of 0 or less leaves the column out, which
// callers use for faults of a whole line or file: Fail("art.txt", 3, 0, ...) gives "art.txt:3:
// ...".
[[noreturn]] void Fail(const std::string& where, int line, int col, const std::string& what)
{
    std::ostringstream text;
    text << where << ':' << line;
    if (col > 0)
        text << ':' << col;
    text << ": " << what;
    throw Failure{text.str()};
}

// Reads the whole file in binary mode, so CR bytes survive for SplitLines to strip. An open
// failure reports errno's text, while a read failure only says it could not read.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw Failure{path + ": cannot open: " + std::strerror(errno)};
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        throw Failure{path + ": cannot read"};
    return bytes;
}

// The file's lines without their LF or CR LF ends; a final line end adds no
// empty line.
std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    // Example: "a\r\nb\n" gives "a" and "b", because after the last LF start equals the size and
    // the loop ends. "a\n\n" gives "a" and an empty line, so a blank line at the end does count.
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

// Names a code point for messages with at least four hex digits: 0x2603 gives "U+2603" and 0x1F600
// gives "U+1F600".
std::string CodeName(char32_t code)
{
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(code));
    return text;
}

// Decodes one line of UTF-8; a malformed sequence is an error at its column.
std::vector<char32_t> DecodeUtf8(const std::string& line, const std::string& where, int lineNo)
{
    std::vector<char32_t> codes;
    size_t i = 0;
    while (i < line.size()) {
        // Columns count characters, not bytes, so an error points at the character as an editor
        // shows it. In "é€x" the x is column 3, though it starts at byte offset 5.
        int col = static_cast<int>(codes.size()) + 1;
        unsigned char lead = static_cast<unsigned char>(line[i]);
        int extra;
        char32_t code;
        // The lead byte sets how many continuation bytes follow and keeps only its payload bits:
        // 110xxxxx takes one, 1110xxxx two and 11110xxx three. A stray continuation byte or
        // F8h-FFh matches none of these and fails.
        if (lead < 0x80) {
            extra = 0;
            code = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            extra = 1;
            code = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2;
            code = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3;
            code = lead & 0x07;
        } else {
            Fail(where, lineNo, col, "malformed UTF-8");
        }
        // The sequence needs bytes i+1 to i+extra, so the last of them must lie before the end of
        // the line.
        if (extra > 0 && i + static_cast<size_t>(extra) >= line.size())
            Fail(where, lineNo, col, "malformed UTF-8 (sequence cut short)");
        for (int k = 1; k <= extra; k++) {
            unsigned char next = static_cast<unsigned char>(line[i + k]);
            if ((next & 0xC0) != 0x80)
                Fail(where, lineNo, col, "malformed UTF-8");
            // Each continuation byte adds six bits. For example, C3h A9h gives (3 << 6) | 29h =
            // E9h.
            code = (code << 6) | (next & 0x3F);
        }
        static const char32_t least[4] = {0, 0x80, 0x800, 0x10000};
        // Rejects overlong forms, meaning values a shorter sequence could hold (such as C0h 80h
        // for U+0000). It also rejects values past U+10FFFF and the UTF-16 surrogate range.
        if (code < least[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            Fail(where, lineNo, col, "malformed UTF-8");
        codes.push_back(code);
        i += static_cast<size_t>(extra) + 1;
    }
    return codes;
}

// The code page 437 byte whose glyph is code, or -1 when there is none.
int ToCp437(char32_t code)
{
    if (code == 0)
        return -1;  // a NUL in the picture is a mistake; blanks are U+0020
    // Tries each byte from 1 upward and returns the first whose glyph matches, so a code point
    // shared by two bytes would get the lower one. Byte 0 is never tried, since NUL was refused
    // above.
    for (int b = 1; b < 256; b++) {
        if (Cp437ToUnicode(static_cast<uint8_t>(b)) == code)
            return b;
    }
    for (const Alias& a : aliases) {
        if (a.code == code)
            return a.byte;
    }
    return -1;
}

std::vector<uint8_t> ReadArt(const std::string& path)
{
    // The picture must have exactly 25 lines as SplitLines counts them. A blank line after the
    // last row makes 26, which fails, and the count is reported as the line number.
    std::vector<std::string> lines = SplitLines(ReadFile(path));
    if (lines.size() != ROWS)
        Fail(path, static_cast<int>(lines.size()), 0,
             "the picture has " + std::to_string(lines.size()) + " lines, it needs 25");
    std::vector<uint8_t> chars;
    for (int row = 0; row < ROWS; row++) {
        std::vector<char32_t> codes = DecodeUtf8(lines[row], path, row + 1);
        // Converts at most 80 characters. A longer line still fails below, at column 81, but only
        // after its first 80 characters have been checked.
        for (size_t col = 0; col < codes.size() && col < COLS; col++) {
            int byte = ToCp437(codes[col]);
            if (byte < 0) {
                std::string what = CodeName(codes[col]) + " is not a code page 437 character";
                Fail(path, row + 1, static_cast<int>(col) + 1, what);
            }
            chars.push_back(static_cast<uint8_t>(byte));
        }
        // Editors strip trailing blanks, so a short line is padded with them.
        if (codes.size() > COLS)
            Fail(path, row + 1, COLS + 1,
                 "the line has " + std::to_string(codes.size()) + " characters, at most 80 fit");
        // Pads this row with blanks (byte 20h) up to its end, so a row of 72 characters gets 8.
        // After this step chars always holds (row + 1) * 80 bytes.
        chars.resize(static_cast<size_t>(row + 1) * COLS, ' ');
    }
    return chars;
}

// Returns the value of one hex digit in either letter case, or -1 for any other character.
int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

std::vector<uint8_t> ReadColors(const std::string& path)
{
    std::vector<std::string> lines = SplitLines(ReadFile(path));
    // Holds the attribute of each legend key, indexed by the key byte. Since attributes run from 0
    // to 255, -1 marks a key the legend has not defined.
    int attrOf[256];
    for (int& a : attrOf)
        a = -1;

    // BEFORE accepts only blank lines, comments and "legend:", and LEGEND takes entries until
    // "grid:". Once in GRID every line is grid text, so comment lines and blank lines between grid
    // rows are errors there.
    enum { BEFORE, LEGEND, GRID } section = BEFORE;
    std::vector<uint8_t> attrs;
    int gridRows = 0;
    for (size_t n = 0; n < lines.size(); n++) {
        const std::string& line = lines[n];
        int lineNo = static_cast<int>(n) + 1;
        if (section != GRID) {
            if (line.empty() || line[0] == '#')
                continue;
            // A second "legend:" is also accepted and keeps adding to the same table, since attrOf
            // is never reset.
            if (line == "legend:") {
                section = LEGEND;
                continue;
            }
            if (line == "grid:") {
                if (section != LEGEND)
                    Fail(path, lineNo, 0, "\"grid:\" comes before any \"legend:\"");
                section = GRID;
                continue;
            }
            if (section == BEFORE)
                Fail(path, lineNo, 0, "expected \"legend:\" or a # comment");
            // A legend entry: KEY, blank(s), two hex digits, anything after.
            unsigned char key = static_cast<unsigned char>(line[0]);
            if (key <= ' ' || key >= 0x7F || key == '#')
                Fail(path, lineNo, 1, "a legend key must be one printable ASCII character other than #");
            size_t p = 1;
            while (p < line.size() && (line[p] == ' ' || line[p] == '\t'))
                p++;
            // Needs at least one blank after the key (p > 1), then two hex digits, then either the
            // end of the line or a blank. "b 17 desc" passes, while "b17", "b 1" and "b 170" all
            // fail.
            if (p == 1 || p + 2 > line.size() || HexValue(line[p]) < 0 || HexValue(line[p + 1]) < 0 ||
                (p + 2 < line.size() && line[p + 2] != ' ' && line[p + 2] != '\t'))
                Fail(path, lineNo, static_cast<int>(p) + 1,
                     "expected the key, a blank and two hex digits of attribute");
            if (attrOf[key] >= 0)
                Fail(path, lineNo, 1, std::string("the key '") + static_cast<char>(key) + "' is defined twice");
            // The two digits make one byte: "1" and "7" give 1 * 16 + 7 = 23, that is 17h.
            attrOf[key] = HexValue(line[p]) * 16 + HexValue(line[p + 1]);
            continue;
        }
        // The grid: 25 lines taken literally; empty lines may follow them.
        if (gridRows == ROWS) {
            if (!line.empty())
                Fail(path, lineNo, 0, "text after the 25 lines of the grid");
            continue;
        }
        // Grid lines are measured in bytes, since every key is one ASCII byte. A line holding a
        // non-ASCII character fails either here or at the key check, because no legend key is 7Fh
        // or above.
        if (line.size() != COLS)
            Fail(path, lineNo, 0,
                 "the grid line has " + std::to_string(line.size()) + " characters, it needs 80");
        for (int col = 0; col < COLS; col++) {
            unsigned char key = static_cast<unsigned char>(line[col]);
            if (attrOf[key] < 0) {
                std::string shown = key >= ' ' && key < 0x7F ? std::string(1, static_cast<char>(key))
                                                             : "\\x" + std::to_string(key);
                Fail(path, lineNo, col + 1, "'" + shown + "' is not in the legend");
            }
            attrs.push_back(static_cast<uint8_t>(attrOf[key]));
        }
        gridRows++;
    }
    // Both of these checks report at the file's last line, since the fault is something missing.
    if (section != GRID)
        Fail(path, static_cast<int>(lines.size()), 0, "no \"grid:\" section");
    if (gridRows != ROWS)
        Fail(path, static_cast<int>(lines.size()), 0,
             "the grid has " + std::to_string(gridRows) + " lines, it needs 25");
    return attrs;
}

// Interleaves the two planes into cell order: cell i becomes bytes 7 + 2i (character) and 8 + 2i
// (attribute), for 4007 bytes in all.
void WriteImage(const std::string& path, const std::vector<uint8_t>& chars, const std::vector<uint8_t>& attrs)
{
    std::string bytes(HEADER, sizeof HEADER);
    for (int i = 0; i < ROWS * COLS; i++) {
        bytes.push_back(static_cast<char>(chars[i]));
        bytes.push_back(static_cast<char>(attrs[i]));
    }
    // The file is opened only after the image is fully built, and trunc replaces an existing OUT
    // whole.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        throw Failure{path + ": cannot create: " + std::strerror(errno)};
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing before the last check flushes the buffered bytes, so a write error shows up here
    // instead of being lost in the destructor.
    out.close();
    if (!out)
        throw Failure{path + ": cannot write"};
}

}  // namespace

int main(int argc, char** argv)
{
    // --help, -h and --version are looked for in every argument before the count is checked, so
    // "mkbkgnd a --help" shows the help and exits 0.
    for (int i = 1; i < argc; i++) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(usage, stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::fputs(version, stdout);
            return 0;
        }
    }
    if (argc != 4) {
        std::fputs(usage, stderr);
        return 2;
    }
    try {
        // Both sources are read and checked before OUT is opened, so bad input leaves an existing
        // OUT untouched. Errors in the picture are reported before errors in the colour map.
        std::vector<uint8_t> chars = ReadArt(argv[1]);
        std::vector<uint8_t> attrs = ReadColors(argv[2]);
        WriteImage(argv[3], chars, attrs);
    } catch (const Failure& f) {
        std::fprintf(stderr, "mkbkgnd: %s\n", f.message.c_str());
        return 1;
    }
    return 0;
}
