#include "platform/DosProgram.h"

#include <cstdio>

namespace {

// DOS hands a program at most this many characters of command tail.
constexpr size_t MAX_TAIL = 126;

// Characters the emulator's command shell acts on in a command it runs:
// redirection, pipes, quotes and variables.
constexpr std::string_view SHELL_CHARACTERS = "<>|\"%";

bool Printable(unsigned char c)
{
    return c >= 0x20 && c < 0x7f;
}

// text in double quotes, safe to show on a terminal: a byte outside
// printable ASCII as \xHH, a quote or backslash after a backslash.
std::string Quoted(std::string_view text)
{
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (Printable(c)) {
            out += static_cast<char>(c);
        } else {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        }
    }
    return out + '"';
}

std::string ArgumentName(size_t index, const std::string& arg)
{
    std::string name = "argument " + std::to_string(index + 1);
    return arg.empty() ? name : name + " (" + Quoted(arg) + ")";
}

bool HoldsControlCharacter(std::string_view text)
{
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7f)
            return true;
    }
    return false;
}

// The first character of text that the emulator's command shell acts on,
// or 0.
char ShellCharacter(std::string_view text)
{
    size_t at = text.find_first_of(SHELL_CHARACTERS);
    return at == std::string_view::npos ? 0 : text[at];
}

}  // namespace

uint32_t NewHeaderOffset(std::string_view head)
{
    if (head.size() < 64)
        return 0;
    uint32_t offset = 0;
    for (int i = 3; i >= 0; i--)
        offset = offset << 8 | static_cast<unsigned char>(head[0x3c + i]);
    return offset;
}

bool IsDosProgram(std::string_view head, std::string_view newHeader, std::string& why)
{
    why.clear();
    if (!head.starts_with("MZ") && !head.starts_with("ZM"))
        return false;
    // A program for a DOS extender carries "LE" there and runs in the
    // emulator like any other DOS program.
    if (newHeader.starts_with(std::string_view("PE\0\0", 4)))
        why = "a Windows program (\"PE\" format), not a DOS program";
    else if (newHeader.starts_with("NE"))
        why = "a Windows or OS/2 program (\"NE\" format), not a DOS program";
    else if (newHeader.starts_with("LX"))
        why = "an OS/2 program (\"LX\" format), not a DOS program";
    return why.empty();
}

std::string DosCommandTail(const std::vector<std::string>& args, std::string& why)
{
    // DEVIATION: arguments that do not fit are refused with the reason,
    // never dropped: a game started with a cut line would run with
    // settings nobody asked for.
    why.clear();
    std::string tail;
    for (size_t i = 0; i < args.size(); i++) {
        const std::string& arg = args[i];
        if (arg.empty()) {
            why = ArgumentName(i, arg) + " is empty, which DOS cannot pass";
            return {};
        }
        for (unsigned char c : arg) {
            if (!Printable(c)) {
                why = ArgumentName(i, arg) + " holds a byte outside printable ASCII";
                return {};
            }
        }
        if (arg.find(' ') != std::string::npos) {
            why = ArgumentName(i, arg) + " holds a blank, which DOS would read as two arguments";
            return {};
        }
        if (char c = ShellCharacter(arg)) {
            why = ArgumentName(i, arg) + " holds " + c +
                  ", which the emulator's command shell would act on";
            return {};
        }
        tail += ' ';
        tail += arg;
        if (tail.size() > MAX_TAIL) {
            size_t total = tail.size();
            for (size_t j = i + 1; j < args.size(); j++)
                total += 1 + args[j].size();
            why = ArgumentName(i, arg) + " does not fit: the command line would be " +
                  std::to_string(total) + " characters long, and DOS takes at most " +
                  std::to_string(MAX_TAIL);
            return {};
        }
    }
    return tail;
}

std::vector<std::string> DosEmulatorCandidates(const char* setting, const char* searchPath)
{
    std::vector<std::string> names = {"dosbox", "dosbox-x"};
    if (setting)
        names = {setting};
    std::vector<std::string> candidates;
    for (const std::string& name : names) {
        if (name.empty())
            continue;
        if (name.find('/') != std::string::npos) {
            candidates.push_back(name);
            continue;
        }
        // As the system's own search: an empty entry is the current directory.
        std::string_view dirs = searchPath ? searchPath : "/usr/local/bin:/usr/bin:/bin";
        for (;;) {
            size_t colon = dirs.find(':');
            std::string dir(dirs.substr(0, colon));
            candidates.push_back((dir.empty() ? "." : dir) + "/" + name);
            if (colon == std::string_view::npos)
                break;
            dirs.remove_prefix(colon + 1);
        }
    }
    return candidates;
}

std::string NoDosEmulator(const char* setting)
{
    if (!setting)
        return "install dosbox or set STARVANE_DOS_EMULATOR";
    if (!*setting)
        return "STARVANE_DOS_EMULATOR is empty, so no emulator is started";
    if (std::string_view(setting).find('/') != std::string_view::npos)
        return "STARVANE_DOS_EMULATOR names " + Quoted(setting) + ", which cannot be run";
    return "STARVANE_DOS_EMULATOR names " + Quoted(setting) + ", which is not on PATH";
}

std::vector<std::string> DosEmulatorCommand(const std::string& emulator, const std::string& dir,
                                            const char* program,
                                            const std::vector<std::string>& args,
                                            std::string& why)
{
    std::string tail = DosCommandTail(args, why);
    if (!why.empty())
        return {};
    // The directory goes into the emulator's mount command in quotes.
    const char* held = nullptr;
    if (dir.find('"') != std::string::npos)
        held = "\"";
    else if (dir.find('%') != std::string::npos)
        held = "%";
    else if (HoldsControlCharacter(dir))
        held = "a control character";
    if (held) {
        why = "the current directory " + Quoted(dir) + " holds " + held +
              ", which the emulator's mount command cannot take";
        return {};
    }
    return {emulator, "-c", "mount c \"" + dir + "\"", "-c", "c:", "-c", program + tail, "-c", "exit"};
}
