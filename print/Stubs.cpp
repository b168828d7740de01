// Placeholder until printing lands; replaced by the real files.
#include "print/PrintMenu.h"
void PrintMenu(DocumentSet&) {}
