// Printing shell text as plain text, and the printer readiness check.
#pragma once

#include "present/Presenter.h"

constexpr int PD_BUFFER_SIZE = 150;    // positions in the line buffer
constexpr int PD_SEPARATOR_LEN = 69;   // "-" between pages, "=" after the last

// Writes the indexed document of info to the printer stream, laid out
// between winLeft and winRight, with a separator line after each page.
// Answers 0 when it reached the end (the last page's ^EP, ^XX or the
// text's end), 1 when the user stopped it with ESC.
int PrintDocument(const PresenterInfo& info);

// 1 when the printer's status byte reads exactly 90h (not busy, selected,
// nothing else), 0 otherwise.
int PrinterReady();
