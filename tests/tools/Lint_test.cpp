// The linter: one small fixture for each error and warning, the clean
// texts it must leave alone, and check DIR over a whole set.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"
#include "tools/lzh/LzhEncode.h"
#include "tools/shellpack/Lint.h"

namespace {

// Lines joined with CR LF, a last CR LF and the spare Ctrl-Z.
std::string Doc(const std::vector<std::string>& lines)
{
    // Every line, the last included, ends in CR LF, followed by the trailing Ctrl-Z.
    std::string out;
    for (const std::string& line : lines)
        out += line + "\r\n";
    return out + "\x1a";
}

// The low bytes of value, least significant first, as the packed header stores its numbers.
std::string Le(uint32_t value, int bytes)
{
    std::string out;
    for (int i = 0; i < bytes; i++)
        out += static_cast<char>(value >> (8 * i));
    return out;
}

// The CMP1 file of text; keep drops compressed bytes from the end.
std::string Packed(const std::string& text, size_t drop = 0, uint16_t type = 2, bool honest = true)
{
    // Dropping bytes from the stream cuts the compressed data short.
    std::vector<uint8_t> stream = LzhEncode(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    stream.resize(stream.size() - drop);
    // When not honest, the header still claims the stream's length before the cut, so it promises
    // bytes the file lacks.
    uint32_t claimed = static_cast<uint32_t>(stream.size() + (honest ? 0 : drop));
    // Header: "CMP1", a two-byte type, the four-byte expanded size and the four-byte compressed
    // size, then the stream.
    return "CMP1" + Le(type, 2) + Le(static_cast<uint32_t>(text.size()), 4) + Le(claimed, 4) +
           std::string(stream.begin(), stream.end());
}

std::string Lines(int count, const std::string& line)
{
    std::string out;
    for (int i = 0; i < count; i++)
        out += line + "\r\n";
    return out;
}

std::string Story()
{
    std::string text;
    for (int i = 0; i < 18; i++)
        text += "  The tide came in over the drowned streets of the town, line " + std::to_string(i) + ".\r\n";
    // Eighteen lines on one page, a clean text that later cases damage by packing it.
    return text + "^EP\r\n\x1a";
}

struct Case {
    // Used to build the test's name.
    const char* rule;  // what is planted
    const char* name;  // the file name, which gives the role
    std::function<std::string()> bytes;
    const char* id;    // the rule's name
    int line;
    int col;
    const char* words;  // in the message
    bool alone;         // the only message
};

// A document of two pages whose first line is empty.
std::string EmptyFirstLine()
{
    return Doc({"", "Page one", "^EP", "", "Page two", "^EP"});
}

// Each line and column below is 1-based and counts bytes, so a two-byte UTF-8 character takes two
// columns.
const Case cases[] = {
    // Errors: what the shell refuses or dies on, and text that is lost.
    {"64 KB or more", "BIG.SHL", [] { return std::string(65536, 'x'); }, "file-too-long", 1, 1, "64 KB or more", true},
    {"64 KB or more expanded", "BIGPACK.SHL", [] { return Packed(Doc({std::string(65600, 'y'), "^EP"})); },
     "file-too-long", 1, 1, "64 KB or more", true},
    {"more than 39 pages", "PAGES.SHL", [] { return Lines(40, "page\r\n^EP") + "\x1a"; }, "too-many-pages", 80, 1,
     "40th ^EP", true},
    {"centred run too long for the line buffer", "WIDE.SHL", [] { return Doc({"^CE" + Lines(1, std::string(250, 'w')), "^EP"}); },
     "run-too-long", 1, 4, "line buffer", false},
    {"menu without ^EP", "MENU.SHL", [] { return Doc({"1. Play"}); }, "menu-without-ep", 2, 1, "no ^EP", true},
    {"empty file", "EMPTY.SHL", [] { return std::string(); }, "empty-file", 1, 1, "empty", true},
    {"compressed data cut short", "CUT.SHL", [] { return Packed(Story(), 40, 2, false); }, "damaged-compressed", 1, 1,
     "promises", true},
    {"compressed stream ends early", "SHORT.SHL", [] { return Packed(Story(), 40); }, "damaged-compressed", 1, 1,
     "ends before the text", true},
    {"compression type unknown", "TYPE.SHL", [] { return Packed(Story(), 0, 3); }, "unknown-compression", 1, 1,
     "compression type 3", true},
    {"no final ^EP", "A.SHL", [] { return Doc({"One", "^EP", "Two"}); }, "lost-last-page", 3, 1, "after the last ^EP",
     true},
    {"no ^EP at all", "A.SHL", [] { return Doc({"", "  Only page"}); }, "lost-last-page", 2, 3, "no ^EP", true},
    {"a page closed only by ^XX", "A.SHL", [] { return Doc({"One", "^EP", "Two", "^XX"}); }, "lost-last-page", 3, 1,
     "ends at ^XX", true},
    {"text after ^XX", "A.SHL", [] { return Doc({"One", "^EP", "^XX", "Gone"}); }, "text-after-xx", 3, 1,
     "^XX before the end", true},
    {"order lines never printed", "ORDER.SHL", [] { return Doc({"Name ____", "^EP", "Signature ____"}); },
     "unprinted-lines", 3, 1, "never printed", true},

    // Warnings: legal, but shown in a way the author may not expect.
    {"background without its header", "BKGND.SHL", [] { return std::string(4000, '\x07'); }, "background-size", 1, 1,
     "no header", true},
    {"background of the wrong size", "BKGND.SHL", [] { return "BKGND\x1a" + std::string(4000, ' '); },
     "background-size", 1, 1, "4006 bytes", true},
    {"unknown code", "A.SHL", [] { return Doc({"Say ^fgHello", "^EP"}); }, "unknown-code", 1, 5, "unknown code ^fg",
     true},
    {"bad hex digit", "A.SHL", [] { return Doc({"^FGGRed?", "^EP"}); }, "bad-hex-digit", 1, 4, "^FGG means ^FG0",
     true},
    {"text covered by the opening blank", "A.SHL", [] { return Doc({"Press ^FG4ENTER^FG0, then", "^EP"}); },
     "covered-char", 1, 15, "'R' is covered", true},
    {"a line that wraps", "A.SHL", [] { return Doc({std::string(70, 'a'), "^EP"}); }, "line-wraps", 1, 71, "wraps",
     true},
    {"a page past the window", "A.SHL", [] { return Lines(21, "row") + "^EP\r\n\x1a"; }, "page-too-long", 21, 1,
     "more than 20 rows", true},
    {"^TB past the window", "A.SHL", [] { return Doc({"^TBF^TBF^TBF^TBF^TBFLast", "^EP"}); }, "pushed-past-edge", 1,
     17, "column 81", true},
    {"^GX pushes text over the edge", "A.SHL", [] { return Doc({"^GX046A word too long", "^EP"}); },
     "pushed-past-edge", 1, 1, "^GX046 puts the next text at column 71", true},
    {"a centred line wider than the window", "A.SHL", [] { return Doc({"^CE" + std::string(75, 'c'), "^EP"}); },
     "outside-window", 1, 4, "columns 4-79", true},
    {"^GX off the window", "A.SHL", [] { return Doc({"^GX002Left", "^EP"}); }, "goto-outside", 1, 1,
     "^GX to column 2", true},
    {"^GY off the window", "A.SHL", [] { return Doc({"^GY00ALow", "^GY016^GX030Here", "^GY024Foot", "^EP"}); },
     "goto-outside", 3, 1, "^GY to row 36", true},
    {"a line landing on row 1", "A.SHL", [] { return Doc({"^GY001Top", "^EP"}); }, "goto-outside", 1, 1,
     "^GY to row 1", true},
    {"a single %", "A.SHL", [] { return Doc({"Save 10% now, 20%% later", "^EP"}); }, "single-percent", 1, 8,
     "single %", true},
    {"text after ^EP on its line", "A.SHL", [] { return Doc({"One", "^EP Two", "^EP"}); }, "text-after-ep", 2, 4,
     "after ^EP", true},
    {"trailing blank on a line of codes", "A.SHL", [] { return Doc({"^FG4^BG1 ", "Blue", "^EP"}); },
     "trailing-blank", 1, 9, "takes a row", true},
    {"a page that differs turned back to", "A.SHL", EmptyFirstLine, "back-turn-differs", 2, 1,
     "starts on row 3, not row 4", true},
    {"a tab", "A.SHL", [] { return Doc({"Name\tTown", "^EP"}); }, "tab", 1, 5, "tab shows as", true},
    {"UTF-8 text", "A.SHL", [] { return Doc({"Caf\xc3\xa9 noir", "^EP"}); }, "not-cp437", 1, 4,
     "as '\xe2\x94\x9c\xe2\x8c\x90', not '\xc3\xa9'; write it as the code page 437 byte 82h", true},
    {"a control byte", "A.SHL", [] { return Doc({"Bell\x07", "^EP"}); }, "not-cp437", 1, 5, "control byte 07h", true},
    {"no spare last byte", "A.SHL", [] { return std::string("Text\r\n^EP\r\n"); }, "spare-last-byte", 2, 5,
     "no spare last byte", false},
    {"bare LF line ends", "A.SHL", [] { return std::string("One\nTwo\n^EP\n\x1a"); }, "bare-lf", 1, 4,
     "bare LF line end (3 lines)", true},
};

class LintRuleTest : public ::testing::TestWithParam<Case> {};

TEST_P(LintRuleTest, FindsItsFixture)
{
    const Case& c = GetParam();
    TempDir dir;
    dir.Write(c.name, c.bytes());
    // The role comes from the file name, so the same text is checked as menu, order form,
    // background or document.
    std::vector<LintMessage> messages = LintFile(c.name, RoleForName(c.name));
    std::string all;
    for (const LintMessage& m : messages)
        all += FormatLintMessage(m) + "\n";
    const LintRule* rule = FindLintRule(c.id);
    ASSERT_NE(rule, nullptr) << c.id;
    bool found = false;
    // Every message carrying the case's words must match its rule, severity and position, not just
    // the first one.
    for (const LintMessage& m : messages) {
        if (m.text.find(c.words) != std::string::npos) {
            found = true;
            EXPECT_EQ(m.rule, c.id) << all;
            EXPECT_EQ(m.severity, rule->severity) << all;
            EXPECT_EQ(m.line, c.line) << all;
            EXPECT_EQ(m.col, c.col) << all;
            EXPECT_EQ(m.file, c.name);
        }
    }
    EXPECT_TRUE(found) << "no message with \"" << c.words << "\" in\n" << all;
    if (c.alone) {
        EXPECT_EQ(messages.size(), 1u) << all;
    }
    int status = LintExitStatus(messages, true);
    // With warnings counted, errors give status 2 and warnings 1; without, a warning alone gives
    // 0.
    EXPECT_EQ(status, rule->severity == Severity::Error ? 2 : 1);
    if (rule->severity == Severity::Warning) {
        EXPECT_EQ(LintExitStatus(messages, false), 0);
    }
    // Disabled, the rule says nothing.
    LintOptions quiet;
    quiet.disabled.insert(c.id);
    // With the rule disabled, other rules may still report, but this one must not.
    for (const LintMessage& m : LintFile(c.name, RoleForName(c.name), quiet))
        EXPECT_NE(m.rule, c.id) << FormatLintMessage(m);
}

INSTANTIATE_TEST_SUITE_P(Rules, LintRuleTest, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             std::string name;
                             for (const char* p = info.param.rule; *p; p++)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

// Every rule has a planted mistake in the table, but those whose cause
// cannot be planted in a small file.
TEST(LintTest, EveryRuleIsPlanted)
{
    std::set<std::string> planted;
    for (const Case& c : cases)
        planted.insert(c.id);
    for (const LintRule& rule : LintRules()) {
        std::string name = rule.name;
        // These three rules are exempt because their causes cannot be planted in a small file.
        if (name == "cannot-open" || name == "load-failed" || name == "shell-stops")
            continue;
        EXPECT_TRUE(planted.count(name)) << name << " has no planted mistake";
    }
}

// Every finding of every kind on a line, each at its own column.
TEST(LintTest, FindsEveryFindingOnALine)
{
    TempDir dir;
    dir.Write("A.SHL", Doc({"Name\tTown\tCaf\xc3\xa9 ^fg ^FGx^BGy", "^EP"}));
    std::vector<std::string> found;
    for (const LintMessage& m : LintFile("A.SHL", Role::Document))
        found.push_back(std::to_string(m.line) + ":" + std::to_string(m.col) + " " + m.rule);
    // Columns: tabs at 5 and 10, the UTF-8 lead byte at 14, ^fg at 17, and each bad hex digit at
    // its own byte, 24 and 28.
    std::vector<std::string> expected = {"1:5 tab", "1:10 tab", "1:14 not-cp437", "1:17 unknown-code",
                                         "1:24 bad-hex-digit", "1:28 bad-hex-digit"};
    EXPECT_EQ(found, expected);
}

// What the linter must not flag: the sample set's habits.
TEST(LintTest, LeavesCleanTextsAlone)
{
    const struct {
        const char* name;
        std::string bytes;
    } clean[] = {
        {"MENU.SHL", Doc({"^CE^FGF^BG4MAIN MENU", "^BG7^FG0", "", "^TB9^FG41. ^FG0Quick start", "^EP"})},
        {"A.SHL", Doc({"  ^FG4The lantern    ^FG0a flame that shrinks", std::string(69, 'b'), "10%% of it", "^EP",
                       "Two", "^EP"})},
        {"A.SHL", Story()},
        {"A.SHL", Packed(Story())},
        {"A.SHL", Doc({"Name^TB3Town", "^GX010^GY005Placed", "^EP", "^XX"})},
        {"ORDER.SHL", Doc({"  Name ________", "^CE^FG4ORDER FORM", "^EP"})},
        {"BKGND.SHL", "BKGND\x1a" + std::string(4001, '\0')},
    };
    for (const auto& c : clean) {
        TempDir dir;
        dir.Write(c.name, c.bytes);
        std::vector<LintMessage> messages = LintFile(c.name, RoleForName(c.name));
        std::string all;
        for (const LintMessage& m : messages)
            all += FormatLintMessage(m) + "\n";
        EXPECT_TRUE(messages.empty()) << c.name << ":\n" << all;
    }
}

// On paper the opening blank covers nothing and rows are not limited.
TEST(LintTest, OrderFormIsCheckedForPaper)
{
    TempDir dir;
    // Thirty rows would pass a window of 20 only on paper, so the same text is clean as an order
    // form and flagged as a document.
    dir.Write("ORDER.SHL", Lines(30, "Price ^FG4list^FG0, per item") + "^EP\r\n\x1a");
    EXPECT_TRUE(LintFile("ORDER.SHL", Role::Order).empty());
    EXPECT_FALSE(LintFile("ORDER.SHL", Role::Document).empty());
}

TEST(LintTest, CheckLoadsTheSetAsTheShellDoes)
{
    TempDir dir;
    std::string image = "BKGND\x1a" + std::string(1, '\0') + std::string(4000, '\x07');
    // The background is both packed and named in lower case, so CheckDirectory must expand it and
    // match names case-blind.
    dir.Write("bkgnd.shl", Packed(image));
    dir.Write("Menu.Shl", Doc({"1. Play", "^EP"}));
    dir.Write("PRODUCTS.SHL", Doc({"More", "^EP"}));
    dir.Write("INSTRUCT.SHL", Doc({"Read 5% of it", "^EP"}));
    dir.Write("ORDER.SHL", Doc({"Order", "^EP"}));
    // QUICK.SHL is missing.
    std::vector<LintMessage> messages = CheckDirectory(dir.path().string());
    std::string all;
    for (const LintMessage& m : messages)
        all += FormatLintMessage(m) + "\n";
    ASSERT_EQ(messages.size(), 2u) << all;
    // Column 7 is the '%' in "Read 5%".
    EXPECT_EQ(FormatLintMessage(messages[0]), (dir.path() / "INSTRUCT.SHL").string() + ":1:7: warning: a single %: write %% for a percent sign [single-percent]");
    EXPECT_EQ(messages[1].file, (dir.path() / "QUICK.SHL").string());
    EXPECT_EQ(messages[1].severity, Severity::Error);
    // The missing file is reported as an error carrying the shell's own load message.
    EXPECT_NE(messages[1].text.find("Can't load file QUICK.SHL"), std::string::npos) << all;
    // Warnings are not counted here, yet the load error alone gives status 2.
    EXPECT_EQ(LintExitStatus(messages, false), 2);
}

}  // namespace
