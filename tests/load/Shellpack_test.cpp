// The shellpack tool, run as a program on files in a temporary directory.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "load/BLoad.h"
#include "tools/lzh/LzhEncode.h"
#include "platform/FarMemory.h"
#include "platform/headless/Headless.h"
#include "tests/load/LoadFixtures.h"
#include "tests/support/TempDir.h"

namespace {

// Holds one run of the tool: its exit status and what it wrote to standard output and standard
// error.
struct ToolRun {
    int status;
    std::string out;
    std::string err;
};

// Reads a whole file as raw bytes; a file that cannot be opened gives an empty string.
std::string ReadAll(const std::string& name)
{
    std::ifstream in(name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs the built tool through the shell with the output redirected to files and the exit status
// echoed into status.txt. std::system therefore reports the shell's success, and the tool's own
// status is read back from that file. The binary path is single-quoted so a build directory with
// spaces still works, while args stay unquoted so the shell splits them into words.
ToolRun Shellpack(const std::string& args)
{
    std::string command = std::string("'") + STARVANE_BINARY_DIR + "/shellpack' " + args +
                          " >out.txt 2>err.txt; echo $? >status.txt";
    EXPECT_EQ(std::system(command.c_str()), 0);
    return ToolRun{std::atoi(ReadAll("status.txt").c_str()), ReadAll("out.txt"), ReadAll("err.txt")};
}

TEST(Shellpack, PackAndUnpackRoundTrip)
{
    TempDir dir;
    struct Case {
        const char* what;
        Bytes data;
    };
    const Case cases[] = {
        {"CR LF text", CrLfText(60000)},
        {"binary", RandomBytes(100000, 6)},
        {"runs", Runs(300000)},
        {"empty", {}},
    };
    for (const Case& c : cases) {
        dir.Write("in.bin", ToString(c.data));
        // --any-size is needed for the 300,000-byte runs case, since inputs over 65535 bytes are
        // otherwise refused.
        ToolRun pack = Shellpack("pack --any-size in.bin packed.shl");
        ASSERT_EQ(pack.status, 0) << c.what << pack.err;
        std::string packed = ReadAll("packed.shl");
        // The stored stream is this encoder's, behind a CMP1 type 2 header.
        Bytes stream = LzhEncode(c.data.data(), c.data.size());
        // The packed file must match byte for byte: magic, a two-byte type, then the expanded and
        // compressed lengths, all little-endian, then the encoder's stream.
        EXPECT_EQ(packed, CompressedFile("CMP1", 2, static_cast<uint32_t>(c.data.size()),
                                         static_cast<uint32_t>(stream.size()), stream))
            << c.what;
        ToolRun unpack = Shellpack("unpack packed.shl out.bin");
        ASSERT_EQ(unpack.status, 0) << c.what << unpack.err;
        EXPECT_EQ(ReadAll("out.bin"), ToString(c.data)) << c.what;
    }
}

// Inputs above 65535 bytes must fail with status 1, leave no output file and name both the limit
// and the option; 65536 with --any-size packs.
TEST(Shellpack, PackRefusesWhatTheShellCannotLoad)
{
    TempDir dir;
    struct Case {
        size_t size;
        const char* options;
        bool packed;
    };
    const Case cases[] = {
        {65535, "", true},
        {65536, "", false},
        {300000, "", false},
        {65536, "--any-size ", true},
    };
    for (const Case& c : cases) {
        // Removing any earlier output keeps the existence check below about this run alone.
        std::remove("out.shl");
        dir.Write("in.bin", ToString(CrLfText(c.size)));
        ToolRun run = Shellpack(std::string("pack ") + c.options + "in.bin out.shl");
        EXPECT_EQ(run.status, c.packed ? 0 : 1) << c.size << " " << c.options;
        EXPECT_EQ(std::ifstream("out.shl").good(), c.packed) << c.size << " " << c.options;
        if (!c.packed) {
            EXPECT_NE(run.err.find("at most 65535 bytes"), std::string::npos) << run.err;
            EXPECT_NE(run.err.find("--any-size"), std::string::npos) << run.err;
        }
    }
}

TEST(Shellpack, PackedFilesLoadThroughBLoad)
{
    TempDir dir;
    HeadlessReset();
    Bytes data = CrLfText(30000);
    dir.Write("src.txt", ToString(data));
    ASSERT_EQ(Shellpack("pack src.txt ORDER.SHL").status, 0);
    uint8_t* buffer = nullptr;
    // BLoad recognises the CMP1 header, expands into a buffer it allocates and returns the
    // expanded length.
    ASSERT_EQ(BLoad("ORDER.SHL", &buffer), 30000);
    EXPECT_EQ(Bytes(buffer, buffer + 30000), data);
    // The buffer BLoad filled is released with FarFree.
    FarFree(buffer);
}

TEST(Shellpack, UnpackFollowsTheLoaderRules)
{
    TempDir dir;
    // A file without a compressed header unpacks to an unchanged copy.
    dir.Write("plain.bin", "just bytes");
    ASSERT_EQ(Shellpack("unpack plain.bin out.bin").status, 0);
    EXPECT_EQ(ReadAll("out.bin"), "just bytes");

    // Compressed length beyond the file's end and a header cut short.
    Bytes data = CrLfText(2000);
    Bytes stream = LzhEncode(data.data(), data.size());
    // The stated compressed length runs far past the file's end; expansion still stops at the
    // 2000-byte expanded length and gives back the original text.
    dir.Write("long.shl", CompressedFile("CMP1", 2, 2000, 0x7FFFFFFF, stream));
    ASSERT_EQ(Shellpack("unpack long.shl out.bin").status, 0);
    EXPECT_EQ(ReadAll("out.bin"), ToString(data));
    // The header breaks off after the type bytes and one byte of expanded length. The expanded
    // length therefore reads as 5 and the compressed length as 0, and the output must equal
    // expanding an empty stream to 5 bytes.
    dir.Write("cut.shl", std::string("CMP1\x02\x00\x05", 7));
    ASSERT_EQ(Shellpack("unpack cut.shl out.bin").status, 0);
    EXPECT_EQ(ReadAll("out.bin"), ToString(Expand({}, 5)));
}

TEST(Shellpack, Info)
{
    TempDir dir;
    dir.Write("a.shl", CompressedFile("CMP1", 2, 1000, 321, Bytes(321, 0)));
    // A COMP header carries only the expanded length; info reports it as type 1 with 0 compressed
    // bytes.
    dir.Write("b.shl", CompressedFile("COMP", 0, 77, 0, {}));
    dir.Write("c.txt", "hello");
    struct Case {
        const char* file;
        const char* expected;
    };
    const Case cases[] = {
        {"a.shl", "a.shl: CMP1, compression type 2, expanded 1000 bytes, compressed 321 bytes\n"},
        {"b.shl", "b.shl: COMP, compression type 1, expanded 77 bytes, compressed 0 bytes\n"},
        {"c.txt", "c.txt: plain, 5 bytes\n"},
    };
    for (const Case& c : cases) {
        ToolRun run = Shellpack(std::string("info ") + c.file);
        EXPECT_EQ(run.status, 0) << c.file;
        EXPECT_EQ(run.out, c.expected);
    }
}

TEST(Shellpack, ErrorsAndHelp)
{
    TempDir dir;
    dir.Write("comp.shl", CompressedFile("COMP", 0, 10, 0, {1, 2}));
    dir.Write("type0.shl", CompressedFile("CMP1", 0, 10, 2, {1, 2}));
    // Each of these must exit with status 1, write exactly one line to standard error beginning
    // with "shellpack: " and write nothing to standard output.
    const char* failing[] = {"",
                             "frobnicate a b",
                             "pack only-one",
                             "pack --any-size only-one",
                             "pack --frobnicate a b",
                             "pack missing.bin out.shl",
                             "unpack missing.shl out.bin",
                             "unpack comp.shl out.bin",
                             "unpack type0.shl out.bin",
                             "info missing.shl",
                             "pack comp.shl no-such-dir/out.shl"};
    for (const char* args : failing) {
        ToolRun run = Shellpack(args);
        EXPECT_EQ(run.status, 1) << args;
        EXPECT_EQ(run.err.rfind("shellpack: ", 0), 0u) << args << ": " << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << args << ": " << run.err;
        EXPECT_EQ(run.out, "") << args;
    }
    // Help goes to standard output with status 0 and nothing on standard error.
    ToolRun help = Shellpack("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("shellpack pack [--any-size] IN OUT"), std::string::npos);
    EXPECT_EQ(help.err, "");
}

}  // namespace
