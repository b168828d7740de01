/*
 * Checks a shell file by loading and showing it the way the shell does, and collects LintMessages.
 * LintFile loads with LoadLikeShell, stops at load or stream errors, and for text roles runs the
 * byte checks and then LintText. LintText replays the shell headlessly: PrepareText builds the
 * page index, then ShowMenu or MenuAction lay the text out while a Watcher, installed as the
 * global layoutObserver, flags layout surprises; print, menu and back-turn passes follow. Every
 * pass resets the shell's global run state and gets a fresh copy of the bytes. Report drops
 * disabled rules and repeats, and CheckDirectory runs LintFile over every expected file name from
 * inside the directory.
 */
#include "tools/shellpack/Lint.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <tuple>

#include "load/BytePtr.h"
#include "load/LzhExpand.h"
#include "platform/Console.h"
#include "platform/Cp437.h"
#include "platform/DosName.h"
#include "platform/headless/Headless.h"
#include "present/Presenter.h"
#include "shell/DocumentSet.h"
#include "shell/RunState.h"
#include "shell/Shell.h"
#include "tools/shellpack/Formats.h"
#include "tools/shellpack/Render.h"

namespace fs = std::filesystem;

namespace {

// The order here is the order LintRules returns. The names are the keys that Report::Add and
// FindLintRule look up; a name passed to Add that is missing from this table is reported as an
// Error.
const std::vector<LintRule> rules = {
    // Errors: the shell refuses the file or stops, or text is lost.
    {"cannot-open", Severity::Error, "the file cannot be opened (in a set: it is missing)"},
    {"empty-file", Severity::Error, "an empty file, which the shell cannot load"},
    {"file-too-long", Severity::Error, "a file of 64 KB or more, read or expanded"},
    {"unknown-compression", Severity::Error, "a compressed file of a type the shell cannot expand"},
    {"damaged-compressed", Severity::Error, "a compressed file cut short or damaged"},
    {"load-failed", Severity::Error, "any other file the shell cannot load"},
    {"too-many-pages", Severity::Error, "a 40th ^EP, which stops the shell"},
    {"run-too-long", Severity::Error, "a run too long for the shell's line buffer, which stops it"},
    {"menu-without-ep", Severity::Error, "a menu with no ^EP before its end (or its ^XX), which stops the shell"},
    {"shell-stops", Severity::Error, "anything else that stops the shell while it shows or prints the file"},
    {"lost-last-page", Severity::Error,
     "a page the reader never sees: text after the last ^EP, or a page ended by ^XX instead of ^EP"},
    {"text-after-xx", Severity::Error, "text after ^XX, which is never shown or printed"},
    {"unprinted-lines", Severity::Error, "order form lines after its last ^EP, which are never printed"},
    // Warnings: the shell takes it, but it looks other than the author may expect.
    {"background-size", Severity::Warning, "a background that is not 4007 bytes, shown in part or shifted"},
    {"unknown-code", Severity::Warning, "a code the shell does not know; its three bytes are skipped"},
    {"bad-hex-digit", Severity::Warning, "a code argument that is not a hex digit; it counts as 0"},
    {"covered-char", Severity::Warning, "a character covered by the blank that opens the next run"},
    {"line-wraps", Severity::Warning, "a line too long for the window, which goes on in the next row"},
    {"pushed-past-edge", Severity::Warning, "text that ^GX or ^TB pushes past the window's right edge"},
    {"outside-window", Severity::Warning, "text outside the window's columns or above its top row"},
    {"page-too-long", Severity::Warning, "a page with more rows than the window, running into the status line"},
    {"goto-outside", Severity::Warning, "a ^GX or ^GY to a place outside the window"},
    {"single-percent", Severity::Warning, "a single %, which the printer drops when a % follows it"},
    {"text-after-ep", Severity::Warning, "text after ^EP on its line, which opens the next page"},
    {"trailing-blank", Severity::Warning, "a blank after a line of codes, which makes the line take a row"},
    {"back-turn-differs", Severity::Warning, "a page that looks different when turned back to than when turned to forward"},
    {"tab", Severity::Warning, "a tab, which the shell shows as a glyph"},
    {"not-cp437", Severity::Warning, "UTF-8 text or a control byte, shown as code page 437 glyphs"},
    {"spare-last-byte", Severity::Warning, "a last byte that is not spare: the shell writes its end mark over it"},
    {"bare-lf", Severity::Warning, "a line end without its CR"},
};

// Trailing newlines and blanks of the shell's output are cut so that its words fit a one-line
// message.
std::string Quoted(std::string message)
{
    while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
        message.pop_back();
    return "'" + message + "'";
}

// Two upper-case hex digits and 'h', so 1Ah for Ctrl-Z.
std::string Hex(unsigned char c)
{
    char hex[8];
    std::snprintf(hex, sizeof hex, "%02Xh", c);
    return hex;
}

// Printable ASCII is shown quoted and anything else in hex: a blank gives "' '", a tab gives
// "09h".
std::string Printable(char ch)
{
    unsigned char c = static_cast<unsigned char>(ch);
    if (c >= 0x20 && c < 0x7F)
        return std::string("'") + ch + "'";
    return Hex(c);
}

// The glyphs the shell shows for bytes, as UTF-8.
std::string Glyphs(const std::string& bytes)
{
    return "'" + PrintedText(bytes) + "'";
}

// Line and column of byte offsets in a text.
class Positions {
public:
    // starts_ holds the offset of each line's first byte: 0, then one past each LF, so it is
    // sorted ascending.
    explicit Positions(const std::vector<uint8_t>& bytes)
    {
        starts_.push_back(0);
        for (size_t i = 0; i < bytes.size(); i++) {
            if (bytes[i] == '\n')
                starts_.push_back(i + 1);
        }
    }
    void At(size_t offset, int& line, int& col) const
    {
        auto it = std::upper_bound(starts_.begin(), starts_.end(), offset);
        size_t index = static_cast<size_t>(it - starts_.begin()) - 1;
        line = static_cast<int>(index + 1);
        col = static_cast<int>(offset - starts_[index] + 1);
    }
    int Line(size_t offset) const
    {
        int line, col;
        At(offset, line, col);
        return line;
    }

private:
    std::vector<size_t> starts_;
};

class Report {
public:
    // Holds references to out and options, so both must outlive the Report.
    Report(std::string file, std::vector<LintMessage>& out, const LintOptions& options)
        : file_(std::move(file)), out_(out), options_(options)
    {
    }
    void Add(const char* rule, int line, int col, const std::string& text)
    {
        // seen_ is keyed on rule, line and column, so only the first message of a rule at a place
        // is kept even when a later one has other words.
        if (options_.disabled.count(rule) || !seen_.insert({rule, line, col}).second)
            return;
        const LintRule* r = FindLintRule(rule);
        out_.push_back({file_, line, col, r ? r->severity : Severity::Error, text, rule});
    }
    // The same at a byte offset of the text.
    void Add(const char* rule, const Positions& positions, size_t offset, const std::string& text)
    {
        int line, col;
        positions.At(offset, line, col);
        Add(rule, line, col, text);
    }

private:
    std::string file_;
    std::vector<LintMessage>& out_;
    const LintOptions& options_;
    std::set<std::tuple<std::string, int, int>> seen_;
};

// Why the shell refuses a file it cannot load; false when it loaded.
bool LoadErrors(const ShellFile& file, Report& report)
{
    if (!file.opened) {
        report.Add("cannot-open", 1, 1, "cannot open the file");
        return true;
    }
    // The checks run in this order, and each reports one message and returns true, so the first
    // reason that applies wins. An empty file is reported as empty whatever its fault is.
    if (file.compressed && file.headerShort) {
        report.Add("damaged-compressed", 1, 1, "damaged compressed file: it ends inside its header");
        return true;
    }
    if (file.fileSize == 0 || (file.compressed && file.expanded == 0)) {
        report.Add("empty-file", 1, 1,
                   "the file is empty: the shell cannot load it" +
                       std::string(LoadFaultIsFatal(file.fault) ? " and stops with " + Quoted(LoadFaultMessage(file.fault)) : ""));
        return true;
    }
    switch (file.fault) {
    case LoadFault::NONE:
        break;
    case LoadFault::READ_TOO_LONG:
        report.Add("file-too-long", 1, 1,
                   "the file is " + std::to_string(file.fileSize) + " bytes, 64 KB or more: the shell stops with " +
                       Quoted(LoadFaultMessage(file.fault)));
        return true;
    case LoadFault::EXPANDS_TOO_LONG:
        report.Add("file-too-long", 1, 1,
                   "the file expands to " + std::to_string(file.expanded) +
                       " bytes, 64 KB or more: the shell cannot load it");
        return true;
    case LoadFault::UNKNOWN_COMPRESSION:
        report.Add("unknown-compression", 1, 1,
                   "compression type " + std::to_string(file.type) + " cannot be expanded; the shell stops with " +
                       Quoted(LoadFaultMessage(file.fault)));
        return true;
    default:
        report.Add("load-failed", 1, 1,
                   LoadFaultIsFatal(file.fault) ? "loading it stops the shell with " + Quoted(LoadFaultMessage(file.fault))
                                                : std::string("the shell cannot load the file"));
        return true;
    }
    // A load with no fault but no usable length is still refused.
    if (file.length <= 0) {
        report.Add("load-failed", 1, 1, "the shell cannot load the file");
        return true;
    }
    return false;
}

// A compressed file whose data is cut short, or whose stream needs more
// bits than it holds, loads as damaged text without any complaint.
bool StreamErrors(const std::string& path, const ShellFile& file, Report& report)
{
    // Only compression type 2 is checked again; for any other file this reports nothing.
    if (!file.compressed || file.type != 2)
        return false;
    // present clamps at 0 when the header claims more than the file holds.
    uint64_t present = file.fileSize > file.headerLength ? file.fileSize - file.headerLength : 0;
    if (file.packed > present) {
        report.Add("damaged-compressed", 1, 1,
                   "damaged compressed file: its header promises " + std::to_string(file.packed) +
                       " bytes of compressed data, the file holds " + std::to_string(present));
        return true;
    }
    // The file is read again from the name FindInCurrentDirectory finds, or from path when it
    // finds nothing.
    std::string found = FindInCurrentDirectory(path.c_str());
    std::ifstream in(found.empty() ? path : found, std::ios::binary);
    std::vector<uint8_t> raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (raw.size() < file.headerLength)
        return false;
    // The decoder reads zero bits once the data runs out; give it one bits
    // instead.  A whole stream never gets that far, so its text stays the same.
    std::vector<uint8_t> source(raw.begin() + file.headerLength,
                                raw.begin() + file.headerLength + file.packed);
    // If expanding with the 0xFF tail gives other text than the shell's load did, the shell's
    // expansion used bits beyond the data, so the text is damaged.
    source.insert(source.end(), 64, 0xFF);
    std::vector<uint8_t> again(file.expanded);
    LzhExpand(PtrMemory(source.data()), PtrMemory(again.data()), file.expanded,
              static_cast<uint32_t>(source.size()), IN_MEMORY | OUT_MEMORY);
    if (again == file.bytes)
        return false;
    report.Add("damaged-compressed", 1, 1,
               "damaged compressed file: the compressed data ends before the text it should hold");
    return true;
}

bool IsHex(char ch)
{
    return (ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'F') || (ch >= 'a' && ch <= 'f');
}

// Inclusive window bounds taken from the shell's document info; Run and Code compare columns and
// rows against them directly.
struct Window {
    int left, top, right, bottom;
};

// Watches the presenter lay the text out and notes what is surprising.
class Watcher : public LayoutObserver {
public:
    // Pointers outside [text_, text_+length_) are ignored by Ours, so callbacks for any other text
    // the presenter lays out add nothing.
    Watcher(const char* text, size_t length, Role role, Window window, const Positions& positions, Report& report)
        : text_(text), length_(length), role_(role), w_(window), positions_(positions), report_(report)
    {
        NewPage();
    }

