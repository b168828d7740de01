// The command lines of shellpack render, lint and check.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/Cp437.h"
#include "tools/shellpack/Lint.h"
#include "tools/shellpack/Render.h"

namespace {

// Thrown for a bad command line. Each command catches it and prints it with the command's name and
// a hint; render then returns 1, while lint and check return 2.
struct UsageError {
    std::string message;
};

// "--name VALUE" or "--name=VALUE"; advances i past what it used.
bool Option(int argc, char** argv, int& i, const char* name, std::string& value)
{
    // Example with name "--page": "--page 3" takes the next argument and moves i onto it, while
    // "--page=3" takes "3" from the same argument. "--pages" matches neither, since the character
    // after the name must be '='.
    size_t n = std::strlen(name);
    if (std::strcmp(argv[i], name) == 0) {
        if (i + 1 >= argc)
            throw UsageError{std::string(name) + " needs a value"};
        value = argv[++i];
        return true;
    }
    if (std::strncmp(argv[i], name, n) == 0 && argv[i][n] == '=') {
        value = argv[i] + n + 1;
        return true;
    }
    return false;
}

Role RoleOf(const std::string& word)
{
    Role role;
    // render refuses the background role as a word, because a background only comes in through
    // --background.
    if (!ParseRole(word, role) || role == Role::Background)
        throw UsageError{"unknown role '" + word + "' (menu, document or order)"};
    return role;
}

// OUT with -N (N a page number, perhaps with a suffix) before its extension.
std::string Numbered(const std::string& out, const std::string& n)
{
    // Example: "out/screen.png" with "3-back" gives "out/screen-3-back.png". A name with no
    // extension simply gets the suffix at its end.
    std::filesystem::path p(out);
    std::string stem = p.stem().string();
    std::string name = stem + "-" + n + p.extension().string();
    return (p.parent_path() / name).string();
}

bool WriteAll(const std::string& path, const std::string& bytes)
{
    // An empty path means standard output, which is written to but not closed.
    std::FILE* f = path.empty() ? stdout : std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (f != stdout)
        ok = std::fclose(f) == 0 && ok;
    return ok;
}

int Failed(const std::string& message)
{
    std::fprintf(stderr, "shellpack: %s\n", message.c_str());
    return 1;
}

}  // namespace

