// The linter: finds what the shell refuses or dies on (errors) and what it
// accepts but shows in a surprising way (warnings), by running the shell's
// own loader, page index and presenter on the headless console.
#pragma once

#include <string>
#include <vector>

#include "tools/shellpack/Authoring.h"

enum class Severity { Warning, Error };

struct LintMessage {
    std::string file;
    int line;  // 1-based, in the loaded (expanded) text
    int col;   // 1-based byte column
    Severity severity;
    std::string text;
};

// Lints one file in a role.  A bare name is found as the shell finds it.
std::vector<LintMessage> LintFile(const std::string& path, Role role);

// Loads the six files of dir as the shell would and lints each in its role.
std::vector<LintMessage> CheckDirectory(const std::string& dir);

// "file:line:col: error: text"
std::string FormatLintMessage(const LintMessage& message);

// 2 with any error; 1 with warnings only when strict; else 0.
int LintExitStatus(const std::vector<LintMessage>& messages, bool strict);
