/*
 * Renders files as the shell shows them by running the shell's own menu loop, presenter and print
 * flow on the headless console. Stage puts one file's bytes into a fresh run state, and LoadedSet
 * loads a whole data directory through the shell's loader. In each run, keys are pushed with
 * HeadlessPushKeys and the run ends when KeysExhausted is thrown. WaitTracker hooks the global
 * layoutObserver during a run to count key waits at ^EP and to catch documents laid out but never
 * waited on. RenderFile picks a path by role: the order form is printed and split into pages, the
 * menu is drawn once, and other documents are turned page by page. Every failure is thrown as
 * RenderFailure.
 */
#include "tools/shellpack/Render.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>

#include "platform/ConsoleModel.h"
#include "platform/FarMemory.h"
#include "platform/headless/Headless.h"
#include "platform/headless/HeadlessPrinter.h"
#include "present/Presenter.h"
#include "print/PrintDocument.h"
#include "shell/DocumentSet.h"
#include "shell/RunState.h"
#include "shell/Shell.h"

namespace fs = std::filesystem;

// Words are split on blanks and commas, so "2,PGDN PGUP" gives three keys. A one-character word is
// pushed as its byte, so "a" and "A" differ; only longer words are matched against the table,
// ignoring case. Keys are appended, not cleared, and those parsed before an unknown word stay in
// keys. An empty string returns true with nothing added.
bool ParseKeys(const std::string& words, std::vector<int>& keys, std::string& error)
{
    static const struct {
        const char* name;
        int key;
    } named[] = {
        {"ENTER", KB_ENTER}, {"ESC", KB_ESC}, {"SPACE", ' '},
        {"PGUP", ExtendedKey(SCAN_PGUP)}, {"PGDN", ExtendedKey(SCAN_PGDN)},
        {"UP", ExtendedKey(SCAN_UP)}, {"DOWN", ExtendedKey(SCAN_DOWN)},
        {"LEFT", ExtendedKey(SCAN_LEFT)}, {"RIGHT", ExtendedKey(SCAN_RIGHT)},
        {"HOME", ExtendedKey(SCAN_HOME)}, {"END", ExtendedKey(SCAN_END)},
    };
    size_t at = 0;
    while (at < words.size()) {
        if (words[at] == ' ' || words[at] == ',') {
            at++;
            continue;
        }
        // The word runs to the next blank or comma, or to the end when there is none.
        size_t end = words.find_first_of(" ,", at);
        std::string word = words.substr(at, end == std::string::npos ? std::string::npos : end - at);
        at = end == std::string::npos ? words.size() : end;
        if (word.size() == 1) {
            keys.push_back(static_cast<unsigned char>(word[0]));
            continue;
        }
        std::string upper;
        for (char ch : word)
            upper += static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        bool found = false;
        for (const auto& n : named) {
            if (upper == n.name) {
                keys.push_back(n.key);
                found = true;
                break;
            }
        }
        if (!found) {
            error = "unknown key '" + word +
                    "' (a single character, or ENTER, ESC, SPACE, PGUP, PGDN, UP, DOWN, LEFT, RIGHT, HOME, END)";
            return false;
        }
    }
    return true;
}

namespace {

// Every refusal in this file leaves through here as a RenderFailure carrying the message.
[[noreturn]] void Fail(const std::string& message)
{
    throw RenderFailure{message};
}

// Strips trailing newlines and blanks from captured output so it reads well inside quotes, for
// example "ends\n \n" becomes "ends".
std::string Trimmed(std::string message)
{
    while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
        message.pop_back();
    return message;
}

[[noreturn]] void FailStopped(const std::string& what)
{
    // What the shell wrote to the headless stdout before it exited becomes part of the message.
    Fail(what + " stops the shell with '" + Trimmed(HeadlessStdout()) + "' (see shellpack lint)");
}

// Watches where the shell waits for keys: each ^EP a presenter reaches
// (not in a status line) is a wait.  A document choice that lays a text out
// and is back at the menu with no wait in between was never shown.
class WaitTracker : public LayoutObserver {
public:
    // Installs itself as the global layoutObserver and puts the previous one back on destruction,
    // so trackers must end in reverse order of creation. Copying is deleted because a copy would
    // restore the observer twice.
    explicit WaitTracker(const DocumentSet& set) : set_(set), previous_(layoutObserver) { layoutObserver = this; }
    ~WaitTracker() { layoutObserver = previous_; }
    WaitTracker(const WaitTracker&) = delete;
    WaitTracker& operator=(const WaitTracker&) = delete;

