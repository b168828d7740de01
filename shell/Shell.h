// The shell driver: start-up, loading the document set, the menu loop and
// the hand-off to the game or the end-screen program.
#pragma once

#include <string>
#include <vector>

#include "print/PrintMenu.h"
#include "shell/DocumentSet.h"

// The entry routine.  Answers the exit status of "/VER" and "/?"; the
// normal start never returns (it ends by a hand-off or a fatal error).
int ShellMain(int argc, char** argv);

// Argument 1 compared with a switch: the whole string, ASCII letters
// without regard to case.
bool SwitchMatches(const char* arg, const char* name);

// With STARVANE_DATA_DIR set and not empty, makes it the current directory,
// so the files and programs are found there; one that cannot be entered is
// fatal.
void EnterDataDirectory();
// The line for standard error after a file could not be loaded: empty when
// the current directory holds any of the six files, else where a data set is.
std::string DataSetHint();
// Loads the six files in their order; the first that fails is fatal.
void LoadDocumentSet(DocumentSet& set);
// Window and colours of docInfo and dialogInfo.
void SetUpRecords(DocumentSet& set);
// Shows the menu and waits for a choice at its first ^EP: answers the
// choice (1-5, 6 for ESC), or 0 when the menu ends without an ^EP.
int ShowMenu(DocumentSet& set);
// Shows the menu and the document its choice opens, or runs the print flow
// or a hand-off.  Returns after one pass.
void MenuPass(DocumentSet& set, const std::vector<std::string>& shellArgs);
// The menu, again and again: never returns (a hand-off or a fatal error
// ends it).
[[noreturn]] void MenuLoop(DocumentSet& set, const std::vector<std::string>& shellArgs);
// Acts on one menu result.
void MenuAction(DocumentSet& set, int result, const std::vector<std::string>& shellArgs);

// The manual's documents in print order (menu, quick start, instructions,
// other products) and the order form.
PrintSources PrintSourcesOf(const DocumentSet& set);

// Starts name in place of the shell; a failure is fatal.
[[noreturn]] void HandOff(const char* name, const std::vector<std::string>& args);

// Arguments 1 onward of each hand-off.
std::vector<std::string> GameArguments(const std::vector<std::string>& shellArgs);
std::vector<std::string> EndScreenArguments();

extern const char* const fileNames[FILE_COUNT];
