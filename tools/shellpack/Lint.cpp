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
#include "platform/DosName.h"
#include "platform/headless/Headless.h"
#include "present/Presenter.h"
#include "shell/DocumentSet.h"
#include "shell/RunState.h"
#include "shell/Shell.h"

namespace fs = std::filesystem;

namespace {

constexpr uint32_t MAX_LOADED = 0xFFFF;

std::string Quoted(std::string message)
{
    while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
        message.pop_back();
    return "'" + message + "'";
}

std::string Printable(char ch)
{
    unsigned char c = static_cast<unsigned char>(ch);
    if (c >= 0x20 && c < 0x7F)
        return std::string("'") + ch + "'";
    char hex[8];
    std::snprintf(hex, sizeof hex, "%02Xh", c);
    return hex;
}

// Line and column of byte offsets in a text.
class Positions {
public:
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

private:
    std::vector<size_t> starts_;
};

class Report {
public:
    Report(std::string file, std::vector<LintMessage>& out) : file_(std::move(file)), out_(out) {}
    void Add(int line, int col, Severity severity, const std::string& text)
    {
        out_.push_back({file_, line, col, severity, text});
    }

private:
    std::string file_;
    std::vector<LintMessage>& out_;
};

// Why the shell refuses a file it cannot load; false when it loaded.
bool LoadErrors(const ShellFile& file, Report& report)
{
    if (!file.opened) {
        report.Add(1, 1, Severity::Error, "cannot open the file");
        return true;
    }
    if (file.fileSize == 0 || (file.compressed && !file.headerShort && file.expanded == 0)) {
        report.Add(1, 1, Severity::Error, "the file is empty: the shell cannot load it");
        return true;
    }
    if (!file.fatal.empty()) {
        if (file.fatal.find("64K") != std::string::npos)
            report.Add(1, 1, Severity::Error,
                       "the file is " + std::to_string(file.fileSize) +
                           " bytes, 64 KB or more: the shell stops with " + Quoted(file.fatal));
        else if (file.fatal.find("compression") != std::string::npos)
            report.Add(1, 1, Severity::Error,
                       "damaged compressed file: compression type " + std::to_string(file.type) +
                           " cannot be expanded; the shell stops with " + Quoted(file.fatal));
        else
            report.Add(1, 1, Severity::Error, "loading it stops the shell with " + Quoted(file.fatal));
        return true;
    }
    if (file.length > 0)
        return false;
    if (file.compressed && file.headerShort)
        report.Add(1, 1, Severity::Error, "damaged compressed file: it ends inside its header");
    else if (file.compressed && file.expanded > MAX_LOADED)
        report.Add(1, 1, Severity::Error,
                   "the file expands to " + std::to_string(file.expanded) +
                       " bytes, 64 KB or more: the shell cannot load it");
    else if (file.fileSize == 0 || (file.compressed && file.expanded == 0))
        report.Add(1, 1, Severity::Error, "the file is empty: the shell cannot load it");
    else
        report.Add(1, 1, Severity::Error, "the shell cannot load the file");
    return true;
}

// A compressed file whose data is cut short, or whose stream needs more
// bits than it holds, loads as damaged text without any complaint.
bool StreamErrors(const std::string& path, const ShellFile& file, Report& report)
{
    if (!file.compressed || file.type != 2)
        return false;
    uint64_t present = file.fileSize > file.headerLength ? file.fileSize - file.headerLength : 0;
    if (file.packed > present) {
        report.Add(1, 1, Severity::Error,
                   "damaged compressed file: its header promises " + std::to_string(file.packed) +
                       " bytes of compressed data, the file holds " + std::to_string(present));
        return true;
    }
    std::string found = FindInCurrentDirectory(path.c_str());
    std::ifstream in(found.empty() ? path : found, std::ios::binary);
    std::vector<uint8_t> raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (raw.size() < file.headerLength)
        return false;
    // The decoder reads zero bits once the data runs out; give it one bits
    // instead.  A whole stream never gets that far, so its text stays the same.
    std::vector<uint8_t> source(raw.begin() + file.headerLength,
                                raw.begin() + file.headerLength + file.packed);
    source.insert(source.end(), 64, 0xFF);
    std::vector<uint8_t> again(file.expanded);
    LzhExpand(PtrMemory(source.data()), PtrMemory(again.data()), file.expanded,
              static_cast<uint32_t>(source.size()), IN_MEMORY | OUT_MEMORY);
    if (again == file.bytes)
        return false;
    report.Add(1, 1, Severity::Error, "damaged compressed file: the compressed data ends before the text it should hold");
    return true;
}

enum Kind {
    K_UNKNOWN_CODE,
    K_COVERED,
    K_WRAPS,
    K_OUTSIDE,
    K_OUTSIDE_PAGE,
    K_GX,
    K_GY,
    K_PERCENT,
    K_AFTER_EP,
    K_XX,
};

// Watches the presenter lay the text out and notes what is surprising.
class Watcher : public LayoutObserver {
public:
    Watcher(const char* text, size_t length, Role role, const Positions& positions, Report& report)
        : text_(text), length_(length), role_(role), positions_(positions), report_(report)
    {
        NewPage();
    }

