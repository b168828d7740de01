// Shell text presentation: the presentation record, the page index and the
// presenter that lays shell text out in a window and runs the page-end dialogue.
#pragma once

#include <cstddef>
#include <cstdint>

#include "present/Markup.h"

constexpr int TP_MAXPAGES = 40;

// Page-end dialogue modes.
enum TextPresenterMode {
    TP_MENU = 0,
    TP_BROWSE = 1,
    TP_PAGE = 2,
    TP_ENTERESC = 3,
    TP_ANYKEY = 4,
    TP_CHOOSE12 = 5,
};

struct PresenterInfo {
    char* pages[TP_MAXPAGES];  // entry 0: start of text; entry k: just after the k-th ^EP
    char* document;            // start of the loaded document
    int16_t winLeft;
    int16_t winTop;
    int16_t winRight;
    int16_t winBottom;
    int8_t numPages;
    int8_t bgColor;
    int8_t fgColor;
};

// Non-zero while a status line is drawn by a nested TextPresenter call.
extern int16_t tpRecursing;

// Sees what the presenter does, for tools that check texts: each code it
// acts on, and each run it is about to draw (its text, its length without
// the opening blank, and the cell of that blank).  Null in the shell.
struct LayoutObserver {
    virtual void Code(const char* caret) = 0;
    virtual void Run(const char* text, size_t length, int col, int row) = 0;

protected:
    ~LayoutObserver() = default;
};
extern LayoutObserver* layoutObserver;

// What ended the program in the page index or a layout (the screen's or the
// printer's), for tools that explain it; NONE until then.
enum class LayoutFault { NONE, TOO_MANY_PAGES, PAGE_END_IN_STATUS_LINE, RUN_TOO_LONG };
extern LayoutFault layoutFault;

// The loaded background image (7-byte header, then 80x25 cells) and its length.
extern const uint8_t* backgroundImage;
extern size_t backgroundLength;

// The bytes of screen cells that ShowBackground copies from an image of
// length bytes (after its 7-byte header, at most the whole screen).
size_t BackgroundCellBytes(size_t length);

// Builds the page table of the NUL-terminated text at pages[0] and turns
// every CR LF into blank LF.  A fortieth ^EP is fatal.
void IndexPages(PresenterInfo& info);

// Lays the text out in the record's window and runs the page-end dialogue
// of the mode; answers the dialogue's result, or 0 when the text ends.
int16_t TextPresenter(const PresenterInfo& info, int mode);

// Puts the background image's cells back on the whole screen.
void ShowBackground();

// Discards every key that waits.
void FlushKeyboard();

// Headless runs: no nested call under way, no layout observer and no
// background image.
void ResetPresenterState();
