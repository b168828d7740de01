// A loaded file of shell text and how it is made ready for showing or printing.
#pragma once

#include <cstdint>

#include "present/Presenter.h"

struct LoadedFile {
    uint8_t* data;    // buffer from BLoad, kept for the run
    int32_t length;   // loaded length as BLoad answered it
};

// Points info at the file's text, writes the NUL over its last loaded byte
// and indexes its pages, as before every showing or printing.
void PrepareText(PresenterInfo& info, const LoadedFile& file);