    void Code(const char* caret) override
    {
        if (!Ours(caret))
            return;
        char a = caret[1];
        char b = caret[2];
        std::string name{a, b};
        static const char* const known[] = {"CE", "FG", "BG", "TB", "GX", "GY", "EP", "XX"};
        if (std::none_of(std::begin(known), std::end(known), [&](const char* k) { return name == k; })) {
            Warn(K_UNKNOWN_CODE, caret,
                 "unknown code ^" + name + ": its three bytes are skipped and whatever follows is shown");
            return;
        }
        bool screen = role_ != Role::Order;
        if (name == "GX" || name == "GY") {
            int value = ParseHexDigits(caret + 3, 3);
            bool x = name == "GX";
            int low = x ? 5 : 3;
            int high = x ? 75 : 22;
            if (screen && (value < low || value > high)) {
                placedOff_ = true;
                Warn(x ? K_GX : K_GY, caret,
                     "^" + name + " to " + (x ? "column " : "row ") + std::to_string(value) + " is off the window (" +
                         (x ? "columns 5-75" : "rows 3-22") + ")");
            }
        } else if (name == "EP") {
            const char* after = caret + 3;
            bool clean = *after == '\0' || *after == '\n' || (after[0] == ' ' && (after[1] == '\n' || after[1] == '\0'));
            if (!clean)
                Warn(K_AFTER_EP, after,
                     "text after ^EP on its line: it opens the next page (or is never shown after the last); put ^EP "
                     "alone on its line");
            NewPage();
        } else if (name == "XX") {
            const char* p = caret + 3;
            while (*p == ' ' || *p == '\n' || *p == '\r' || *p == '\x1a')
                p++;
            if (*p != '\0')
                Warn(K_XX, caret, "^XX before the end: the text ends here and nothing after it is shown or printed");
        }
    }