    void Code(const char* caret) override
    {
        // Calls made while tpRecursing is set are ignored, which keeps status lines out of the
        // wait count.
        if (tpRecursing)
            return;
        int file = Which(caret);
        if (caret[1] == 'E' && caret[2] == 'P') {
            // A wait in the menu that follows another menu wait, with a document drawn in between,
            // means that document never got a wait of its own. For example: the menu waits, choice
            // 2 draws the instruct text, and the next ^EP is the menu's again, so the instruct
            // file's name is recorded.
            if (file == FILE_MENU && lastWait_ == FILE_MENU && drawn_ >= 0)
                neverShown.push_back(fileNames[drawn_]);
            lastWait_ = file;
            waits++;
            drawn_ = -1;
        } else {
            // Any other code reached in a file counts as drawing that file.
            Drawn(file);
        }
    }
    void Run(const char* text, size_t, int, int) override
    {
        if (!tpRecursing)
            Drawn(Which(text));
    }

    int waits = 0;
    std::vector<std::string> neverShown;

private:
    // Maps a pointer into loaded text to its file slot by address range; -1 for a pointer in no
    // loaded file.
    int Which(const char* p) const
    {
        for (int i = 0; i < FILE_COUNT; i++) {
            const LoadedFile& f = set_.files[i];
            const char* start = reinterpret_cast<const char*>(f.data);
            if (start && p >= start && p < start + f.length)
                return i;
        }
        return -1;
    }
    void Drawn(int file)
    {
        // Only these three documents are tracked; drawing the menu or order form leaves drawn_
        // unchanged.
        if (file == FILE_QUICK || file == FILE_INSTRUCT || file == FILE_PRODUCTS)
            drawn_ = file;
    }

    const DocumentSet& set_;
    LayoutObserver* previous_;
    // -2 is neither a file slot nor Which's -1, so the first ^EP can never pair with an earlier
    // menu wait.
    int lastWait_ = -2;
    int drawn_ = -1;
};

KeyScreen Snapshot(const WaitTracker& tracker)
{
    const ConsoleState& s = ConsoleSnapshot();
    KeyScreen out;
    // The whole screen is copied, SCREEN_BYTES of cells.
    out.cells.assign(s.cells, s.cells + SCREEN_BYTES);
    out.readRow = s.readRow;
    out.neverShown = tracker.neverShown;
    return out;
}

// Without a background the screen is blanked at each page as a background
// of blank cells would, so no page shows what an earlier one left.
std::vector<uint8_t> BlankBackground()
{
    std::vector<uint8_t> image(BACKGROUND_BYTES, 0);
    // From byte 7 on, each pair gets a blank and attribute 0x07, while the first 7 bytes stay
    // zero; the bound i + 1 < size keeps the pair inside the image.
    for (size_t i = 7; i + 1 < image.size(); i += 2) {
        image[i] = ' ';
        image[i + 1] = 0x07;
    }
    return image;
}

// The shell's state before it shows one file: records set up, the
// background loaded, a fresh run.
struct Stage {
    std::vector<uint8_t> text;
    std::vector<uint8_t> image;
    DocumentSet set{};

    // Stage owns text and image, so set.files[slot] and backgroundImage point into them only while
    // the Stage lives. The run state is reset before the background globals are set, and the slot
    // is filled after SetUpRecords.
    Stage(const std::vector<uint8_t>& bytes, const std::vector<uint8_t>& background, DocumentFile slot)
        : text(bytes), image(background.empty() ? BlankBackground() : background)
    {
        ResetRunState();
        backgroundImage = image.empty() ? nullptr : image.data();
        // The shell keeps the low 16 bits of the loaded length.
        backgroundLength = static_cast<uint16_t>(image.size());
        SetUpRecords(set);
        set.files[slot] = {text.data(), static_cast<int32_t>(text.size())};
    }
    // Resetting again on exit means the next run starts without leftovers from this one.
    ~Stage() { ResetRunState(); }
    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;
};

// The six files loaded by the shell's own loader in dir, freed again.
struct LoadedSet {
    DocumentSet set{};
    fs::path old;