    void Code(const char* caret) override
    {
        if (!Ours(caret))
            return;
        // caret points at '^', and the next two bytes are the code's name; the known names are
        // those the shell acts on.
        char a = caret[1];
        char b = caret[2];
        std::string name{a, b};
        static const char* const known[] = {"CE", "FG", "BG", "TB", "GX", "GY", "EP", "XX"};
        if (std::none_of(std::begin(known), std::end(known), [&](const char* k) { return name == k; })) {
            Warn("unknown-code", caret,
                 "unknown code ^" + name + ": its three bytes are skipped and whatever follows is shown");
            return;
        }
        int digits = CodeDigitCount(a, b);
        std::string code(caret, static_cast<size_t>(3 + digits));
        // For example, "^GX1Z3" warns at 'Z' and says it means ^GX103. One warning is made per bad
        // digit, each at its own column.
        for (int i = 0; i < digits; i++) {
            if (IsHex(caret[3 + i]))
                continue;
            std::string meant = code;
            for (int k = 3; k < 3 + digits; k++) {
                if (!IsHex(meant[static_cast<size_t>(k)]))
                    meant[static_cast<size_t>(k)] = '0';
            }
            Warn("bad-hex-digit", caret + 3 + i,
                 Printable(caret[3 + i]) + " is not a hex digit: the shell counts it as 0, so " + code + " means " +
                     meant);
        }
        // The order form skips the goto and top and bottom row checks; its own wraps and edge
        // checks still run.
        bool screen = role_ != Role::Order;
        if (name == "GX" || name == "GY") {
            int value = ParseHexDigits(caret + 3, 3);
            bool x = name == "GX";
            int low = x ? w_.left : w_.top;
            int high = x ? w_.right : w_.bottom;
            if (screen && (value < low || value > high)) {
                // Remembers the source line of an off-window goto, so Run stays quiet about the
                // text on that same line that the goto already explains.
                placedOffLine_ = positions_.Line(static_cast<size_t>(caret - text_));
                Warn("goto-outside", caret,
                     "^" + name + " to " + (x ? "column " : "row ") + std::to_string(value) + " is off the window (" +
                         (x ? "columns " : "rows ") + std::to_string(low) + "-" + std::to_string(high) + ")");
            } else if (x) {
                // An in-window ^GX or ^TB is remembered, so that if the next run overshoots, the
                // warning blames that code (pushed-past-edge) instead of a plain wrap. The next
                // Run and NewPage clear it.
                movedBy_ = caret;
            }
        } else if (name == "TB") {
            movedBy_ = caret;
        } else if (name == "EP") {
            const char* after = caret + 3;
            // ^EP may be followed by the end, an LF, or one blank and then the end or an LF;
            // anything else opens the next page.
            bool clean = *after == '\0' || *after == '\n' || (after[0] == ' ' && (after[1] == '\n' || after[1] == '\0'));
            if (!clean)
                Warn("text-after-ep", after,
                     "text after ^EP on its line: it opens the next page (or is never shown after the last); put ^EP "
                     "alone on its line");
            NewPage();
        }
    }

