// The printer as a file: STARVANE_PRINT_FILE names a file (or a device or a
// pipe) that each job appends its bytes to, exactly as written.
#pragma once

#include <cstddef>
#include <cstdint>

// 90h when the file can be opened for appending (it is created if missing),
// 08h when it cannot.
uint8_t FilePrinterStatus(const char* path);
bool FilePrinterOpen(const char* path);
bool FilePrinterIsOpen();
// A write that makes no progress for a few seconds (a device or a pipe
// nobody reads) fails the job.
void FilePrinterWrite(const char* data, size_t n);
// False when a write failed or the file could not be closed cleanly.
bool FilePrinterClose();
