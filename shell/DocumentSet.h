// The shell's loaded files and its document record.
#pragma once

#include "present/Document.h"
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

struct DocumentSet {
    LoadedFile files[FILE_COUNT];
    PresenterInfo docInfo;
};

// Makes docInfo ready for one of the set's files.
inline void PrepareText(DocumentSet& set, DocumentFile file)
{
    PrepareText(set.docInfo, set.files[file]);
}