    // A run spans columns col+1 to col+length of row (rows count from 1), and column col holds the
    // blank that opens it. Runs seen while tpRecursing is set are skipped.
    void Run(const char* text, size_t length, int col, int row) override
    {
        if (!Ours(text) || tpRecursing)
            return;
        // Kept so that a run-too-long stop can be placed at the last run the presenter handed
        // over.
        lastRun_ = text;
        lastLength_ = length;
        bool screen = role_ != Role::Order;
        bool placedOff = placedOffLine_ == positions_.Line(static_cast<size_t>(text - text_));
        const char* moved = movedBy_;
        movedBy_ = nullptr;

        char end = text[length];
        // A run that stops at anything but an LF, a code or the end was cut short, which is read
        // as a wrap at the window's edge.
        bool wraps = end != '\n' && end != '^' && end != '\0';
        int last = col + static_cast<int>(length);
        bool sideways = col < w_.left || last > w_.right;
        // For example, with right edge 78, a run at col 70 of length 10 has last = 80 and
        // overshoots. A run opening with LF is left out.
        if (!placedOff && moved && (wraps || last > w_.right) && text[0] != '\n') {
            std::string code(moved, static_cast<size_t>(3 + CodeDigitCount(moved[1], moved[2])));
            Warn("pushed-past-edge", moved,
                 code + " puts the next text at column " + std::to_string(col + 1) + ": it reaches past the window's "
                 "right edge (column " + std::to_string(w_.right) + ") and " +
                     (wraps || length == 0 ? "goes on in the next row" : "runs on past the edge"));
        } else if (!placedOff) {
            if (wraps)
                Warn("line-wraps", text + length,
                     "the line wraps here: it is too long for the window and goes on in the next row");
            if (sideways)
                Warn("outside-window", text, Where(col, last, row));
        }
        // Rows above the top are always checked for screen roles, even after a wrap. page-too-long
        // is raised once per page, through pageOutside_.
        if (!placedOff && screen && row < w_.top)
            Warn("outside-window", text, Where(col, last, row));
        if (!placedOff && screen && row > w_.bottom && !pageOutside_) {
            pageOutside_ = true;
            Warn("page-too-long", text,
                 Where(col, last, row) + ": the page has more than " + std::to_string(w_.bottom - w_.top + 1) + " rows");
        }

        // A %% pair is skipped as one percent sign, so "50%%" is quiet and "50% off" warns at the
        // '%'.
        for (size_t i = 0; i < length; i++) {
            if (text[i] != '%')
                continue;
            if (i + 1 < length && text[i + 1] == '%') {
                i++;
                continue;
            }
            Warn("single-percent", text + i, "a single %: write %% for a percent sign");
        }

        // grid_ holds, for each screen cell of this page, the source byte of the non-blank last
        // drawn there. The blank that opens this run lands on column col, so a non-blank recorded
        // there is now covered.
        if (screen && OnScreen(col, row)) {
            const char* covered = grid_[row - 1][col - 1];
            if (covered)
                Warn("covered-char", covered,
                     Printable(*covered) +
                         " is covered by the blank that opens the next run; put a blank before the code that follows it");
            grid_[row - 1][col - 1] = nullptr;
        }
        for (size_t i = 0; i < length; i++) {
            // Run byte i goes to column col+1+i: with col 10, the first byte is column 11,
            // grid_[row-1][10].
            int c = col + 1 + static_cast<int>(i);
            if (OnScreen(c, row))
                grid_[row - 1][c - 1] = text[i] != ' ' ? text + i : nullptr;
        }
    }