    // The working directory is switched to dir for the shell's loader and restored in Release.
    explicit LoadedSet(const std::string& dir)
    {
        old = fs::current_path();
        std::error_code ec;
        fs::current_path(dir, ec);
        if (ec)
            Fail("cannot enter " + dir + ": " + ec.message());
        ResetRunState();
        try {
            LoadDocumentSet(set);
        } catch (const HeadlessExit&) {
            // The message is captured before Release. The cleanup happens here because a
            // destructor does not run when a constructor throws.
            std::string message = Trimmed(HeadlessStdout());
            Release();
            Fail("the shell does not start in " + dir + ": it stops with '" + message + "' (see shellpack check)");
        }
        SetUpRecords(set);
    }
    ~LoadedSet() { Release(); }
    LoadedSet(const LoadedSet&) = delete;
    LoadedSet& operator=(const LoadedSet&) = delete;

private:
    void Release()
    {
        // Every slot is freed and nulled, then the old working directory is restored, with any
        // error ignored.
        for (LoadedFile& f : set.files) {
            FarFree(f.data);
            f = {nullptr, 0};
        }
        ResetRunState();
        std::error_code ec;
        fs::current_path(old, ec);
    }
};

// The job the print flow sends for a choice of its dialogue (1 the
// manual, 2 the order form), confirmed with ENTER.
std::string PrintJob(DocumentSet& set, int choice)
{
    // For example, choice 2 pushes '2' and ENTER, then menu action 4 runs the print dialogue.
    // KeysExhausted is the normal end once those keys are used up.
    HeadlessPushKeys({'0' + choice, KB_ENTER});
    try {
        MenuAction(set, 4, {});
    } catch (const KeysExhausted&) {
    } catch (const HeadlessExit&) {
        FailStopped("printing");
    }
    if (HeadlessPrinterJobs().empty())
        Fail("the print flow sent no job");
    // Only the first job the headless printer holds is returned.
    return HeadlessPrinterJobs().front().bytes;
}

}  // namespace

KeyScreen ScreenAfterKeysInSet(const std::string& dir, const std::vector<int>& keys)
{
    // loaded is declared before tracker, so the tracker, which refers to loaded.set, is destroyed
    // first.
    LoadedSet loaded(dir);
    WaitTracker tracker(loaded.set);
    HeadlessPushKeys(keys);
    try {
        MenuLoop(loaded.set, {});
    } catch (const KeysExhausted&) {
    } catch (const HeadlessHandOff& handOff) {
        Fail("the keys end the shell: it starts " + fs::path(handOff.path).filename().string());
    } catch (const HeadlessExit&) {
        FailStopped("the keys lead to a point that");
    }
    return Snapshot(tracker);
}

KeyScreen ScreenAfterKeys(const std::vector<uint8_t>& text, const std::vector<uint8_t>& background,
                          const std::vector<int>& keys)
{
    // Any document is staged in the FILE_INSTRUCT slot and opened with menu action 2.
    Stage stage(text, background, FILE_INSTRUCT);
    WaitTracker tracker(stage.set);
    HeadlessPushKeys(keys);
    bool returned = false;
    try {
        MenuAction(stage.set, 2, {});
        // Reached only when the action finished before the keys ran out, meaning the shell came
        // back to the menu. With no wait at all the text was never shown; with waits, the keys
        // left the document.
        returned = true;
    } catch (const KeysExhausted&) {
    } catch (const HeadlessExit&) {
        FailStopped("showing it");
    }
    KeyScreen out = Snapshot(tracker);
    if (returned && tracker.waits == 0)
        out.neverShown.push_back(fileNames[FILE_INSTRUCT]);
    else if (returned)
        out.left = true;
    return out;
}

std::string PrintedBytes(const std::string& dir, int choice)
{
    LoadedSet loaded(dir);
    return PrintJob(loaded.set, choice);
}

