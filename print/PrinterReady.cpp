#include "platform/Backend.h"
#include "print/PrintDocument.h"

int PrinterReady()
{
    // FAITHFUL(printer-ready): the whole byte must match: an acknowledge,
    // error, paper-out or time-out bit on top of "not busy, selected" reads
    // as not ready.
    return PrinterStatus() == (PRN_NOT_BUSY | PRN_SELECTED) ? 1 : 0;
}