    const char* lastRun() const { return lastRun_; }
    size_t lastLength() const { return lastLength_; }

private:
    bool Ours(const char* p) const { return p >= text_ && p < text_ + length_; }
    static bool OnScreen(int col, int row) { return col >= 1 && col <= 80 && row >= 1 && row <= 25; }

    std::string Where(int col, int last, int row) const
    {
        return "text runs past the window (row " + std::to_string(row) + ", columns " + std::to_string(col + 1) + "-" +
               std::to_string(last) + "; the window is columns " + std::to_string(w_.left) + "-" +
               std::to_string(w_.right) + ", rows " + std::to_string(w_.top) + "-" + std::to_string(w_.bottom) + ")";
    }

    // Clears the per-page state; called by the constructor and at each ^EP.
    void NewPage()
    {
        std::memset(grid_, 0, sizeof grid_);
        pageOutside_ = false;
        movedBy_ = nullptr;
    }

    void Warn(const char* rule, const char* at, const std::string& text)
    {
        // Turns a pointer into the text into a line and column through positions_, which has the
        // same offsets as the copy the shell lays out.
        report_.Add(rule, positions_, static_cast<size_t>(at - text_), text);
    }

    const char* text_;
    size_t length_;
    Role role_;
    Window w_;
    const Positions& positions_;
    Report& report_;
    // Pointers into the text, indexed [row-1][col-1] for the 25x80 screen; null where a blank or
    // nothing stands.
    const char* grid_[25][80];
    int placedOffLine_ = 0;
    bool pageOutside_ = false;
    const char* movedBy_ = nullptr;
    const char* lastRun_ = nullptr;
    size_t lastLength_ = 0;
};

// Sets the global layoutObserver and clears it when the scope ends, including when a headless stop
// throws, so no later pass calls into a Watcher that is gone.
struct ObserverGuard {
    explicit ObserverGuard(LayoutObserver* observer) { layoutObserver = observer; }
    ~ObserverGuard() { layoutObserver = nullptr; }
};

// The byte checks: the spare last byte, the line ends, tabs, bytes that are
// not meant as code page 437, and blanks after a line of codes.
void ByteWarnings(const std::vector<uint8_t>& bytes, const Positions& positions, Report& report)
{
    size_t n = bytes.size();
    // The shell writes its end mark over the last loaded byte (of the low 16
    // bits of the length); that byte should be a spare one.
    size_t last = static_cast<uint16_t>(n) ? static_cast<uint16_t>(n) - 1 : 0;
    // The byte is spare when it is Ctrl-Z (1Ah) or follows an LF, as in a file that ends CR LF and
    // one more byte.
    bool spare = bytes[last] == 0x1A || (last > 0 && bytes[last - 1] == '\n');
    if (!spare)
        report.Add("spare-last-byte", positions, last,
                   "no spare last byte: the shell writes its end mark over this " +
                       Printable(static_cast<char>(bytes[last])) + "; end the file with CR LF and one more byte (Ctrl-Z)");
    size_t bare = 0;
    size_t first = 0;
    // Bare LFs are counted only before last, and one message at the first of them gives the count.
    for (size_t i = 0; i < last; i++) {
        if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')) {
            if (bare++ == 0)
                first = i;
        }
    }
    if (bare)
        report.Add("bare-lf", positions, first,
                   "bare LF line end" + std::string(bare > 1 ? " (" + std::to_string(bare) + " lines)" : "") +
                       ": the shell expects CR LF, and a line without its CR has no closing blank");

