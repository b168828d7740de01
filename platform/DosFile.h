// DOS file services on the host: open read-only binary, read, close, length.
#pragma once

#include <cstdint>

// A handle to an open file, or DOS_NO_HANDLE.
constexpr int DOS_NO_HANDLE = -1;

// Opens name read-only without text translation.  A bare name that differs
// from a directory entry only in letter case finds that entry, as DOS did.
// Answers DOS_NO_HANDLE when there is no such readable file.
int DosOpenRead(const char* name);
// Reads up to count bytes at the file's position; answers the number read
// (0 at the end of the file), or -1 after an error, which is recorded as
// the last error number.
int32_t DosRead(int handle, uint8_t* buffer, uint32_t count);
void DosClose(int handle);
// The file's whole length, whatever its position; -1 after an error.
int64_t DosFileLength(int handle);
// The error number of the last failed file service, 0 when none failed.
int DosLastError();
void DosSetLastError(int error);