int RenderCommand(int argc, char** argv)
{
    RenderRequest request;
    std::string format = "text";
    std::string out;
    std::string file;
    std::string print;
    bool roleGiven = false;
    bool pageGiven = false;
    bool utf8 = false;
    try {
        // Arguments start at 2, after the program name and the command word. Options may come in
        // any order, and a later one of the same kind replaces an earlier one.
        for (int i = 2; i < argc; i++) {
            std::string value;
            if (Option(argc, argv, i, "--role", value)) {
                request.role = RoleOf(value);
                roleGiven = true;
            } else if (Option(argc, argv, i, "--page", value)) {
                char* end = nullptr;
                long n = std::strtol(value.c_str(), &end, 10);
                // strtol must consume the whole value, so "3x", "" and "0" fail, as do pages past
                // 99.
                if (value.empty() || *end || n < 1 || n > 99)
                    throw UsageError{"--page needs a page number from 1"};
                request.page = static_cast<int>(n);
                pageGiven = true;
            } else if (std::strcmp(argv[i], "--all") == 0) {
                // --all sets page 0 and counts as a page choice, so it conflicts with --keys and
                // --print just as --page does.
                request.page = 0;
                pageGiven = true;
            } else if (Option(argc, argv, i, "--keys", value)) {
                std::string error;
                // The keys are cleared before ParseKeys fills them, so a second --keys does not
                // build on the first.
                request.keys.clear();
                if (!ParseKeys(value, request.keys, error))
                    throw UsageError{error};
                request.keysGiven = true;
            } else if (Option(argc, argv, i, "--print", value)) {
                if (value != "manual" && value != "order")
                    throw UsageError{"unknown print choice '" + value + "' (manual or order)"};
                print = value;
            } else if (std::strcmp(argv[i], "--utf8") == 0) {
                utf8 = true;
            } else if (Option(argc, argv, i, "--background", value)) {
                request.background = value;
            } else if (Option(argc, argv, i, "--format", value)) {
                if (value != "text" && value != "ansi" && value != "html" && value != "png")
                    throw UsageError{"unknown format '" + value + "' (text, ansi, html or png)"};
                format = value;
            } else if (Option(argc, argv, i, "-o", value)) {
                out = value;
            } else if (argv[i][0] == '-' && argv[i][1] != '\0') {
                throw UsageError{std::string("unknown option ") + argv[i]};
            } else if (file.empty()) {
                file = argv[i];
            } else {
                throw UsageError{"give one FILE or DIR"};
            }
        }
        if (file.empty())
            throw UsageError{"no FILE or DIR given"};
        // These cross-checks run only after all arguments are read, so the order of options on the
        // command line does not matter to them.
        if (request.keysGiven && pageGiven)
            throw UsageError{"--keys leads to one screen: give it without --page or --all"};
        if (!print.empty() && (request.keysGiven || pageGiven))
            throw UsageError{"--print writes what is printed: give it without --keys, --page or --all"};
        if (utf8 && print.empty())
            throw UsageError{"--utf8 goes with --print"};
    } catch (const UsageError& e) {
        std::fprintf(stderr, "shellpack render: %s; try 'shellpack --help'\n", e.message.c_str());
        return 1;
    }

    std::error_code ec;
    // A path that cannot be examined gives false with ec set, and is then handled as a file.
    bool directory = std::filesystem::is_directory(file, ec);
    // A data directory is either rendered through its keys or printed, and --print works only on a
    // directory. Neither mode takes --background or --role.
    if (!print.empty() || directory) {
        if (!directory)
            return Failed(file + " is not a directory: --print and a data directory go together");
        if (print.empty() && !request.keysGiven)
            return Failed(file + " is a data directory: give the keys that lead to a screen with --keys, or --print");
        if (!request.background.empty() || roleGiven)
            return Failed("a data directory brings its own files: give it without --background or --role");
    }
    if (!print.empty()) {
        std::string bytes;
        try {
            // The print choice is passed as 1 for the manual and 2 for the order.
            bytes = PrintedBytes(file, print == "manual" ? 1 : 2);
        } catch (const RenderFailure& failure) {
            return Failed(file + ": " + failure.message);
        }
        // What a print queue that takes text (not raw bytes) is sent.
        if (utf8) {
            std::string converted;
            Cp437TextToUtf8(bytes.data(), bytes.size(), converted);
            bytes.swap(converted);
        }
        if (!WriteAll(out, bytes))
            return Failed("cannot write " + (out.empty() ? std::string("standard output") : out));
        return 0;
    }
    // Without --role, a file's role follows its name as the shell gives it. BKGND.SHL is refused
    // here, since a background can only be layered under a document.
    if (!roleGiven && !directory) {
        request.role = RoleForName(file);
        if (request.role == Role::Background)
            return Failed(file + " is a background: give it with --background and render a document");
    }

    VgaFont font;
    // This check comes before the font load, so an order form asked for as PNG fails without
    // needing the font.
    if (format == "png" && request.role == Role::Order && !directory)
        return Failed("the order form is printed, not shown: render it as text");
    // The VGA font is needed only to draw pixels. PNG always needs it; HTML needs it except for an
    // order form, which is plain escaped text.
    if (format == "png" || (format == "html" && (request.role != Role::Order || directory))) {
        std::string error;
        if (!LoadVgaFont(DefaultFontPath(), font, error))
            return Failed(error);
    }

    Rendering r;
    try {
        if (directory) {
            KeyScreen screen = ScreenAfterKeysInSet(file, request.keys);
            // A screen reached by keys is a single page numbered 0 and is shown as a document.
            // This sends HTML through ScreensHtml with the caption "after the keys".
            request.role = Role::Document;
            r.pageCount = 1;
            r.pages.push_back({0, screen.cells, {}, false, screen.readRow});
            for (const std::string& name : screen.neverShown) {
                r.neverShown = true;
                r.notes.push_back(NeverShownNote(name));
            }
        } else {
            r = RenderFile(file, request);
        }
    } catch (const RenderFailure& failure) {
        return Failed(file + ": " + failure.message);
    } catch (const std::bad_alloc&) {
        return Failed("out of memory");
    }
    for (const std::string& note : r.notes)
        std::fprintf(stderr, "shellpack: %s\n", note.c_str());
    // A never-shown note makes the exit status 1, even though the output is still written.
    int status = r.neverShown ? 1 : 0;
    if (r.pages.empty())
        return status;

    // Output names come from the input's stem. A path with no stem, such as "data/", uses "screen"
    // instead.
    std::string base = std::filesystem::path(file).stem().string();
    if (base.empty())
        base = "screen";
    auto caption = [&](const RenderedPage& page) {
        return "page " + std::to_string(page.number) + " of " + std::to_string(r.pageCount) +
               (page.back ? ", turned back to: differs from the page turned to forward" : "");
    };
    // Example: page 2 of 5 turned back to gives "[page 2 of 5, turned back to: differs from the
    // page turned to forward]".
    auto mark = [&](const RenderedPage& page) { return "[" + caption(page) + "]\n"; };
    bool several = r.pages.size() > 1;

    if (format == "html") {
        std::vector<Cells> screens;
        std::vector<std::string> captions;
        std::string html;
        if (request.role == Role::Order) {
            std::string text;
            for (const RenderedPage& page : r.pages)
                text += mark(page) + PrintedText((page.number == 1 ? r.printedBanner : "") + page.printed);
            std::string escaped;
            // Only '<' and '&' are replaced with entities; every other byte is copied as it is.
            for (char ch : text)
                escaped += ch == '<' ? std::string("&lt;") : ch == '&' ? std::string("&amp;") : std::string(1, ch);
            html = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + base +
                   "</title></head><body><pre>\n" + escaped + "</pre></body></html>\n";
        } else {
            for (const RenderedPage& page : r.pages) {
                screens.push_back(page.cells);
                captions.push_back(page.number == 0 ? std::string("after the keys") : caption(page));
            }
            html = ScreensHtml(screens, captions, base, font);
        }
        if (!WriteAll(out, html))
            return Failed("cannot write " + (out.empty() ? std::string("standard output") : out));
        return status;
    }

    // PNG without -o writes base.png, or base-N.png per page when there are several, and prints
    // each name it writes. Several pages with -o go to numbered files next to OUT. Otherwise every
    // page goes to OUT or to standard output.
    for (const RenderedPage& page : r.pages) {
        std::string target = out;
        std::string suffix = std::to_string(page.number) + (page.back ? "-back" : "");
        if (format == "png" && out.empty())
            target = several ? Numbered(base + ".png", suffix) : base + ".png";
        else if (several && !out.empty())
            target = Numbered(out, suffix);

        std::string bytes;
        // An order form is always text with its page mark, whatever --format says.
        if (request.role == Role::Order) {
            bytes = mark(page) + PrintedText((page.number == 1 ? r.printedBanner : "") + page.printed);
        } else if (format == "png") {
            std::FILE* f = target.empty() ? stdout : std::fopen(target.c_str(), "wb");
            if (!f)
                return Failed("cannot create " + target);
            std::string error;
            bool ok = WritePng(f, ScreenPixels(page.cells, font), error);
            if (f != stdout)
                ok = std::fclose(f) == 0 && ok;
            if (!ok)
                return Failed("cannot write " + target + (error.empty() ? "" : ": " + error));
            if (out.empty())
                std::printf("%s\n", target.c_str());
            continue;
        } else {
            std::string screen = format == "ansi" ? ScreenAnsi(page.cells) : ScreenText(page.cells);
            // Several pages sent to standard output are told apart by a page mark before each
            // screen. Numbered files get no mark.
            bytes = several && target.empty() ? mark(page) + screen : screen;
        }
        if (!WriteAll(target, bytes))
            return Failed("cannot write " + (target.empty() ? std::string("standard output") : target));
    }
    return status;
}