    const char* text = reinterpret_cast<const char*>(bytes.data());
    for (size_t i = 0; i < last; i++) {
        auto c = static_cast<unsigned char>(bytes[i]);
        // A code's name and digits are skipped, so hex digits or letters in them are not tested as
        // text.
        if (c == '^' && i + 2 < last) {
            // The code's name and digits are read as such.
            i += static_cast<size_t>(2 + CodeDigitCount(text[i + 1], text[i + 2]));
            continue;
        }
        if (c == '\t') {
            report.Add("tab", positions, i,
                       "a tab shows as " + Glyphs("\t") +
                           ": the shell draws byte 09h as a glyph and moves on one column; use blanks or ^TB");
            continue;
        }
        if (c == '\r' && i + 1 < n && bytes[i + 1] == '\n')
            continue;
        if (c == '\n')
            continue;
        if (c == 0) {
            report.Add("not-cp437", positions, i,
                       "a NUL byte: the shell's text ends here, and nothing after it is shown or printed");
            continue;
        }
        if (c < 0x20 || c == 0x7F) {
            report.Add("not-cp437", positions, i,
                       "control byte " + Hex(c) + " shows as " + Glyphs(std::string(1, static_cast<char>(c))));
            continue;
        }
        // Only C2h-F4h can lead a UTF-8 sequence; other high bytes are taken as meant for code
        // page 437.
        if (c < 0xC2 || c > 0xF4)
            continue;
        // A UTF-8 sequence: a lead byte and its continuation bytes.
        size_t len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
        if (i + len > last)
            continue;
        bool whole = true;
        char32_t cp = c & (len == 2 ? 0x1F : len == 3 ? 0x0F : 0x07);
        for (size_t k = 1; k < len; k++) {
            if ((bytes[i + k] & 0xC0) != 0x80)
                whole = false;
            cp = (cp << 6) | (bytes[i + k] & 0x3F);
        }
        if (!whole)
            continue;
        std::string seq(text + i, len);
        int byte = UnicodeToCp437(cp);
        std::string hint = byte >= 0 ? "; write it as the code page 437 byte " + Hex(static_cast<unsigned char>(byte))
                                     : "; code page 437 has no such character";
        report.Add("not-cp437", positions, i,
                   "UTF-8 text: the shell shows these " + std::to_string(len) + " bytes as " + Glyphs(seq) +
                       ", not '" + seq + "'" + hint);
        // The continuation bytes are consumed so that they are not checked again.
        i += len - 1;
    }

    // A line of codes with blanks before its CR LF: the blanks are a run,
    // so the line takes a row.
    size_t lineStart = 0;
    while (lineStart < last) {
        size_t p = lineStart;
        char lastCode[2] = {0, 0};
        // Skips the codes at the line's start, remembering the last name, then counts the blanks
        // after them.
        while (p + 2 < last && text[p] == '^') {
            lastCode[0] = text[p + 1];
            lastCode[1] = text[p + 2];
            p += static_cast<size_t>(3 + CodeDigitCount(text[p + 1], text[p + 2]));
        }
        size_t blanks = p;
        while (blanks < last && text[blanks] == ' ')
            blanks++;
        bool ends = blanks + 1 < n && text[blanks] == '\r' && text[blanks + 1] == '\n';
        // Lines whose last code is ^EP or ^XX are exempt, as are lines with text after their codes
        // (blanks > p but no CR LF).
        bool pageEnd = (lastCode[0] == 'E' && lastCode[1] == 'P') || (lastCode[0] == 'X' && lastCode[1] == 'X');
        if (p > lineStart && blanks > p && ends && !pageEnd)
            report.Add("trailing-blank", positions, p,
                       "a blank after the codes: this line of codes now takes a row; remove the blank");
        // When no LF is left before last, the final line has been checked and the loop ends.
        const void* lf = std::memchr(text + lineStart, '\n', last - lineStart);
        if (!lf)
            break;
        lineStart = static_cast<size_t>(static_cast<const char*>(lf) - text) + 1;
    }
}

