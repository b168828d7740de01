// The printer of the program: a file named by STARVANE_PRINT_FILE when that
// is set (FilePrinter.cpp), otherwise the default destination of the
// system's print spooler (CupsPrinter.cpp).
#include <cstdlib>

#include "platform/Backend.h"
#include "platform/term/CupsPrinter.h"
#include "platform/term/FilePrinter.h"

namespace {

const char* PrintFile()
{
    const char* path = std::getenv("STARVANE_PRINT_FILE");
    return path && *path ? path : nullptr;
}

}  // namespace

uint8_t PrinterStatus()
{
    if (const char* path = PrintFile())
        return FilePrinterStatus(path);
    return CupsStatus();
}

bool PrinterOpen(const char* title)
{
    PrinterClose();
    if (const char* path = PrintFile())
        return FilePrinterOpen(path);
    return CupsOpen(title);
}

void PrinterWrite(const char* data, size_t n)
{
    if (FilePrinterIsOpen())
        FilePrinterWrite(data, n);
    else
        CupsWrite(data, n);
}

bool PrinterClose()
{
    if (FilePrinterIsOpen())
        return FilePrinterClose();
    return CupsClose();
}

bool PrinterAlreadyPrinted(const char* title)
{
    return CupsAlreadyPrinted(title);
}
