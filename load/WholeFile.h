// Reading files whole into far memory, and measuring them.
#pragma once

#include <cstdint>

#include "load/BLoad.h"

// Reads length bytes at the handle's position into buffer with one read;
// 1 when all of them came, else 0.  A block of 64 KB or more ends the program.
int CA_FarRead(int handle, uint8_t* buffer, int32_t length);
// Reads the named file into *ptr, first allocating a buffer of the file's
// length when *ptr is null (the caller owns it afterwards); 1 on success.
int LoadWholeFile(const char* name, uint8_t** ptr);
// The same, answering what went wrong (NONE on success) instead of ending
// the program; *ptr keeps a buffer allocated before a failed read.
LoadFault ReadWholeFile(const char* name, uint8_t** ptr);
// The named file's length, 0 when it cannot be opened.
int32_t FileSizeOf(const char* name);

// Closes a DosFile handle when it goes out of scope, however the scope is
// left (a return, or a failure that unwinds).
struct DosFileGuard {
    int handle;
    ~DosFileGuard();
};