// Where pages end and text stops, read as the presenter reads codes.
struct TextMarks {
    std::vector<size_t> pageEnds;  // offsets of ^EP
    size_t xx = std::string::npos; // offset of the first ^XX
};

// Codes are read with their argument digits skipped, so a '^' inside another code's arguments is
// never taken as a mark. Every ^EP is kept, but only the first ^XX.
TextMarks MarksOf(const char* text, size_t length)
{
    TextMarks marks;
    for (size_t i = 0; i + 2 < length; i++) {
        if (text[i] != '^')
            continue;
        if (text[i + 1] == 'E' && text[i + 2] == 'P')
            marks.pageEnds.push_back(i);
        if (text[i + 1] == 'X' && text[i + 2] == 'X' && marks.xx == std::string::npos)
            marks.xx = i;
        i += static_cast<size_t>(2 + CodeDigitCount(text[i + 1], text[i + 2]));
    }
    return marks;
}

// The first byte in [from, to) that a reader would see (codes and blanks
// are not), or npos.
size_t FirstVisible(const char* text, size_t from, size_t to)
{
    // A '^' too close to `to` to hold a name is counted as visible.
    for (size_t i = from; i < to; i++) {
        char c = text[i];
        if (c == '^' && i + 2 < to) {
            i += static_cast<size_t>(2 + CodeDigitCount(text[i + 1], text[i + 2]));
            continue;
        }
        if (c != ' ' && c != '\r' && c != '\n')
            return i;
    }
    return std::string::npos;
}

// Text the reader never sees or the printer never prints.
void LostText(const char* text, size_t length, Role role, const Positions& positions, Report& report)
{
    // end is the first ^XX, or length when there is none.
    TextMarks marks = MarksOf(text, length);
    size_t end = std::min(marks.xx, length);
    if (marks.xx != std::string::npos) {
        size_t after = FirstVisible(text, marks.xx + 3, length);
        if (after != std::string::npos)
            report.Add("text-after-xx", positions, marks.xx,
                       "^XX before the end: the text ends here and nothing after it is shown or printed");
    }
    size_t pageStart = 0;
    size_t endsBefore = 0;
    // pageStart ends up just after the last ^EP before end. For ^EP at 100 and 200 and ^XX at 150,
    // pageStart = 103 and endsBefore = 1.
    for (size_t ep : marks.pageEnds) {
        if (ep < end) {
            pageStart = ep + 3;
            endsBefore++;
        }
    }
    size_t lost = FirstVisible(text, pageStart, end);
    if (lost == std::string::npos)
        return;
    // Only documents and order forms get a message here; a menu running off its end is found by
    // the menu pass in LintText.
    if (role == Role::Document) {
        if (marks.xx != std::string::npos)
            report.Add("lost-last-page", positions, lost,
                       "this page ends at ^XX, not ^EP: the shell lays it out and goes back to the menu at once, "
                       "so the reader never sees it");
        else if (endsBefore == 0)
            report.Add("lost-last-page", positions, lost,
                       "no ^EP in the text: the shell lays it out and goes back to the menu at once, so the reader "
                       "never sees it; end each page with ^EP");
        else
            report.Add("lost-last-page", positions, lost,
                       "text after the last ^EP: no page shows it, so the reader never sees it; "
                       "end the page with ^EP");
    } else if (role == Role::Order && endsBefore > 0) {
        report.Add("unprinted-lines", positions, lost,
                   "text after the order form's last ^EP: printing stops at that ^EP, so these lines are never printed");
    }
}

// Pages that look different when turned back to from the next page.
void BackTurns(const std::vector<uint8_t>& bytes, int pages, const char* text, const Positions& positions,
               Report& report)
{
    // The last byte, the spare one, is left out of the marks.
    TextMarks marks = MarksOf(text, bytes.size() ? bytes.size() - 1 : 0);
    for (int page = 1; page < pages; page++) {
        // forward presses PgDn page-1 times, so it shows page `page`; back goes one page further
        // and returns with PgUp. Replays that report left or neverShown, and pages that look the
        // same both ways, are skipped.
        std::vector<int> keys(static_cast<size_t>(page - 1), ExtendedKey(SCAN_PGDN));
        KeyScreen forward = ScreenAfterKeys(bytes, {}, keys);
        keys.push_back(ExtendedKey(SCAN_PGDN));
        keys.push_back(ExtendedKey(SCAN_PGUP));
        KeyScreen back = ScreenAfterKeys(bytes, {}, keys);
        if (forward.left || back.left || !forward.neverShown.empty() || forward.cells == back.cells)
            continue;
        // Page n starts after the (n-1)th ^EP, so page 3 starts at pageEnds[1]+3, and page 1 at 0.
        size_t start = page == 1 || static_cast<size_t>(page - 2) >= marks.pageEnds.size()
                           ? 0
                           : marks.pageEnds[static_cast<size_t>(page - 2)] + 3;
        size_t at = FirstVisible(text, start, bytes.size() - 1);
        report.Add("back-turn-differs", positions, at == std::string::npos ? start : at,
                   DifferenceNote(page, forward, back) + "; the state at the end of page " + std::to_string(page + 1) +
                       " carries over the turn (see 'Turning back' in AUTHORING.md)");
    }
}

