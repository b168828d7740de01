/*
 * Starts the shell: it answers /VER and /? by printing to standard output, or it enters the data
 * directory, shows a title screen, loads the six files, gives both presenter records their window
 * and colours, and loops on the menu. Each menu result shows a document, runs the print flow, or
 * replaces the program with the game or the end-screen program. Load and hand-off failures end the
 * run through ShellQuit or ShellQuitWithNote.
 */
#include "shell/Shell.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "load/BLoad.h"
#include "platform/Backend.h"
#include "platform/Console.h"
#include "platform/DataDir.h"
#include "platform/DosName.h"
#include "platform/Exec.h"
#include "platform/ShellQuit.h"
#include "print/PrintMenu.h"

// Indexed by DocumentFile, so the order here must match that enum's order.
const char* const fileNames[FILE_COUNT] = {
    "BKGND.SHL", "MENU.SHL", "PRODUCTS.SHL", "INSTRUCT.SHL", "QUICK.SHL", "ORDER.SHL",
};

namespace {

// Printed after "Version " by the /VER switch.
const char versionText[] = "1.03 [QA 0]";
const char banner[] =
    "Starvane Text Shell Program\n"
    "Copyright (c) Quillmor Publishing\n"
    "Menu, manual and order form for Tolvern\n"
    "\n";

void Out(const char* text)
{
    StdoutWrite(text, std::char_traits<char>::length(text));
}

void ShowText(DocumentSet& set, DocumentFile file, int mode)
{
    PrepareText(set, file);
    ShowBackground();
    int16_t result = TextPresenter(set.docInfo, mode);
    (void)result;  // a document's own result is not used
}

}  // namespace

bool SwitchMatches(const char* arg, const char* name)
{
    return SameIgnoringCase(arg, name);
}

void EnterDataDirectory()
{
    const char* dir = std::getenv("STARVANE_DATA_DIR");
    if (!dir || !*dir)
        return;
    int error = EnterDirectory(dir);
    if (error != 0)
        ShellQuit("SHELL ERROR : Can't enter the data directory %s (STARVANE_DATA_DIR): %s.\n", dir,
                  std::strerror(error));
}

std::string DataSetHint()
{
    for (const char* name : fileNames) {
        if (!FindInCurrentDirectory(name).empty())
            return "";
    }
    return "starvane-shell: none of the data files is in this directory; set STARVANE_DATA_DIR to a "
           "data set's directory, such as the installed sample set " +
           InstalledSampleDirectory();
}

void LoadDocumentSet(DocumentSet& set)
{
    for (int i = 0; i < FILE_COUNT; i++) {
        LoadedFile& loaded = set.files[i];
        loaded.data = nullptr;
        loaded.length = BLoad(fileNames[i], &loaded.data);
        // BLoad answers 0 for any failed load, and that ends the run here, so past this loop all
        // six files hold data.
        if (loaded.length == 0) {
            std::string hint = DataSetHint();
            ShellQuitWithNote(hint.c_str(), "SHELL ERROR : Can't load file %s.\n", fileNames[i]);
        }
        // The length fits uint16_t because BLoad answers at most 65,535: a 65,536-byte plain file
        // is fatal, and an expanded length of 65,536 answers 0.
        if (i == FILE_BKGND) {
            backgroundImage = loaded.data;
            backgroundLength = static_cast<uint16_t>(loaded.length);
        }
    }
}

void SetUpRecords(DocumentSet& set)
{
    // Both records get the same window, columns 5 to 75 and rows 3 to 22, in black (0) on light
    // grey (7).
    for (PresenterInfo* info : {&set.docInfo, &dialogInfo}) {
        info->winLeft = 5;
        info->winTop = 3;
        info->winRight = 75;
        info->winBottom = 22;
        info->bgColor = 7;
        info->fgColor = 0;
    }
}

PrintSources PrintSourcesOf(const DocumentSet& set)
{
    // Print order, not load order: RunJob prints the manual's four entries in index order.
    return {{&set.files[FILE_MENU], &set.files[FILE_QUICK], &set.files[FILE_INSTRUCT],
             &set.files[FILE_PRODUCTS]},
            &set.files[FILE_ORDER]};
}

