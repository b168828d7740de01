// The print menu flow: choose a job, confirm it, check the printer, print
// the job's documents after a banner, and report the end.
#include "print/PrintMenu.h"

#include <cstring>

#include "platform/Backend.h"
#include "platform/Console.h"
#include "platform/ShellQuit.h"
#include "print/PrintDocument.h"

namespace {

// The dialogue texts are shell text of one page each, lines ending in LF.
char printOptionsText[] =
    "\n\n\n\n^CE^FGE^BG4PRINTING OPTIONS \n^BG7\n\n\n"
    "^TBE^FG01. Print entire manual  (approx. 12 pages)\n\n"
    "^TBE2. Print order form only\n\n\n\n\n"
    "^TBF^TB2^FG4Press a number to select or\n\n"
    "^TBF^TB2Press ESC to return to Options Menu^EP";

char manualConfirmText[] =
    "\n\n\n^CE^FG1You have chosen to print out this Manual.\n\n\n"
    "^CE^FG4Prepare your printer, then\n\n\n\n\n\n\n"
    "^TBA^FG0Press ^FG4ENTER ^FG0to print, or\n\n"
    "^TBAPress ^FG4ESC ^FG0to abort and return to options menu.^EP";

char orderConfirmText[] =
    "\n\n\n^CE^FG1You have chosen to print the Order Form.\n\n\n"
    "^CE^FG4Prepare your printer, then\n\n\n\n\n\n\n"
    "^TBA^FG0Press ^FG4ENTER ^FG0to print, or\n\n"
    "^TBAPress ^FG4ESC ^FG0to abort and return to options menu.^EP";

char printingDoneText[] =
    "\n\n\n\n\n\n\n\n^CE^FG0PRINTING IS DONE.\n\n\n"
    "^CE^FG4Press any key to continue.^EP";

char printerProblemText[] =
    "\n\n\n\n\n\n\n^CE^FGF^BG4 There seems to be a problem \n^BG7\n"
    "^CE^BG4 starting the printer \n^BG7\n"
    "^CE^BG4 Please check again, then press ENTER. ^EP";

struct PrintJob {
    char* confirmText;
    const char* title;  // the spooler's name for the job
    bool manual;  // the four documents of the manual, or the order form
    bool progressScreen;
};

const PrintJob manualJob = {
    manualConfirmText, "User's Manual", true, true,
};
const PrintJob orderFormJob = {
    orderConfirmText, "Order Form", false, false,
};

enum JobResult { JOB_DONE, JOB_ABORTED, JOB_FAILED };

int ShowDialogue(char* text, int mode)
{
    dialogInfo.pages[0] = text;
    ShowBackground();
    return TextPresenter(dialogInfo, mode);
}

void WriteText(const char* text)
{
    PrinterWrite(text, std::strlen(text));
}

void ShowProgressScreen()
{
    ShowBackground();
    SetAttribute(0x71);
    MoveCursor(30, 12);
    ConsolePrint("Printing User's Manual.");
    SetAttribute(0x74);
    MoveCursor(31, 22);
    ConsolePrint("Press ESC to abort");
    // Readers start at the notice, not where the last dialogue left them.
    SetReadingPosition(30, 12);
}

// A fatal error while a job is open ends the job, so what was written
// before it is printed and no job is left behind.
void FinishJobOnQuit()
{
    PrinterClose();
}

JobResult RunJob(const PrintSources& sources, PresenterInfo& docInfo, const PrintJob& job)
{
    if (!PrinterOpen(job.title))
        return JOB_FAILED;
    AddQuitHook(FinishJobOnQuit);
    WriteText("=====================================================================\r\n\r\n");
    if (job.progressScreen)
        ShowProgressScreen();
    const LoadedFile* const* documents = job.manual ? sources.manual : &sources.orderForm;
    int documentCount = job.manual ? 4 : 1;
    for (int i = 0; i < documentCount; i++) {
        PrepareText(docInfo, *documents[i]);
        if (PrintDocument(docInfo) == 1) {
            // Stopped with ESC: what was written still goes to paper.
            RemoveQuitHook(FinishJobOnQuit);
            PrinterClose();
            return JOB_ABORTED;
        }
    }
    RemoveQuitHook(FinishJobOnQuit);
    // DEVIATION: a job the spooler refused or lost is not reported as done.
    return PrinterClose() ? JOB_DONE : JOB_FAILED;
}

}  // namespace

PresenterInfo dialogInfo;

void PrintMenu(const PrintSources& sources, PresenterInfo& docInfo)
{
    int choice = ShowDialogue(printOptionsText, TP_CHOOSE12);
    if (choice != 1 && choice != 2)
        return;
    const PrintJob& job = choice == 1 ? manualJob : orderFormJob;
    for (;;) {
        if (ShowDialogue(job.confirmText, TP_ENTERESC) == 0)
            return;
        bool ready = PrinterReady();
        // Keys typed while the printer kept the program waiting were meant
        // for no dialogue: they must not answer the next one.
        FlushKeyboard();
        if (ready) {
            // DEVIATION: a job given up on that printed after all is not
            // printed a second time.
            JobResult result = PrinterAlreadyPrinted(job.title) ? JOB_DONE : RunJob(sources, docInfo, job);
            FlushKeyboard();
            if (result == JOB_ABORTED)
                return;
            if (result == JOB_DONE) {
                ShowDialogue(printingDoneText, TP_ANYKEY);
                return;
            }
        }
        // Either answer leads back to the confirmation.
        ShowDialogue(printerProblemText, TP_ENTERESC);
    }
}
