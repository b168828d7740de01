// Loads a file whole into a new far buffer, expanding it when compressed.
#pragma once

#include <cstdint>

// What stopped a load.  The first three end the shell (BLoad prints
// LoadFaultMessage); the others make BLoad answer 0.
enum class LoadFault {
    NONE,
    READ_TOO_LONG,        // a read of 64 KB or more (a plain file that large)
    NO_MEMORY,            // no buffer for the file (an empty file asks for none)
    UNKNOWN_COMPRESSION,  // a compression type other than LZH
    CANNOT_OPEN,
    READ_FAILED,
    EXPANDS_TOO_LONG,     // the header promises 64 KB or more of text
    NO_TEXT_BUFFER,       // no buffer for the expanded text (none for an empty one)
};

// True for the faults that end the shell.
bool LoadFaultIsFatal(LoadFault fault);
// The shell's message for a fatal fault; empty for the others.
const char* LoadFaultMessage(LoadFault fault);

struct LoadResult {
    int32_t length;  // the loaded length, or 0
    LoadFault fault;
};

// Loads as BLoad does but never ends the program: a fatal fault is answered
// like the others (length 0).  *ptr holds the new buffer, or null after any
// fault.
LoadResult LoadFile(const char* name, uint8_t** ptr);

// Answers the loaded length (the expanded length of a compressed file), or
// 0 when the file cannot be loaded; *ptr then receives the new buffer.
int32_t BLoad(const char* name, uint8_t** ptr);
