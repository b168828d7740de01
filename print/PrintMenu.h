// The print menu flow entered with choice 4 of the main menu.
#pragma once

#include "shell/DocumentSet.h"

// Leads through the print dialogues and prints the manual or the order form.
void PrintMenu(DocumentSet& set);
