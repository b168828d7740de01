// The command lines of shellpack render, lint and check.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "tools/shellpack/Lint.h"
#include "tools/shellpack/Render.h"

namespace {

struct UsageError {
    std::string message;
};

// "--name VALUE" or "--name=VALUE"; advances i past what it used.
bool Option(int argc, char** argv, int& i, const char* name, std::string& value)
{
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
    if (!ParseRole(word, role) || role == Role::Background)
        throw UsageError{"unknown role '" + word + "' (menu, document or order)"};
    return role;
}

// OUT with -N before its extension.
std::string Numbered(const std::string& out, int n)
{
    std::filesystem::path p(out);
    std::string stem = p.stem().string();
    std::string name = stem + "-" + std::to_string(n) + p.extension().string();
    return (p.parent_path() / name).string();
}

bool WriteAll(const std::string& path, const std::string& bytes)
{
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
    bool roleGiven = false;
    try {
        for (int i = 2; i < argc; i++) {
            std::string value;
            if (Option(argc, argv, i, "--role", value)) {
                request.role = RoleOf(value);
                roleGiven = true;
            } else if (Option(argc, argv, i, "--page", value)) {
                char* end = nullptr;
                long n = std::strtol(value.c_str(), &end, 10);
                if (value.empty() || *end || n < 1 || n > 99)
                    throw UsageError{"--page needs a page number from 1"};
                request.page = static_cast<int>(n);
            } else if (std::strcmp(argv[i], "--all") == 0) {
                request.page = 0;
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
                throw UsageError{"give one FILE"};
            }
        }
        if (file.empty())
            throw UsageError{"no FILE given"};
    } catch (const UsageError& e) {
        std::fprintf(stderr, "shellpack render: %s; try 'shellpack --help'\n", e.message.c_str());
        return 1;
    }
    if (!roleGiven) {
        request.role = RoleForName(file);
        if (request.role == Role::Background)
            return Failed(file + " is a background: give it with --background and render a document");
    }

    VgaFont font;
    if (format == "png") {
        if (request.role == Role::Order)
            return Failed("the order form is printed, not shown: render it as text");
        std::string error;
        if (!LoadVgaFont(DefaultFontPath(), font, error))
            return Failed(error);
    }

    Rendering r;
    try {
        r = RenderFile(file, request);
    } catch (const RenderFailure& failure) {
        return Failed(file + ": " + failure.message);
    } catch (const std::bad_alloc&) {
        return Failed("out of memory");
    }

    std::string base = std::filesystem::path(file).stem().string();
    auto mark = [&](const RenderedPage& page) {
        return "[page " + std::to_string(page.number) + " of " + std::to_string(r.pageCount) + "]\n";
    };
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
            for (char ch : text)
                escaped += ch == '<' ? std::string("&lt;") : ch == '&' ? std::string("&amp;") : std::string(1, ch);
            html = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + base +
                   "</title></head><body><pre>\n" + escaped + "</pre></body></html>\n";
        } else {
            for (const RenderedPage& page : r.pages) {
                screens.push_back(page.cells);
                captions.push_back("page " + std::to_string(page.number) + " of " + std::to_string(r.pageCount));
            }
            html = ScreensHtml(screens, captions, base);
        }
        if (!WriteAll(out, html))
            return Failed("cannot write " + (out.empty() ? std::string("standard output") : out));
        return 0;
    }

    for (const RenderedPage& page : r.pages) {
        std::string target = out;
        if (format == "png" && out.empty())
            target = several ? Numbered(base + ".png", page.number) : base + ".png";
        else if (several && !out.empty())
            target = Numbered(out, page.number);

        std::string bytes;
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
            bytes = several && target.empty() ? mark(page) + screen : screen;
        }
        if (!WriteAll(target, bytes))
            return Failed("cannot write " + (target.empty() ? std::string("standard output") : target));
    }
    return 0;
}

int LintCommand(int argc, char** argv)
{
    bool strict = false;
    bool roleGiven = false;
    Role role = Role::Document;
    std::vector<std::string> files;
    try {
        for (int i = 2; i < argc; i++) {
            std::string value;
            if (std::strcmp(argv[i], "--strict") == 0) {
                strict = true;
            } else if (Option(argc, argv, i, "--role", value)) {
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
        std::vector<LintMessage> messages = LintFile(file, roleGiven ? role : RoleForName(file));
        for (const LintMessage& m : messages)
            std::printf("%s\n", FormatLintMessage(m).c_str());
        all.insert(all.end(), messages.begin(), messages.end());
    }
    return LintExitStatus(all, strict);
}

int CheckCommand(int argc, char** argv)
{
    bool strict = false;
    std::string dir;
    for (int i = 2; i < argc; i++) {
        if (std::strcmp(argv[i], "--strict") == 0) {
            strict = true;
        } else if (argv[i][0] != '-' && dir.empty()) {
            dir = argv[i];
        } else {
            std::fprintf(stderr, "shellpack check: bad argument %s; try 'shellpack --help'\n", argv[i]);
            return 2;
        }
    }
    if (dir.empty()) {
        std::fprintf(stderr, "shellpack check: no DIR given; try 'shellpack --help'\n");
        return 2;
    }
    std::vector<LintMessage> messages = CheckDirectory(dir);
    for (const LintMessage& m : messages)
        std::printf("%s\n", FormatLintMessage(m).c_str());
    return LintExitStatus(messages, strict);
}
