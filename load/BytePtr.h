// The byte source and sink that the LZH decoder reads and writes through.
// One ptr-type word names both kinds: bits 0-3 the source, bits 8-11 the sink.
#pragma once

#include <cstdint>
#include <cstdio>

constexpr uint16_t IN_HANDLE = 0x0001;
constexpr uint16_t IN_STREAM = 0x0002;
constexpr uint16_t IN_MEMORY = 0x0004;
constexpr uint16_t OUT_HANDLE = 0x0100;
constexpr uint16_t OUT_STREAM = 0x0200;
constexpr uint16_t OUT_MEMORY = 0x0400;
constexpr uint16_t OUT_RESERVED = 0x0800;

constexpr uint16_t PTR_IN_MASK = 0x000F;
constexpr uint16_t PTR_OUT_MASK = 0x0F00;

constexpr uint32_t PTR_READ_AHEAD_SIZE = 4096;

// Bytes read ahead from a file handle, owned by whoever opened the handle.
struct PtrReadAhead {
    uint8_t data[PTR_READ_AHEAD_SIZE];
    uint32_t next;
    uint32_t count;
};

// One end of a transfer; the ptr-type word says which field is in use.
// The routines advance the cell in place, so the caller passes its copy.
struct PtrCell {
    uint8_t* memory;          // memory kind: the next byte
    std::FILE* stream;        // stream kind
    int handle;               // handle kind: an open DosFile handle
    PtrReadAhead* readAhead;  // handle source: its buffer (null: read byte by byte)
};

inline PtrCell PtrMemory(uint8_t* memory)
{
    return PtrCell{memory, nullptr, -1, nullptr};
}

inline PtrCell PtrStream(std::FILE* stream)
{
    return PtrCell{nullptr, stream, -1, nullptr};
}

inline PtrCell PtrHandle(int handle, PtrReadAhead* readAhead)
{
    if (readAhead) {
        readAhead->next = 0;
        readAhead->count = 0;
    }
    return PtrCell{nullptr, nullptr, handle, readAhead};
}

// Prints "WritePtr - unsupported ptr type" and ends the program with status 1.
[[noreturn]] void PtrRefuse();
// The next byte of the cell's file handle, or -1 at its end or after an error.
int PtrFetchHandle(PtrCell* cell);

// The next source byte (0-255); -1 when a stream or file has ended; 0 for
// an unrecognised source kind, which leaves the cell alone.
inline int FetchPtr(PtrCell* cell, uint16_t ptrType)
{
    switch (ptrType & PTR_IN_MASK) {
    case IN_HANDLE:
        return PtrFetchHandle(cell);
    case IN_STREAM: {
        int c = std::getc(cell->stream);
        return c == EOF ? -1 : c;
    }
    case IN_MEMORY:
        return *cell->memory++;
    default:
        return 0;
    }
}

// Hands one byte to the sink.  Answers the byte a stream took (0xFF when
// the put failed) and 0 otherwise; an unrecognised sink kind drops the byte.
inline uint8_t WritePtr(PtrCell* cell, uint8_t byte, uint16_t ptrType)
{
    switch (ptrType & PTR_OUT_MASK) {
    case OUT_HANDLE:
    case OUT_RESERVED:
        PtrRefuse();
    case OUT_STREAM:
        return static_cast<uint8_t>(std::putc(byte, cell->stream));
    case OUT_MEMORY:
        *cell->memory++ = byte;
        return 0;
    default:
        return 0;
    }
}
