// The linter: finds what the shell refuses or dies on and where text is
// lost (errors), and what it accepts but shows in a surprising way
// (warnings), by running the shell's own loader, page index, presenter and
// print flow on the headless console.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "tools/shellpack/Authoring.h"

enum class Severity { Warning, Error };

// A rule: its stable name, its severity and what it finds.
struct LintRule {
    const char* name;
    Severity severity;
    const char* finds;
};
const std::vector<LintRule>& LintRules();
// The rule of a name, or null.
const LintRule* FindLintRule(const std::string& name);

struct LintMessage {
    std::string file;
    int line;  // 1-based, in the loaded (expanded) text
    int col;   // 1-based byte column
    Severity severity;
    std::string text;
    std::string rule;
};

struct LintOptions {
    std::set<std::string> disabled;  // rule names left out
};

// Lints one file in a role.  A bare name is found as the shell finds it.
std::vector<LintMessage> LintFile(const std::string& path, Role role, const LintOptions& options = {});

// Loads the six files of dir as the shell would and lints each in its role.
std::vector<LintMessage> CheckDirectory(const std::string& dir, const LintOptions& options = {});

// "file:line:col: error: text [rule]"
std::string FormatLintMessage(const LintMessage& message);

// 2 with any error; 1 with warnings only when strict; else 0.
int LintExitStatus(const std::vector<LintMessage>& messages, bool strict);
