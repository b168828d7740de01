#include "tools/shellpack/Render.h"

#include <cstring>
#include <filesystem>

#include "platform/ConsoleModel.h"
#include "platform/headless/Headless.h"
#include "platform/headless/HeadlessPrinter.h"
#include "present/Presenter.h"
#include "print/PrintDocument.h"
#include "shell/DocumentSet.h"
#include "shell/RunState.h"
#include "shell/Shell.h"

namespace {

[[noreturn]] void Fail(const std::string& message)
{
    throw RenderFailure{message};
}

std::string Trimmed(std::string message)
{
    while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
        message.pop_back();
    return message;
}

std::vector<uint8_t> LoadOrFail(const std::string& path)
{
    ShellFile file = LoadLikeShell(path);
    if (!file.opened)
        Fail("cannot open " + path);
    if (!file.fatal.empty())
        Fail(path + ": loading it stops the shell with '" + Trimmed(file.fatal) + "' (see shellpack lint)");
    if (file.length <= 0)
        Fail(path + ": the shell cannot load this file (see shellpack lint)");
    return file.bytes;
}

// The shell's state before it shows a file: records set up, the
// background loaded, a fresh console, keyboard and printer.
struct Stage {
    std::vector<uint8_t> text;
    std::vector<uint8_t> image;
    DocumentSet set{};

    Stage(const std::vector<uint8_t>& bytes, const std::vector<uint8_t>& background, DocumentFile slot)
        : text(bytes), image(background)
    {
        ResetRunState();
        backgroundImage = image.empty() ? nullptr : image.data();
        // The shell keeps the low 16 bits of the loaded length.
        backgroundLength = static_cast<uint16_t>(image.size());
        SetUpRecords(set);
        set.files[slot] = {text.data(), static_cast<int32_t>(text.size())};
    }
    ~Stage()
    {
        backgroundImage = nullptr;
        backgroundLength = 0;
    }
    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;
};

int CountPages(const std::vector<uint8_t>& bytes)
{
    Stage stage(bytes, {}, FILE_INSTRUCT);
    try {
        PrepareText(stage.set, FILE_INSTRUCT);
    } catch (const HeadlessExit&) {
        Fail("the shell stops with '" + Trimmed(HeadlessStdout()) + "' (see shellpack lint)");
    }
    return stage.set.docInfo.numPages;
}

Cells Snapshot()
{
    const ConsoleState& s = ConsoleSnapshot();
    return Cells(s.cells, s.cells + SCREEN_BYTES);
}

// The screen at the end of page (1-based): the menu as it waits for a
// key, or the document opened from the menu with page - 1 turns.
Cells ShowPage(const std::vector<uint8_t>& bytes, const std::vector<uint8_t>& background, Role role, int page,
               bool& reached)
{
    Stage stage(bytes, background, role == Role::Menu ? FILE_MENU : FILE_INSTRUCT);
    for (int i = 1; i < page; i++)
        HeadlessPushKeys({ExtendedKey(SCAN_PGDN)});
    reached = true;
    try {
        if (role == Role::Menu)
            MenuPass(stage.set, {});
        else
            MenuAction(stage.set, 2, {});
        // The text ended without a wait: the page shows only if every turn
        // before it was taken.
        reached = HeadlessKeysLeft() == 0;
    } catch (const KeysExhausted&) {
    } catch (const HeadlessExit&) {
        Fail("the shell stops with '" + Trimmed(HeadlessStdout()) + "' (see shellpack lint)");
    }
    return Snapshot();
}

// The order form as the print flow sends it: choice 2, then ENTER.
std::string PrintOrderForm(const std::vector<uint8_t>& bytes)
{
    Stage stage(bytes, {}, FILE_ORDER);
    HeadlessPushKeys({'2', KB_ENTER});
    try {
        MenuAction(stage.set, 4, {});
    } catch (const KeysExhausted&) {
    } catch (const HeadlessExit&) {
        Fail("printing stops the shell with '" + Trimmed(HeadlessStdout()) + "' (see shellpack lint)");
    }
    if (HeadlessPrinterJobs().empty())
        Fail("the print flow sent no job");
    return HeadlessPrinterJobs().front().bytes;
}

// Splits a print job after each page's separator line (69 '-', or '='
// after the last page).
void SplitPrinted(const std::string& job, Rendering& out)
{
    const std::string banner(PD_SEPARATOR_LEN, '=');
    size_t at = 0;
    if (job.compare(0, banner.size() + 4, banner + "\r\n\r\n") == 0) {
        out.printedBanner = job.substr(0, banner.size() + 4);
        at = banner.size() + 4;
    }
    std::vector<std::string> pages;
    size_t start = at;
    while (at < job.size()) {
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
    if (start < job.size())
        pages.push_back(job.substr(start));
    out.pageCount = static_cast<int>(pages.size());
    for (size_t i = 0; i < pages.size(); i++)
        out.pages.push_back({static_cast<int>(i + 1), {}, pages[i]});
}

}  // namespace

Rendering RenderFile(const std::string& path, const RenderRequest& request)
{
    if (request.role == Role::Background)
        Fail("a background is not rendered on its own; give it with --background");
    std::vector<uint8_t> bytes = LoadOrFail(path);
    std::vector<uint8_t> background;
    if (!request.background.empty()) {
        background = LoadOrFail(request.background);
        if (background.size() != BACKGROUND_BYTES)
            Fail(request.background + ": a background of " + std::to_string(background.size()) +
                 " bytes; the shell needs " + std::to_string(BACKGROUND_BYTES));
    }

    Rendering out;
    if (request.role == Role::Order) {
        Rendering all;
        SplitPrinted(PrintOrderForm(bytes), all);
        out.pageCount = all.pageCount;
        out.printedBanner = all.printedBanner;
        for (RenderedPage& page : all.pages) {
            if (request.page == 0 || request.page == page.number)
                out.pages.push_back(page);
        }
    } else {
        int pages = CountPages(bytes);
        // The menu waits at its first ^EP; a text without any is drawn to its end.
        out.pageCount = request.role == Role::Menu || pages == 0 ? 1 : pages;
        int first = request.page == 0 ? 1 : request.page;
        int last = request.page == 0 ? out.pageCount : request.page;
        for (int page = first; page <= last && page <= out.pageCount; page++) {
            bool reached = false;
            Cells cells = ShowPage(bytes, background, request.role, page, reached);
            if (!reached) {
                if (request.page != 0)
                    Fail("page " + std::to_string(page) + " is never shown: the text ends before it (see shellpack lint)");
                break;
            }
            out.pages.push_back({page, cells, {}});
        }
    }
    if (request.page > out.pageCount)
        Fail(path + " has " + std::to_string(out.pageCount) + (out.pageCount == 1 ? " page" : " pages") +
             ", no page " + std::to_string(request.page));
    return out;
}