namespace {

std::vector<uint8_t> LoadOrFail(const std::string& path)
{
    ShellFile file = LoadLikeShell(path);
    if (!file.opened)
        Fail("cannot open " + path);
    // Refusals are checked in order: the file cannot be opened, loading it is fatal, then a length
    // of zero or less.
    if (LoadFaultIsFatal(file.fault))
        Fail(path + ": loading it stops the shell with '" + LoadFaultMessage(file.fault) + "' (see shellpack lint)");
    if (file.length <= 0)
        Fail(path + ": the shell cannot load this file (see shellpack lint)");
    return file.bytes;
}

int CountPages(const std::vector<uint8_t>& bytes)
{
    // The page count comes from the shell's own page index in PrepareText and can be 0.
    Stage stage(bytes, {}, FILE_INSTRUCT);
    try {
        PrepareText(stage.set, FILE_INSTRUCT);
    } catch (const HeadlessExit&) {
        FailStopped("indexing its pages");
    }
    return stage.set.docInfo.numPages;
}

Cells ShowMenuFile(const std::vector<uint8_t>& bytes, const std::vector<uint8_t>& background)
{
    Stage stage(bytes, background, FILE_MENU);
    // With no keys pushed here, the pass ends by KeysExhausted at its first wait for a key,
    // leaving the menu drawn.
    try {
        MenuPass(stage.set, {});
    } catch (const KeysExhausted&) {
    } catch (const HeadlessExit&) {
        FailStopped("showing it");
    }
    const ConsoleState& s = ConsoleSnapshot();
    return Cells(s.cells, s.cells + SCREEN_BYTES);
}

std::vector<int> Turns(int forward, bool back)
{
    // For example, Turns(2, true) gives PGDN PGDN PGUP: two pages forward, then one back.
    std::vector<int> keys(static_cast<size_t>(forward), ExtendedKey(SCAN_PGDN));
    if (back)
        keys.push_back(ExtendedKey(SCAN_PGUP));
    return keys;
}

// Splits a print job after each page's separator line (69 '-', or '='
// after the last page).
void SplitPrinted(const std::string& job, Rendering& out)
{
    const std::string banner(PD_SEPARATOR_LEN, '=');
    size_t at = 0;
    // A run of '=' with a blank line right at the start of the job is kept as printedBanner rather
    // than a page.
    if (job.compare(0, banner.size() + 4, banner + "\r\n\r\n") == 0) {
        out.printedBanner = job.substr(0, banner.size() + 4);
        at = banner.size() + 4;
    }
    std::vector<std::string> pages;
    size_t start = at;
    while (at < job.size()) {
        // A separator counts only at the start of a line, as a full run of one character followed
        // by CRLF CRLF. The separator stays at the end of its page.
        bool lineStart = at >= 2 && job[at - 1] == '\n';
        char ch = job[at];
        if (lineStart && (ch == '-' || ch == '=') &&
            job.compare(at, PD_SEPARATOR_LEN, std::string(PD_SEPARATOR_LEN, ch)) == 0 &&
            job.compare(at + PD_SEPARATOR_LEN, 4, "\r\n\r\n") == 0) {
            at += PD_SEPARATOR_LEN + 4;
            pages.push_back(job.substr(start, at - start));
            start = at;
            if (ch == '=')
                break;
            continue;
        }
        at++;
    }
    // Text after an '=' separator, or a tail with no separator, becomes one more page.
    if (start < job.size())
        pages.push_back(job.substr(start));
    out.pageCount = static_cast<int>(pages.size());
    for (size_t i = 0; i < pages.size(); i++)
        out.pages.push_back({static_cast<int>(i + 1), {}, pages[i]});
}

// The order form as the print flow sends it.
std::string PrintOrderForm(const std::vector<uint8_t>& bytes)
{
    Stage stage(bytes, {}, FILE_ORDER);
    // The order text goes into the FILE_ORDER slot and is printed with choice 2.
    return PrintJob(stage.set, 2);
}

}  // namespace

std::string NeverShownNote(const std::string& name)
{
    return name + " is never shown: the shell lays it out and is back at the menu at once, as no ^EP ends "
                  "its page (see shellpack lint)";
}

std::string DifferenceNote(int page, const KeyScreen& forward, const KeyScreen& back)
{
    std::string note = "page " + std::to_string(page) + " looks different when turned back to";
    // A different start row is reported first, but only when both rows are nonzero. Otherwise the
    // first differing row is named, 1-based, with each row taking SCREEN_COLS * 2 bytes.
    if (forward.readRow != back.readRow && forward.readRow && back.readRow)
        return note + ": its text starts on row " + std::to_string(back.readRow) + ", not row " +
               std::to_string(forward.readRow) + " as when turned to forward";
    for (int row = 1; row <= SCREEN_ROWS; row++) {
        size_t at = static_cast<size_t>(row - 1) * SCREEN_COLS * 2;
        if (!std::equal(forward.cells.begin() + at, forward.cells.begin() + at + SCREEN_COLS * 2, back.cells.begin() + at))
            return note + " (row " + std::to_string(row) + " differs)";
    }
    return note;
}

