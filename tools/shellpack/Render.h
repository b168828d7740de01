// Rendering a file as the shell shows it: the real menu loop and presenter
// on the headless console, driven by the keys a reader presses, and for the
// order form and the manual the bytes the print flow sends to the printer.
#pragma once

#include <string>
#include <vector>

#include "tools/shellpack/Authoring.h"
#include "tools/shellpack/Formats.h"

// Keys as a reader presses them, separated by blanks: a single character
// (a menu digit, a letter), or ENTER, ESC, SPACE, PGUP, PGDN, UP, DOWN,
// LEFT, RIGHT, HOME, END (letter case ignored).  False with a message.
bool ParseKeys(const std::string& words, std::vector<int>& keys, std::string& error);

// The screen after a run of keys.
struct KeyScreen {
    Cells cells;
    int readRow = 0;                      // the row a reader starts at; 0 for none
    std::vector<std::string> neverShown;  // documents opened that showed nothing
    bool left = false;                    // a document run: the keys left the document
};

// The reason a file cannot be rendered.
struct RenderFailure {
    std::string message;
};

// The shell started in the data directory dir (its six files loaded as the
// shell loads them) and its menu loop driven by keys; throws RenderFailure
// when the set does not load, the keys end the shell, or it stops.
KeyScreen ScreenAfterKeysInSet(const std::string& dir, const std::vector<int>& keys);
// One document's text opened from the menu and driven by keys from its
// first page; background is an image or empty.
KeyScreen ScreenAfterKeys(const std::vector<uint8_t>& text, const std::vector<uint8_t>& background,
                          const std::vector<int>& keys);

// The note for a document (file name) the shell opens and leaves at once,
// as no ^EP ends its page.
std::string NeverShownNote(const std::string& name);

// Why a page turned back to differs from the page turned to forward.
std::string DifferenceNote(int page, const KeyScreen& forward, const KeyScreen& back);

// What the print flow sends for a choice of its dialogue: the manual
// (choice 1) or the order form (choice 2) of the set in dir.
std::string PrintedBytes(const std::string& dir, int choice);

struct RenderRequest {
    Role role = Role::Document;
    int page = 1;             // 1-based; 0 for every page
    std::string background;   // a background file, or empty for none
    bool keysGiven = false;
    std::vector<int> keys;    // with keysGiven: the keys, from the first page
};

struct RenderedPage {
    int number;          // 1-based
    Cells cells;         // the screen (menu and documents)
    std::string printed; // the printed bytes of the page (order form)
    bool back = false;   // reached by turning back from the next page
    int readRow = 0;
};

struct Rendering {
    int pageCount = 0;
    std::vector<RenderedPage> pages;
    std::string printedBanner;  // the line a print job opens with
    std::vector<std::string> notes;  // for standard error
    bool neverShown = false;    // the shell never shows the text
};

// Renders the requested pages; throws RenderFailure.
Rendering RenderFile(const std::string& path, const RenderRequest& request);

// The subcommands of shellpack.
int RenderCommand(int argc, char** argv);
int LintCommand(int argc, char** argv);
int CheckCommand(int argc, char** argv);
