// The shell's loaded files and its document record.
#pragma once

#include <cstdint>

#include "present/Presenter.h"

// The six files in their load order.
enum DocumentFile {
    FILE_BKGND,
    FILE_MENU,
    FILE_PRODUCTS,
    FILE_INSTRUCT,
    FILE_QUICK,
    FILE_ORDER,
    FILE_COUNT,
};

struct LoadedFile {
    uint8_t* data;    // buffer from BLoad, kept for the run
    int32_t length;   // loaded length as BLoad answered it
};

struct DocumentSet {
    LoadedFile files[FILE_COUNT];
    PresenterInfo docInfo;
};

// The record for the built-in dialogue texts of the print flow.
extern PresenterInfo dialogInfo;

// Points docInfo at the file's text, writes the NUL over its last loaded
// byte and indexes its pages, as before every showing or printing.
void PrepareText(DocumentSet& set, DocumentFile file);