void LintText(const ShellFile& file, Role role, Report& report)
{
    const std::vector<uint8_t>& bytes = file.bytes;
    Positions positions(bytes);
    ByteWarnings(bytes, positions, report);

    // The page index, as the shell builds it before showing the text.
    std::vector<uint8_t> text = bytes;
    DocumentSet set{};
    ResetRunState();
    SetUpRecords(set);
    // The order form is laid out as a document too: the window is as wide
    // as the paper, so a line wraps at the same place.
    DocumentFile slot = role == Role::Menu ? FILE_MENU : FILE_INSTRUCT;
    set.files[slot] = {text.data(), static_cast<int32_t>(text.size())};
    const char* start = reinterpret_cast<const char*>(text.data());
    try {
        PrepareText(set, slot);
    } catch (const HeadlessExit&) {
        // The 40th ^EP: the index holds the first 39 pages.
        const char* from = set.docInfo.pages[TP_MAXPAGES - 1];
        const char* ep = std::strstr(from, "^EP");
        int line = 1, col = 1;
        if (ep)
            positions.At(static_cast<size_t>(ep - start), line, col);
        if (layoutFault == LayoutFault::TOO_MANY_PAGES)
            report.Add("too-many-pages", line, col,
                       "a 40th ^EP: the shell shows at most 39 pages and stops with " + Quoted(HeadlessStdout()));
        else
            report.Add("shell-stops", line, col, "indexing it stops the shell with " + Quoted(HeadlessStdout()));
        return;
    }
    int pages = set.docInfo.numPages;
    Window window{set.docInfo.winLeft, set.docInfo.winTop, set.docInfo.winRight, set.docInfo.winBottom};
    // The length the shell sees: low 16 bits of the size, less the spare last byte.
    size_t length = static_cast<uint16_t>(text.size());
    length = length ? length - 1 : 0;
    LostText(reinterpret_cast<const char*>(bytes.data()), std::min(length, bytes.size()), role, positions, report);

    // The layout, page by page, as the user turns them.
    text = bytes;
    ResetRunState();
    set = DocumentSet{};
    SetUpRecords(set);
    set.files[slot] = {text.data(), static_cast<int32_t>(text.size())};
    start = reinterpret_cast<const char*>(text.data());
    // The Watcher gets this copy's pointer because the callbacks point into it; offsets map back
    // through positions, which were built from bytes.
    Watcher watcher(start, length, role, window, positions, report);
    bool stopped = false;
    bool menuEnds = false;
    {
        ObserverGuard guard(&watcher);
        try {
            // ShowMenu returning 0 is taken as the menu running off its end with no ^EP.
            if (role == Role::Menu) {
                menuEnds = ShowMenu(set) == 0;
            } else {
                // pages-1 PgDn keys turn through every page. KeysExhausted, when they run out, is
                // the normal end of the pass.
                for (int i = 1; i < pages; i++)
                    HeadlessPushKeys({ExtendedKey(SCAN_PGDN)});
                MenuAction(set, 2, {});
            }
        } catch (const KeysExhausted&) {
        } catch (const HeadlessExit&) {
            stopped = true;
        } catch (const HeadlessHandOff&) {
        }
    }
    if (role == Role::Order && !stopped) {
        // On paper: the print flow for the order form (choice 2, ENTER).
        text = bytes;
        ResetRunState();
        set = DocumentSet{};
        SetUpRecords(set);
        set.files[FILE_ORDER] = {text.data(), static_cast<int32_t>(text.size())};
        HeadlessPushKeys({'2', KB_ENTER});
        try {
            MenuAction(set, 4, {});
        } catch (const KeysExhausted&) {
        } catch (const HeadlessExit&) {
            stopped = true;
        }
    }
    // The menu pass is run again only to capture the shell's stop message through HeadlessStdout.
    // The message is placed at offset length, the end of the text.
    if (menuEnds) {
        // The shell's own words for it: the menu pass once more.
        text = bytes;
        ResetRunState();
        set = DocumentSet{};
        SetUpRecords(set);
        set.files[FILE_MENU] = {text.data(), static_cast<int32_t>(text.size())};
        try {
            MenuPass(set, {});
        } catch (const HeadlessExit&) {
        }
        report.Add("menu-without-ep", positions, length,
                   "the menu has no ^EP before its end: the shell stops with " + Quoted(HeadlessStdout()));
    }
    if (stopped) {
        int line = 1, col = 1;
        // A run-too-long stop is placed at the last run the Watcher saw; any other stop is placed
        // at 1:1.
        if (layoutFault == LayoutFault::RUN_TOO_LONG) {
            if (watcher.lastRun())
                positions.At(static_cast<size_t>(watcher.lastRun() - start), line, col);
            report.Add("run-too-long", line, col,
                       "a run of " + std::to_string(watcher.lastLength()) +
                           " characters does not fit the shell's line buffer (a centred line far too long); the shell "
                           "stops with " + Quoted(HeadlessStdout()));
        } else {
            report.Add("shell-stops", line, col, "showing it stops the shell with " + Quoted(HeadlessStdout()));
        }
        return;
    }
    // Back turns are checked only for documents of two or more pages, and only when no pass
    // stopped the shell.
    if (role == Role::Document && pages > 1)
        BackTurns(bytes, pages, reinterpret_cast<const char*>(bytes.data()), positions, report);
}