Rendering RenderFile(const std::string& path, const RenderRequest& request)
{
    if (request.role == Role::Background)
        Fail("a background is not rendered on its own; give it with --background");
    std::vector<uint8_t> bytes = LoadOrFail(path);
    std::vector<uint8_t> background;
    // Any image the shell loads is shown as the shell shows it.
    if (!request.background.empty())
        background = LoadOrFail(request.background);

    Rendering out;
    if (request.role == Role::Order) {
        Rendering all;
        // The whole form is always printed, then filtered: page 0 keeps every page, and page N
        // keeps only page N.
        SplitPrinted(PrintOrderForm(bytes), all);
        out.pageCount = all.pageCount;
        out.printedBanner = all.printedBanner;
        for (RenderedPage& page : all.pages) {
            if (request.page == 0 || request.page == page.number)
                out.pages.push_back(page);
        }
        // The range check comes after splitting, since only the split knows the page count.
        if (request.page > out.pageCount)
            Fail(path + " has " + std::to_string(out.pageCount) + (out.pageCount == 1 ? " page" : " pages") +
                 ", no page " + std::to_string(request.page));
        return out;
    }
    if (request.role == Role::Menu) {
        // A menu only leads to other files, so keys on it are refused here.
        if (request.keysGiven)
            Fail("the menu's keys lead to the other files: give the data directory with --keys");
        if (request.page > 1)
            Fail(path + " is the menu: it has one page, no page " + std::to_string(request.page));
        out.pageCount = 1;
        out.pages.push_back({1, ShowMenuFile(bytes, background), {}});
        return out;
    }

    int pages = CountPages(bytes);
    // A text with no indexed pages still shows one screen, so 0 counts as 1.
    out.pageCount = pages == 0 ? 1 : pages;
    std::string name = fs::path(path).filename().string();
    if (request.keysGiven) {
        KeyScreen screen = ScreenAfterKeys(bytes, background, request.keys);
        if (!screen.neverShown.empty()) {
            out.neverShown = true;
            out.notes.push_back(NeverShownNote(name));
            return out;
        }
        if (screen.left)
            Fail("the keys leave the document; give the data directory to follow them through the menu");
        // A key run yields a single screen numbered 0, since it may end on any page.
        out.pages.push_back({0, screen.cells, {}, false, screen.readRow});
        return out;
    }
    if (request.page > out.pageCount)
        Fail(path + " has " + std::to_string(out.pageCount) + (out.pageCount == 1 ? " page" : " pages") +
             ", no page " + std::to_string(request.page));
    int first = request.page == 0 ? 1 : request.page;
    int last = request.page == 0 ? out.pageCount : request.page;
    for (int page = first; page <= last; page++) {
        // Each page is reached afresh from the first page, so page 3 is reached by pushing PGDN
        // PGDN.
        KeyScreen forward = ScreenAfterKeys(bytes, background, Turns(page - 1, false));
        if (!forward.neverShown.empty()) {
            out.neverShown = true;
            out.notes.push_back(NeverShownNote(name));
            return out;
        }
        if (forward.left) {
            out.neverShown = true;
            out.notes.push_back("page " + std::to_string(page) + " of " + name +
                                " is never shown: it ends at ^XX, and the shell is back at the menu at once "
                                "(see shellpack lint)");
            return out;
        }
        out.pages.push_back({page, forward.cells, {}, false, forward.readRow});
        // The turn-back check runs only for every-page renders and never for the last page, which
        // has no next page.
        if (request.page != 0 || page == out.pageCount)
            continue;
        // For page 2 this pushes PGDN PGDN PGUP. A differing screen is added as an extra page
        // marked back, next to the forward one.
        KeyScreen back = ScreenAfterKeys(bytes, background, Turns(page, true));
        if (back.left || !back.neverShown.empty() || back.cells == forward.cells)
            continue;
        out.notes.push_back(DifferenceNote(page, forward, back));
        out.pages.push_back({page, back.cells, {}, true, back.readRow});
    }
    return out;
}
