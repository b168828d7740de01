// mkbkgnd: builds the shell's background image BKGND.SHL from two readable
// sources: a picture of 25 lines of up to 80 characters (UTF-8, every
// character one of code page 437, short lines padded with blanks) and a
// colour map of the same shape whose letters a legend turns into text
// attributes.  Standard C++ only.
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

namespace {

constexpr int ROWS = 25;
constexpr int COLS = 80;
constexpr char HEADER[7] = {'B', 'K', 'G', 'N', 'D', 0x1A, 0x00};

// The glyph of every code page 437 byte, as a Unicode code point.
const char32_t cp437[256] = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// Other spellings of the same glyphs that editors tend to produce.
struct Alias {
    char32_t code;
    uint8_t byte;
};
const Alias aliases[] = {
    {0x03B2, 0xE1},  // Greek beta for the sharp s
    {0x03BC, 0xE6},  // Greek mu for the micro sign
    {0x2126, 0xEA},  // ohm sign for omega
};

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
    "Exit status: 0 done, 1 bad input or output, 2 bad arguments.\n";

struct Failure {
    std::string message;
};

[[noreturn]] void Fail(const std::string& where, int line, int col, const std::string& what)
{
    std::ostringstream text;
    text << where << ':' << line;
    if (col > 0)
        text << ':' << col;
    text << ": " << what;
    throw Failure{text.str()};
}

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
        int col = static_cast<int>(codes.size()) + 1;
        unsigned char lead = static_cast<unsigned char>(line[i]);
        int extra;
        char32_t code;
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
        if (extra > 0 && i + static_cast<size_t>(extra) >= line.size())
            Fail(where, lineNo, col, "malformed UTF-8 (sequence cut short)");
        for (int k = 1; k <= extra; k++) {
            unsigned char next = static_cast<unsigned char>(line[i + k]);
            if ((next & 0xC0) != 0x80)
                Fail(where, lineNo, col, "malformed UTF-8");
            code = (code << 6) | (next & 0x3F);
        }
        static const char32_t least[4] = {0, 0x80, 0x800, 0x10000};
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
    for (int b = 0; b < 256; b++) {
        if (cp437[b] == code)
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
    std::vector<std::string> lines = SplitLines(ReadFile(path));
    if (lines.size() != ROWS)
        Fail(path, static_cast<int>(lines.size()), 0,
             "the picture has " + std::to_string(lines.size()) + " lines, it needs 25");
    std::vector<uint8_t> chars;
    for (int row = 0; row < ROWS; row++) {
        std::vector<char32_t> codes = DecodeUtf8(lines[row], path, row + 1);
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
        chars.resize(static_cast<size_t>(row + 1) * COLS, ' ');
    }
    return chars;
}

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
    int attrOf[256];
    for (int& a : attrOf)
        a = -1;

    enum { BEFORE, LEGEND, GRID } section = BEFORE;
    std::vector<uint8_t> attrs;
    int gridRows = 0;
    for (size_t n = 0; n < lines.size(); n++) {
        const std::string& line = lines[n];
        int lineNo = static_cast<int>(n) + 1;
        if (section != GRID) {
            if (line.empty() || line[0] == '#')
                continue;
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
            if (p == 1 || p + 2 > line.size() || HexValue(line[p]) < 0 || HexValue(line[p + 1]) < 0 ||
                (p + 2 < line.size() && line[p + 2] != ' ' && line[p + 2] != '\t'))
                Fail(path, lineNo, static_cast<int>(p) + 1,
                     "expected the key, a blank and two hex digits of attribute");
            if (attrOf[key] >= 0)
                Fail(path, lineNo, 1, std::string("the key '") + static_cast<char>(key) + "' is defined twice");
            attrOf[key] = HexValue(line[p]) * 16 + HexValue(line[p + 1]);
            continue;
        }
        // The grid: 25 lines taken literally; empty lines may follow them.
        if (gridRows == ROWS) {
            if (!line.empty())
                Fail(path, lineNo, 0, "text after the 25 lines of the grid");
            continue;
        }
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
    if (section != GRID)
        Fail(path, static_cast<int>(lines.size()), 0, "no \"grid:\" section");
    if (gridRows != ROWS)
        Fail(path, static_cast<int>(lines.size()), 0,
             "the grid has " + std::to_string(gridRows) + " lines, it needs 25");
    return attrs;
}

void WriteImage(const std::string& path, const std::vector<uint8_t>& chars, const std::vector<uint8_t>& attrs)
{
    std::string bytes(HEADER, sizeof HEADER);
    for (int i = 0; i < ROWS * COLS; i++) {
        bytes.push_back(static_cast<char>(chars[i]));
        bytes.push_back(static_cast<char>(attrs[i]));
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        throw Failure{path + ": cannot create: " + std::strerror(errno)};
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out)
        throw Failure{path + ": cannot write"};
}

}  // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; i++) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(usage, stdout);
            return 0;
        }
    }
    if (argc != 4) {
        std::fputs(usage, stderr);
        return 2;
    }
    try {
        std::vector<uint8_t> chars = ReadArt(argv[1]);
        std::vector<uint8_t> attrs = ReadColors(argv[2]);
        WriteImage(argv[3], chars, attrs);
    } catch (const Failure& f) {
        std::fprintf(stderr, "mkbkgnd: %s\n", f.message.c_str());
        return 1;
    }
    return 0;
}
