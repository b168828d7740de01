/*
 * Tests the helpers that decide whether a file is a DOS program and build the command that runs it
 * in an emulator. IsDosProgram reads the MZ header and the signature found at its new-header
 * offset. DosCommandTail and DosEmulatorCommand build what the emulator is given and explain any
 * refusal through an out string, and DosEmulatorCandidates and NoDosEmulator decide where the
 * emulator is looked for and what is said when none is found. Each out string is expected to come
 * back empty on success, even when it held text before.
 */
#include "platform/DosProgram.h"

#include <gtest/gtest.h>

namespace {

// An "MZ" header of 64 bytes whose new-header offset is offset.
std::string Header(uint32_t offset, const char* magic = "MZ")
{
    // Bytes 0-1 hold the signature and bytes 0x3C-0x3F the offset, least significant byte first:
    // 0x12345678 is stored as 78 56 34 12.
    std::string head(64, '\0');
    head[0] = magic[0];
    head[1] = magic[1];
    for (int i = 0; i < 4; i++)
        head[0x3c + i] = static_cast<char>(offset >> (8 * i));
    return head;
}

TEST(DosProgramTest, TheNewHeaderOffsetIsReadLittleEndianFromAFullHeader)
{
    EXPECT_EQ(NewHeaderOffset(Header(0x80)), 0x80u);
    EXPECT_EQ(NewHeaderOffset(Header(0x12345678)), 0x12345678u);
    // A header one byte short of 64 gives 0, as does an empty string.
    EXPECT_EQ(NewHeaderOffset(Header(0x80).substr(0, 63)), 0u);
    EXPECT_EQ(NewHeaderOffset(""), 0u);
}

TEST(DosProgramTest, DosProgramsAreToldFromOtherFormatsByTheirSignatures)
{
    struct Case {
        std::string head, newHeader;
        bool dos;
        const char* why;  // a part of the reason; null: no reason
    };
    // Only a whole PE\0\0, or an NE or LX signature, at the offset marks a non-DOS program with a
    // reason. LE, code bytes, a short PE or nothing at all there still counts as DOS, and either
    // order of the MZ signature is taken. Files without the signature are refused with no reason.
    const Case cases[] = {
        {"MZ\x90", "", true, nullptr},                // a short DOS program
        {"ZM\x90", "", true, nullptr},                // the signature's other order
        {Header(0x80), "", true, nullptr},            // the offset lies past the end
        {Header(0x80), "\x0e\x1f", true, nullptr},    // code, not a header, lies there
        {Header(0x80), "LE\0\0", true, nullptr},      // a DOS extender's program
        {Header(0x80), std::string("PE\0\0", 4), false, "Windows program (\"PE\" format)"},
        {Header(0x80), "PE", true, nullptr},          // only a whole "PE\0\0" counts
        {Header(0x80), "NE\x05\x0a", false, "(\"NE\" format)"},
        {Header(0x80), "LX\0\0", false, "OS/2 program (\"LX\" format)"},
        {Header(0x80, "ZM"), std::string("PE\0\0", 4), false, "Windows"},
        {"#!/bin/sh\n", "", false, nullptr},
        {"\x7f" "ELF", "", false, nullptr},
        {"M", "", false, nullptr},
        {"", "", false, nullptr},
    };
    for (const Case& c : cases) {
        // Starting from stale checks that the reason is cleared, not left holding old text.
        std::string why = "stale";
        EXPECT_EQ(IsDosProgram(c.head, c.newHeader, why), c.dos) << c.head.substr(0, 2) << c.newHeader;
        if (c.why)
            EXPECT_NE(why.find(c.why), std::string::npos) << why;
        else
            EXPECT_EQ(why, "");
    }
}

TEST(DosProgramTest, TheTailIsEachArgumentAfterOneBlankUpTo126Characters)
{
    const std::string a62(62, 'a');
    struct Case {
        std::vector<std::string> args;
        std::string tail;
    };
    // Each argument is joined after one blank, so a tail starts with a blank and no arguments give
    // an empty one; two 62-character arguments make 1 + 62 + 1 + 62 = 126, the longest tail
    // allowed.
    const Case cases[] = {
        {{}, ""},
        {{"/DETOUR", "/NOJOYS", "/NODR"}, " /DETOUR /NOJOYS /NODR"},
        {{"LAST.SHL", "ENDSCN.SCN"}, " LAST.SHL ENDSCN.SCN"},
        {{"a/b=c;d,e^f@g", "~`!$&*()'[]{}"}, " a/b=c;d,e^f@g ~`!$&*()'[]{}"},
        {{a62, a62}, " " + a62 + " " + a62},  // exactly 126
    };
    for (const Case& c : cases) {
        std::string why = "stale";
        EXPECT_EQ(DosCommandTail(c.args, why), c.tail);
        EXPECT_EQ(why, "");
    }
}

TEST(DosProgramTest, ATailDosCannotCarryWholeIsRefusedNamingTheArgumentAndRule)
{
    const std::string a62(62, 'a');
    struct Case {
        std::vector<std::string> args;
        std::string why;
    };
    // On refusal the tail is empty and the reason names the first failing argument. The length
    // reported is the whole line, not where it first overflows: 1 + 62 + 1 + 63 + 1 + 5 = 133,
    // though argument 2 is the one named. Bytes outside printable ASCII are shown as \x escapes.
    const Case cases[] = {
        {{a62, a62 + "b", "/NODR"},
         "argument 2 (\"" + a62 + "b\") does not fit: the command line would be 133 characters "
         "long, and DOS takes at most 126"},
        {{std::string(126, 'x')},
         "argument 1 (\"" + std::string(126, 'x') + "\") does not fit: the command line would be "
         "127 characters long, and DOS takes at most 126"},
        {{"a", ""}, "argument 2 is empty, which DOS cannot pass"},
        {{"a b"}, "argument 1 (\"a b\") holds a blank, which DOS would read as two arguments"},
        {{"x", "a|b"}, "argument 2 (\"a|b\") holds |, which the emulator's command shell would act on"},
        {{"a>b"}, "argument 1 (\"a>b\") holds >, which the emulator's command shell would act on"},
        {{"<a"}, "argument 1 (\"<a\") holds <, which the emulator's command shell would act on"},
        {{"%PATH%"}, "argument 1 (\"%PATH%\") holds %, which the emulator's command shell would act on"},
        {{"say\"hi"}, "argument 1 (\"say\\\"hi\") holds \", which the emulator's command shell would act on"},
        {{"caf\xc3\xa9"}, "argument 1 (\"caf\\xc3\\xa9\") holds a byte outside printable ASCII"},
        {{"a\tb"}, "argument 1 (\"a\\x09b\") holds a byte outside printable ASCII"},
        {{"\x1b[2J"}, "argument 1 (\"\\x1b[2J\") holds a byte outside printable ASCII"},
    };
    for (const Case& c : cases) {
        std::string why;
        EXPECT_EQ(DosCommandTail(c.args, why), "");
        EXPECT_EQ(why, c.why);
    }
}

TEST(DosProgramTest, TheEmulatorIsLookedForAsTheSettingSaysElseAsDosboxThenDosboxX)
{
    using Paths = std::vector<std::string>;
    struct Case {
        const char* setting;  // null: unset
        const char* path;     // null: unset
        Paths candidates;
    };
    // With no setting, dosbox is tried in every PATH entry before dosbox-x in any of them; an
    // empty PATH entry stands for ./, and an unset PATH is searched as /usr/local/bin, /usr/bin
    // and /bin. An empty setting gives no candidates, a bare name is searched along PATH, and a
    // name holding a slash is taken as it is.
    const Case cases[] = {
        {nullptr, "/a:/b", {"/a/dosbox", "/b/dosbox", "/a/dosbox-x", "/b/dosbox-x"}},
        {nullptr, "/a::/b:", {"/a/dosbox", "./dosbox", "/b/dosbox", "./dosbox", "/a/dosbox-x", "./dosbox-x",
                              "/b/dosbox-x", "./dosbox-x"}},  // an empty entry: the current directory
        {nullptr, nullptr, {"/usr/local/bin/dosbox", "/usr/bin/dosbox", "/bin/dosbox", "/usr/local/bin/dosbox-x",
                            "/usr/bin/dosbox-x", "/bin/dosbox-x"}},
        {"", "/a", {}},
        {"emu", "/a:/b", {"/a/emu", "/b/emu"}},
        {"/opt/emu", "/a", {"/opt/emu"}},
        {"./emu", "/a", {"./emu"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DosEmulatorCandidates(c.setting, c.path), c.candidates) << (c.setting ? c.setting : "(unset)");
}

TEST(DosProgramTest, WithoutAnEmulatorTheReasonFollowsTheSetting)
{
    // The message depends only on the setting: unset, empty, a bare name or a path, with control
    // bytes shown as \x escapes.
    EXPECT_EQ(NoDosEmulator(nullptr), "install dosbox or set STARVANE_DOS_EMULATOR");
    EXPECT_EQ(NoDosEmulator(""), "STARVANE_DOS_EMULATOR is empty, so no emulator is started");
    EXPECT_EQ(NoDosEmulator("emu"), "STARVANE_DOS_EMULATOR names \"emu\", which is not on PATH");
    EXPECT_EQ(NoDosEmulator("/opt/emu\x1b"), "STARVANE_DOS_EMULATOR names \"/opt/emu\\x1b\", which cannot be run");
}

TEST(DosProgramTest, TheEmulatorMountsTheDirectoryRunsTheProgramAndExits)
{
    std::string why;
    // The directory is mounted as C: inside double quotes, so its blanks pass; the program and its
    // arguments go as one command, and a final exit closes the emulator.
    EXPECT_EQ(DosEmulatorCommand("/usr/bin/dosbox", "/home/p/my games/tolvern", "TOLVERN.EXE",
                                 {"-exit", "/DETOUR"}, why),
              (std::vector<std::string>{"/usr/bin/dosbox", "-c", "mount c \"/home/p/my games/tolvern\"",
                                        "-c", "c:", "-c", "TOLVERN.EXE -exit /DETOUR", "-c", "exit"}));
    EXPECT_EQ(why, "");
    // UTF-8 and the bytes | < > ; inside the quoted mount path are passed as they are.
    EXPECT_EQ(DosEmulatorCommand("dosbox", "/d\xc3\xa9j\xc3\xa0|<>;", "LOADSCN.EXE", {}, why),
              (std::vector<std::string>{"dosbox", "-c", "mount c \"/d\xc3\xa9j\xc3\xa0|<>;\"", "-c",
                                        "c:", "-c", "LOADSCN.EXE", "-c", "exit"}));
    EXPECT_EQ(why, "");
}

TEST(DosProgramTest, ADirectoryTheMountCommandCannotTakeIsRefused)
{
    struct Case {
        std::string dir, why;
    };
    // A double quote, a percent sign or any control character in the directory refuses the
    // command, which comes back as an empty vector.
    const Case cases[] = {
        {"/a\"b", "the current directory \"/a\\\"b\" holds \", which the emulator's mount command cannot take"},
        {"/a%PATH%", "the current directory \"/a%PATH%\" holds %, which the emulator's mount command cannot take"},
        {"/a\nexit", "the current directory \"/a\\x0aexit\" holds a control character, which the emulator's "
                     "mount command cannot take"},
    };
    for (const Case& c : cases) {
        std::string why;
        EXPECT_TRUE(DosEmulatorCommand("dosbox", c.dir, "TOLVERN.EXE", {"a"}, why).empty());
        EXPECT_EQ(why, c.why);
    }
    // The arguments are looked at first.
    std::string why;
    // With both an empty argument and a quote in the directory, only the argument's reason is
    // reported.
    EXPECT_TRUE(DosEmulatorCommand("dosbox", "/a\"b", "TOLVERN.EXE", {""}, why).empty());
    EXPECT_EQ(why, "argument 1 is empty, which DOS cannot pass");
}

}  // namespace