std::vector<std::string> GameArguments(const std::vector<std::string>& shellArgs)
{
    // DEVIATION: every argument arrives whole, or the game is not started;
    // the original's command line of at most 126 characters dropped what
    // did not fit.
    std::vector<std::string> args = shellArgs;
    // The three switches follow the user's arguments, so "START X" becomes "START X /DETOUR
    // /NOJOYS /NODR".
    args.insert(args.end(), {"/DETOUR", "/NOJOYS", "/NODR"});
    return args;
}

std::vector<std::string> EndScreenArguments()
{
    return {"LAST.SHL", "ENDSCN.SCN"};
}

void HandOff(const char* name, const std::vector<std::string>& args)
{
    std::string why;
    ReplaceProgram(name, args, why);
    // A file that is there but cannot be run says why on standard error.
    std::string note = why.empty() ? why : "starvane-shell: " + why;
    ShellQuitWithNote(note.c_str(), "SHELL ERROR : Couldn't find executable %s.\n", name);
}

void MenuAction(DocumentSet& set, int result, const std::vector<std::string>& shellArgs)
{
    switch (result) {
    case 1:
        ShowText(set, FILE_QUICK, TP_BROWSE);
        break;
    case 2:
        ShowText(set, FILE_INSTRUCT, TP_BROWSE);
        break;
    case 3:
        ShowText(set, FILE_PRODUCTS, TP_BROWSE);
        break;
    case 4:
        PrintMenu(PrintSourcesOf(set), set.docInfo);
        break;
    case 5:
        // HandOff never returns, so case 5 cannot run on into case 6.
        HandOff("TOLVERN.EXE", GameArguments(shellArgs));
    case 6:
        HandOff("LOADSCN.EXE", EndScreenArguments());
    default:
        break;
    }
}

int ShowMenu(DocumentSet& set)
{
    PrepareText(set, FILE_MENU);
    // Set again after PrepareText on every pass, so the menu is black on light grey whatever the
    // record held before.
    set.docInfo.bgColor = 7;
    set.docInfo.fgColor = 0;
    ShowBackground();
    return TextPresenter(set.docInfo, TP_MENU);
}

void MenuPass(DocumentSet& set, const std::vector<std::string>& shellArgs)
{
    int result = ShowMenu(set);
    // DEVIATION: the menu waits for a key only at an ^EP; without one it
    // would be shown again and again without pause.
    if (result == 0)
        ShellQuit("SHELL ERROR : %s has no ^EP before its end.\n", fileNames[FILE_MENU]);
    MenuAction(set, result, shellArgs);
}

void MenuLoop(DocumentSet& set, const std::vector<std::string>& shellArgs)
{
    // Each pass shows the menu anew; only a hand-off or a fatal error leaves the loop.
    for (;;)
        MenuPass(set, shellArgs);
}

int ShellMain(int argc, char** argv)
{
    ClearScreen();
    // Switches are looked for in argv[1] only; any other first argument starts the normal run.
    if (argc > 1 && SwitchMatches(argv[1], "/VER")) {
        ClearScreen();
        Out(banner);
        Out("Version ");
        Out(versionText);
        Out("\n");
        // DEVIATION: text that could not be written (a full disk, a closed
        // standard output) is a failure, not a success.
        return StdoutFinish() ? 0 : 1;
    }
    if (argc > 1 && SwitchMatches(argv[1], "/?")) {
        ClearScreen();
        Out(banner);
        Out("/VER - for version number\n");
        Out("/?   - this help\n");
        Out("START arg1..argn - passes parameters to game\n");
        return StdoutFinish() ? 0 : 1;
    }

    // Entered before anything is loaded, so BLoad and the hand-offs look for their names in that
    // directory.
    EnterDataDirectory();
    SetColorTextMode();
    SetForeground(15);
    MoveCursor(40, 10);
    ConsolePrint("A");
    MoveCursor(31, 12);
    ConsolePrint("QUILLMOR PUBLISHING");
    MoveCursor(35, 14);
    ConsolePrint("production");
    SetCursorShape(CURSOR_NONE);

    // Static, so the six files and the record, whose addresses go into backgroundImage and the
    // print sources, do not live on the stack.
    static DocumentSet set;
    LoadDocumentSet(set);
    SetUpRecords(set);
    // Skips the program name: "shell A B" gives {"A", "B"}, and an argc of 0 gives an empty list.
    std::vector<std::string> shellArgs(argv + (argc > 0 ? 1 : 0), argv + argc);
    // No return follows because MenuLoop is [[noreturn]].
    MenuLoop(set, shellArgs);
}