// What the shell shows of a background image.
void BackgroundWarnings(const ShellFile& file, Report& report)
{
    // Sizes are taken in their low 16 bits, as the shell loads them, while the message shows the
    // full size. An exact BACKGROUND_BYTES is silent.
    size_t length = static_cast<uint16_t>(file.bytes.size());
    size_t cells = BackgroundCellBytes(length);
    if (length == BACKGROUND_BYTES)
        return;
    std::string text = "a background of " + std::to_string(file.bytes.size()) + " bytes, not " +
                       std::to_string(BACKGROUND_BYTES) + " (a 7-byte header and 80x25 cells of 2 bytes): ";
    if (cells == 0)
        text += "the shell shows none of it, and the screen keeps what it showed before";
    else if (length == BACKGROUND_BYTES - 7)
        text += "it has no header, so the shell takes its first 7 bytes as one and shows every cell shifted by 3.5 "
                "cells, characters as colours";
    else if (cells < SCREEN_BYTES)
        text += "the shell shows its first " + std::to_string(cells / 2) +
                " cells, and the rest of the screen keeps what it showed before";
    else
        text += "the shell shows the first 80x25 cells and ignores the rest";
    report.Add("background-size", 1, 1, text);
}

}  // namespace

const std::vector<LintRule>& LintRules()
{
    return rules;
}

const LintRule* FindLintRule(const std::string& name)
{
    // Linear search over the static table; the returned pointer stays valid for the program's run.
    for (const LintRule& rule : rules) {
        if (name == rule.name)
            return &rule;
    }
    return nullptr;
}

std::vector<LintMessage> LintFile(const std::string& path, Role role, const LintOptions& options)
{
    std::vector<LintMessage> messages;
    Report report(path, messages, options);
    ShellFile file = LoadLikeShell(path);
    // Load and stream errors end the check, and backgrounds get only the size check; these
    // messages are all at 1:1 and need no sort.
    if (LoadErrors(file, report))
        return messages;
    // The text of a damaged file is not worth a closer look.
    if (StreamErrors(path, file, report))
        return messages;
    if (role == Role::Background) {
        BackgroundWarnings(file, report);
        return messages;
    }
    LintText(file, role, report);
    // Clears the shell's global state left by the last pass.
    ResetRunState();
    // The stable sort keeps the order in which messages at the same line and column were found.
    std::stable_sort(messages.begin(), messages.end(), [](const LintMessage& a, const LintMessage& b) {
        return a.line != b.line ? a.line < b.line : a.col < b.col;
    });
    return messages;
}

std::vector<LintMessage> CheckDirectory(const std::string& dir, const LintOptions& options)
{
    std::vector<LintMessage> messages;
    fs::path old = fs::current_path();
    std::error_code ec;
    // File names are looked up in the process's working directory, as the shell does. A failure
    // returns before anything else has changed.
    fs::current_path(dir, ec);
    if (ec) {
        messages.push_back({dir, 1, 1, Severity::Error, "cannot enter the directory: " + ec.message(), "cannot-open"});
        return messages;
    }
    fs::path shown(dir);
    for (int i = 0; i < FILE_COUNT; i++) {
        std::string found = FindInCurrentDirectory(fileNames[i]);
        // The display name uses the name as found in the directory, or the expected name when
        // nothing is found.
        std::string display = (shown / (found.empty() ? fileNames[i] : found)).string();
        std::vector<LintMessage> one = LintFile(fileNames[i], RoleForName(fileNames[i]), options);
        for (LintMessage& m : one) {
            m.file = display;
            // For a file that is not found, the shell's own stop message replaces the generic
            // cannot-open text.
            if (found.empty() && m.rule == "cannot-open")
                m.text = std::string("missing: the shell stops with 'SHELL ERROR : Can't load file ") + fileNames[i] + ".'";
            messages.push_back(m);
        }
    }
    // Restores the working directory; an error here is not reported.
    fs::current_path(old, ec);
    return messages;
}

std::string FormatLintMessage(const LintMessage& m)
{
    // "file:line:col: error: text [rule]", with "warning: " for warnings.
    return m.file + ":" + std::to_string(m.line) + ":" + std::to_string(m.col) + ": " +
           (m.severity == Severity::Error ? "error: " : "warning: ") + m.text + " [" + m.rule + "]";
}

int LintExitStatus(const std::vector<LintMessage>& messages, bool strict)
{
    bool warnings = false;
    // Any error gives 2 at once. Warnings alone give 1 only when strict is set; otherwise the
    // result is 0.
    for (const LintMessage& m : messages) {
        if (m.severity == Severity::Error)
            return 2;
        warnings = true;
    }
    return strict && warnings ? 1 : 0;
}
