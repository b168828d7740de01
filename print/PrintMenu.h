// The print menu flow entered with choice 4 of the main menu.
#pragma once

#include "present/Document.h"
#include "present/Presenter.h"

// What the print flow prints: the manual's documents in the order they are
// printed, and the order form.
struct PrintSources {
    const LoadedFile* manual[4];
    const LoadedFile* orderForm;
};

// The record for the built-in dialogue texts of the print flow.
extern PresenterInfo dialogInfo;

// Leads through the print dialogues and prints the manual or the order
// form; docInfo is the record (window and colours) the documents print with.
void PrintMenu(const PrintSources& sources, PresenterInfo& docInfo);