namespace {

// "--disable NAME[,NAME...]" into options; false with a message.
void Disable(const std::string& names, LintOptions& options)
{
    size_t at = 0;
    // Walks the comma-separated names, and runs once even for an empty string. Empty names from
    // ",," or a trailing comma are skipped, so "a,,b" disables a and b. An unknown name throws
    // UsageError rather than returning false.
    while (at <= names.size()) {
        size_t end = names.find(',', at);
        std::string name = names.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (!name.empty()) {
            if (!FindLintRule(name))
                throw UsageError{"unknown rule '" + name + "' (see shellpack lint --list-rules)"};
            options.disabled.insert(name);
        }
        if (end == std::string::npos)
            break;
        at = end + 1;
    }
}

int ListRules()
{
    for (const LintRule& rule : LintRules())
        std::printf("%-20s %-8s %s\n", rule.name, rule.severity == Severity::Error ? "error" : "warning", rule.finds);
    return 0;
}

// What the command lines of lint and check share.
struct LintFlags {
    bool strict = false;
    bool listRules = false;
    LintOptions options;
};

// Reads argv[i] when it is an option lint and check share (--strict,
// --list-rules, --disable NAME,...); false when it is none of them.
bool SharedLintOption(int argc, char** argv, int& i, LintFlags& flags)
{
    std::string value;
    if (std::strcmp(argv[i], "--strict") == 0)
        flags.strict = true;
    else if (std::strcmp(argv[i], "--list-rules") == 0)
        flags.listRules = true;
    else if (Option(argc, argv, i, "--disable", value))
        Disable(value, flags.options);
    else
        return false;
    return true;
}

}  // namespace

