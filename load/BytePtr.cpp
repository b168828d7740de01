#include "load/BytePtr.h"

#include <cstring>

#include "platform/Backend.h"
#include "platform/DosFile.h"

void PtrRefuse()
{
    // The original names WritePtr for both directions; the text is kept.
    static const char message[] = "WritePtr - unsupported ptr type\n";
    // The screen is left as it is, but the terminal goes back to its normal
    // screen first so that the message is seen there.
    BackendRestore();
    StdoutWrite(message, std::strlen(message));
    // DEVIATION: the original ended with status 0; a refusal is a failure.
    ProgramExit(1);
}

int PtrFetchHandle(PtrCell* cell)
{
    // DEVIATION: the original refused the handle kind outright, which made
    // the low-memory load of every compressed file fail; it is served here.
    PtrReadAhead* ahead = cell->readAhead;
    if (!ahead) {
        uint8_t byte;
        return DosRead(cell->handle, &byte, 1) == 1 ? byte : -1;
    }
    if (ahead->next == ahead->count) {
        int32_t n = DosRead(cell->handle, ahead->data, PTR_READ_AHEAD_SIZE);
        if (n <= 0) {
            ahead->next = ahead->count = 0;
            return -1;
        }
        ahead->next = 0;
        ahead->count = static_cast<uint32_t>(n);
    }
    return ahead->data[ahead->next++];
}