    void Run(const char* text, size_t length, int col, int row) override
    {
        if (!Ours(text) || tpRecursing)
            return;
        lastRun_ = text;
        lastLength_ = length;
        bool screen = role_ != Role::Order;

        char end = text[length];
        if (!placedOff_ && end != '\n' && end != '^' && end != '\0')
            Warn(K_WRAPS, text + length,
                 "the line wraps here: it is too long for the window and goes on in the next row");

        int last = col + static_cast<int>(length);
        bool sideways = col < 5 || last > 75;
        bool vertical = screen && (row < 3 || row > 22);
        if (!placedOff_ && (sideways || vertical)) {
            std::string where = "text runs past the window (row " + std::to_string(row) + ", columns " +
                                std::to_string(col) + "-" + std::to_string(last) +
                                "; the window is columns 5-75, rows 3-22)";
            if (sideways)
                Warn(K_OUTSIDE, text, where);
            else if (!pageOutside_) {
                pageOutside_ = true;
                Warn(K_OUTSIDE_PAGE, text, where + ": the page has more than 20 rows");
            }
        }

        for (size_t i = 0; i < length; i++) {
            if (text[i] != '%')
                continue;
            if (i + 1 < length && text[i + 1] == '%') {
                i++;
                continue;
            }
            Warn(K_PERCENT, text + i, "a single %: write %% for a percent sign");
        }

        if (screen && OnScreen(col, row)) {
            const char* covered = grid_[row - 1][col - 1];
            if (covered)
                Warn(K_COVERED, covered,
                     Printable(*covered) +
                         " is covered by the blank that opens the next run; put a blank before the code that follows it");
            grid_[row - 1][col - 1] = nullptr;
        }
        for (size_t i = 0; i < length; i++) {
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

    void NewPage()
    {
        std::memset(grid_, 0, sizeof grid_);
        placedOff_ = false;
        pageOutside_ = false;
    }

    void Warn(Kind kind, const char* at, const std::string& text)
    {
        int line, col;
        positions_.At(static_cast<size_t>(at - text_), line, col);
        // One message of a kind for each line.
        if (!seen_.insert({kind, line}).second)
            return;
        report_.Add(line, col, Severity::Warning, text);
    }

    const char* text_;
    size_t length_;
    Role role_;
    const Positions& positions_;
    Report& report_;
    const char* grid_[25][80];
    bool placedOff_ = false;
    bool pageOutside_ = false;
    const char* lastRun_ = nullptr;
    size_t lastLength_ = 0;
    std::set<std::pair<int, int>> seen_;
};

struct ObserverGuard {
    explicit ObserverGuard(LayoutObserver* observer) { layoutObserver = observer; }
    ~ObserverGuard() { layoutObserver = nullptr; }
};

// The byte checks: the spare last byte and the line ends.
void ByteWarnings(const std::vector<uint8_t>& bytes, const Positions& positions, Report& report)
{
    size_t n = bytes.size();
    // The shell writes its end mark over the last loaded byte (of the low 16
    // bits of the length); that byte should be a spare one.
    size_t last = static_cast<uint16_t>(n) ? static_cast<uint16_t>(n) - 1 : 0;
    bool spare = bytes[last] == 0x1A || (last > 0 && bytes[last - 1] == '\n');
    if (!spare) {
        int line, col;
        positions.At(last, line, col);
        report.Add(line, col, Severity::Warning,
                   "no spare last byte: the shell writes its end mark over this " + Printable(static_cast<char>(bytes[last])) +
                       "; end the file with CR LF and one more byte (Ctrl-Z)");
    }
    size_t bare = 0;
    size_t first = 0;
    for (size_t i = 0; i < last; i++) {
        if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')) {
            if (bare++ == 0)
                first = i;
        }
    }
    if (bare) {
        int line, col;
        positions.At(first, line, col);
        report.Add(line, col, Severity::Warning,
                   "bare LF line end" + std::string(bare > 1 ? " (" + std::to_string(bare) + " lines)" : "") +
                       ": the shell expects CR LF, and a line without its CR has no closing blank");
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
    try {
        PrepareText(set, slot);
    } catch (const HeadlessExit&) {
        // The 40th ^EP: the index holds the first 39 pages.
        const char* from = set.docInfo.pages[TP_MAXPAGES - 1];
        const char* start = reinterpret_cast<const char*>(text.data());
        const char* ep = std::strstr(from, "^EP");
        int line = 1, col = 1;
        if (ep)
            positions.At(static_cast<size_t>(ep - start), line, col);
        report.Add(line, col, Severity::Error,
                   "a 40th ^EP: the shell shows at most 39 pages and stops with " + Quoted(HeadlessStdout()));
        return;
    }
    int pages = set.docInfo.numPages;

    // The layout, page by page, as the user turns them.
    text = bytes;
    ResetRunState();
    set = DocumentSet{};
    SetUpRecords(set);
    set.files[slot] = {text.data(), static_cast<int32_t>(text.size())};
    const char* start = reinterpret_cast<const char*>(text.data());
    size_t length = static_cast<uint16_t>(text.size());
    Watcher watcher(start, length ? length - 1 : 0, role, positions, report);
    std::string fatal;
    {
        ObserverGuard guard(&watcher);
        try {
            if (role == Role::Menu) {
                MenuPass(set, {});
            } else {
                for (int i = 1; i < pages; i++)
                    HeadlessPushKeys({ExtendedKey(SCAN_PGDN)});
                MenuAction(set, 2, {});
            }
        } catch (const KeysExhausted&) {
        } catch (const HeadlessExit&) {
            fatal = HeadlessStdout();
        } catch (const HeadlessHandOff&) {
        }
    }
    if (role == Role::Order && fatal.empty()) {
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
            fatal = HeadlessStdout();
        }
    }
    if (fatal.empty())
        return;
    int line = 1, col = 1;
    if (fatal.find("Print buffer") != std::string::npos) {
        if (watcher.lastRun())
            positions.At(static_cast<size_t>(watcher.lastRun() - start), line, col);
        report.Add(line, col, Severity::Error,
                   "a run of " + std::to_string(watcher.lastLength()) +
                       " characters does not fit the shell's line buffer (a centred line far too long); the shell "
                       "stops with " + Quoted(fatal));
    } else if (fatal.find("no ^EP") != std::string::npos) {
        positions.At(length ? length - 1 : 0, line, col);
        report.Add(line, col, Severity::Error, "the menu has no ^EP: the shell stops with " + Quoted(fatal));
    } else {
        report.Add(line, col, Severity::Error, "showing it stops the shell with " + Quoted(fatal));
    }
}

}  // namespace

std::vector<LintMessage> LintFile(const std::string& path, Role role)
{
    std::vector<LintMessage> messages;
    Report report(path, messages);
    ShellFile file = LoadLikeShell(path);
    if (LoadErrors(file, report))
        return messages;
    // The text of a damaged file is not worth a closer look.
    if (StreamErrors(path, file, report))
        return messages;
    if (role == Role::Background) {
        if (file.bytes.size() != BACKGROUND_BYTES)
            report.Add(1, 1, Severity::Error,
                       "a background of " + std::to_string(file.bytes.size()) + " bytes; the shell needs " +
                           std::to_string(BACKGROUND_BYTES) + " (a 7-byte header and 80x25 cells of 2 bytes)");
        return messages;
    }
    LintText(file, role, report);
    ResetRunState();
    std::stable_sort(messages.begin(), messages.end(), [](const LintMessage& a, const LintMessage& b) {
        return a.line != b.line ? a.line < b.line : a.col < b.col;
    });
    return messages;
}

std::vector<LintMessage> CheckDirectory(const std::string& dir)
{
    std::vector<LintMessage> messages;
    fs::path old = fs::current_path();
    std::error_code ec;
    fs::current_path(dir, ec);
    if (ec) {
        messages.push_back({dir, 1, 1, Severity::Error, "cannot enter the directory: " + ec.message()});
        return messages;
    }
    fs::path shown(dir);
    for (int i = 0; i < FILE_COUNT; i++) {
        std::string found = FindInCurrentDirectory(fileNames[i]);
        std::string display = (shown / (found.empty() ? fileNames[i] : found)).string();
        std::vector<LintMessage> one = LintFile(fileNames[i], RoleForName(fileNames[i]));
        for (LintMessage& m : one) {
            m.file = display;
            if (m.text == "cannot open the file")
                m.text = std::string("missing: the shell stops with 'SHELL ERROR : Can't load file ") + fileNames[i] + ".'";
            messages.push_back(m);
        }
    }
    fs::current_path(old, ec);
    return messages;
}

std::string FormatLintMessage(const LintMessage& m)
{
    return m.file + ":" + std::to_string(m.line) + ":" + std::to_string(m.col) + ": " +
           (m.severity == Severity::Error ? "error: " : "warning: ") + m.text;
}

int LintExitStatus(const std::vector<LintMessage>& messages, bool strict)
{
    bool warnings = false;
    for (const LintMessage& m : messages) {
        if (m.severity == Severity::Error)
            return 2;
        warnings = true;
    }
    return strict && warnings ? 1 : 0;
}