int LintCommand(int argc, char** argv)
{
    LintFlags flags;
    bool roleGiven = false;
    Role role = Role::Document;
    std::vector<std::string> files;
    try {
        for (int i = 2; i < argc; i++) {
            std::string value;
            if (SharedLintOption(argc, argv, i, flags)) {
                // The rule list is printed as soon as --list-rules is read, so later arguments are
                // not checked and no FILE is needed. A bad argument before it still fails.
                if (flags.listRules)
                    return ListRules();
            } else if (Option(argc, argv, i, "--role", value)) {
                // Unlike render, lint also takes background as a role.
                if (!ParseRole(value, role))
                    throw UsageError{"unknown role '" + value + "' (menu, document, order or background)"};
                roleGiven = true;
            } else if (argv[i][0] == '-' && argv[i][1] != '\0') {
                throw UsageError{std::string("unknown option ") + argv[i]};
            } else {
                files.push_back(argv[i]);
            }
        }
        if (files.empty())
            throw UsageError{"no FILE given"};
    } catch (const UsageError& e) {
        std::fprintf(stderr, "shellpack lint: %s; try 'shellpack --help'\n", e.message.c_str());
        return 2;
    }
    std::vector<LintMessage> all;
    for (const std::string& file : files) {
        // A role from --role applies to every file; otherwise each file's name chooses its own
        // role. Messages are printed per file as they come, and the exit status weighs all of them
        // together.
        std::vector<LintMessage> messages = LintFile(file, roleGiven ? role : RoleForName(file), flags.options);
        for (const LintMessage& m : messages)
            std::printf("%s\n", FormatLintMessage(m).c_str());
        all.insert(all.end(), messages.begin(), messages.end());
    }
    return LintExitStatus(all, flags.strict);
}

int CheckCommand(int argc, char** argv)
{
    LintFlags flags;
    std::string dir;
    try {
        for (int i = 2; i < argc; i++) {
            if (SharedLintOption(argc, argv, i, flags)) {
                if (flags.listRules)
                    return ListRules();
            } else if (argv[i][0] != '-' && dir.empty()) {
                dir = argv[i];
            } else {
                throw UsageError{std::string("bad argument ") + argv[i]};
            }
        }
        if (dir.empty())
            throw UsageError{"no DIR given"};
    } catch (const UsageError& e) {
        std::fprintf(stderr, "shellpack check: %s; try 'shellpack --help'\n", e.message.c_str());
        return 2;
    }
    std::vector<LintMessage> messages = CheckDirectory(dir, flags.options);
    for (const LintMessage& m : messages)
        std::printf("%s\n", FormatLintMessage(m).c_str());
    return LintExitStatus(messages, flags.strict);
}
