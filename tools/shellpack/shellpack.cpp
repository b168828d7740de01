// shellpack: packs data files into the shell's compressed form, unpacks
// them, and tells what a file holds.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "load/BytePtr.h"
#include "tools/lzh/LzhEncode.h"
#include "load/LzhExpand.h"
#include "tools/shellpack/Render.h"

namespace {

const char USAGE[] =
    "usage: shellpack pack IN OUT     compress IN into a CMP1 file (type 2)\n"
    "       shellpack unpack IN OUT   expand a plain, COMP or CMP1 file\n"
    "       shellpack info FILE       show the file's kind and lengths\n"
    "       shellpack render [--role menu|document|order] [--page N | --all]\n"
    "                        [--background FILE] [--format text|ansi|html|png]\n"
    "                        [-o OUT] FILE\n"
    "                                 draw pages as the shell shows them (the order\n"
    "                                 form: as it prints); several pages with -o\n"
    "                                 go to OUT-1, OUT-2, ...\n"
    "       shellpack lint [--strict] [--role ROLE] FILE...\n"
    "                                 report what the shell refuses (errors) or\n"
    "                                 shows in a surprising way (warnings)\n"
    "       shellpack check [--strict] DIR\n"
    "                                 lint the six files of DIR, each in its role\n"
    "       shellpack --help          show this text\n";

struct PackFailure {
    std::string message;
};

[[noreturn]] void Fail(const std::string& message)
{
    throw PackFailure{message};
}

std::vector<uint8_t> ReadFile(const char* name)
{
    std::FILE* f = std::fopen(name, "rb");
    if (!f)
        Fail(std::string("cannot open ") + name + ": " + std::strerror(errno));
    std::vector<uint8_t> data;
    uint8_t chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0)
        data.insert(data.end(), chunk, chunk + n);
    bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed)
        Fail(std::string("cannot read ") + name);
    return data;
}

void WriteFile(const char* name, const std::vector<uint8_t>& data)
{
    std::FILE* f = std::fopen(name, "wb");
    if (!f)
        Fail(std::string("cannot create ") + name + ": " + std::strerror(errno));
    bool ok = data.empty() || std::fwrite(data.data(), 1, data.size(), f) == data.size();
    ok = std::fclose(f) == 0 && ok;
    if (!ok)
        Fail(std::string("cannot write ") + name);
}

void PutLe(std::vector<uint8_t>& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; i++)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

uint32_t GetLe(const std::vector<uint8_t>& data, size_t at, int bytes)
{
    // Bytes past the end of a short header count as zero, as the loader reads them.
    uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; i--)
        value = (value << 8) | (at + i < data.size() ? data[at + i] : 0);
    return value;
}

struct Header {
    const char* kind;  // "plain", "COMP" or "CMP1"
    unsigned type;
    uint32_t expanded;
    uint32_t compressed;
    size_t length;  // header bytes
};

Header ReadHeader(const std::vector<uint8_t>& data)
{
    if (data.size() >= 4 && std::memcmp(data.data(), "COMP", 4) == 0)
        return Header{"COMP", 1, GetLe(data, 4, 4), 0, 8};
    if (data.size() >= 4 && std::memcmp(data.data(), "CMP1", 4) == 0)
        return Header{"CMP1", GetLe(data, 4, 2), GetLe(data, 6, 4), GetLe(data, 10, 4), 14};
    return Header{"plain", 0, static_cast<uint32_t>(data.size()), static_cast<uint32_t>(data.size()), 0};
}

void Pack(const char* in, const char* out)
{
    // The header holds 32-bit lengths; refuse a huge input before reading it.
    std::error_code ec;
    uintmax_t size = std::filesystem::file_size(in, ec);
    if (!ec && size > 0xFFFFFFFFu)
        Fail(std::string(in) + ": 4 GiB or more cannot be packed");
    std::vector<uint8_t> data = ReadFile(in);
    if (data.size() > 0xFFFFFFFFu)
        Fail(std::string(in) + ": 4 GiB or more cannot be packed");
    std::vector<uint8_t> packed = LzhEncode(data.data(), data.size());
    if (packed.size() > 0xFFFFFFFFu)
        Fail(std::string(in) + ": compressed data of 4 GiB or more");
    std::vector<uint8_t> file = {'C', 'M', 'P', '1'};
    PutLe(file, 2, 2);
    PutLe(file, static_cast<uint32_t>(data.size()), 4);
    PutLe(file, static_cast<uint32_t>(packed.size()), 4);
    file.insert(file.end(), packed.begin(), packed.end());
    WriteFile(out, file);
}

void Unpack(const char* in, const char* out)
{
    std::vector<uint8_t> data = ReadFile(in);
    Header h = ReadHeader(data);
    if (std::strcmp(h.kind, "plain") == 0) {
        WriteFile(out, data);
        return;
    }
    if (h.type != 2)
        Fail(std::string(in) + ": unsupported compression type " + std::to_string(h.type) + " (" +
             h.kind + ")");
    // As the loader does: the compressed data ends with the file.
    size_t present = data.size() > h.length ? data.size() - h.length : 0;
    uint32_t compressed = h.compressed > present ? static_cast<uint32_t>(present) : h.compressed;
    std::vector<uint8_t> expanded(h.expanded);
    if (h.expanded)
        LzhExpand(PtrMemory(data.data() + (data.size() < h.length ? data.size() : h.length)),
                  PtrMemory(expanded.data()), h.expanded, compressed, IN_MEMORY | OUT_MEMORY);
    WriteFile(out, expanded);
}

void Info(const char* name)
{
    std::vector<uint8_t> data = ReadFile(name);
    Header h = ReadHeader(data);
    if (std::strcmp(h.kind, "plain") == 0) {
        std::printf("%s: plain, %u bytes\n", name, h.expanded);
        return;
    }
    std::printf("%s: %s, compression type %u, expanded %u bytes, compressed %u bytes\n", name, h.kind,
                h.type, h.expanded, h.compressed);
}

}  // namespace

int main(int argc, char** argv)
{
    try {
        std::string command = argc > 1 ? argv[1] : "";
        if (command == "--help" || command == "-h") {
            std::fputs(USAGE, stdout);
            return 0;
        }
        if (command == "render")
            return RenderCommand(argc, argv);
        if (command == "lint")
            return LintCommand(argc, argv);
        if (command == "check")
            return CheckCommand(argc, argv);
        if (command == "pack" && argc == 4) {
            Pack(argv[2], argv[3]);
        } else if (command == "unpack" && argc == 4) {
            Unpack(argv[2], argv[3]);
        } else if (command == "info" && argc == 3) {
            Info(argv[2]);
        } else {
            std::fprintf(stderr, "shellpack: %s; try 'shellpack --help'\n",
                         command.empty() ? "no command given" : ("bad command line: " + command).c_str());
            return 1;
        }
    } catch (const PackFailure& failure) {
        std::fprintf(stderr, "shellpack: %s\n", failure.message.c_str());
        return 1;
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "shellpack: out of memory\n");
        return 1;
    }
    if (std::fflush(stdout) != 0) {
        std::fprintf(stderr, "shellpack: cannot write standard output\n");
        return 1;
    }
    return 0;
}
