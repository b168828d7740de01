/*
 * Recognises a data file by its first four bytes, reads the header fields from a zero-padded copy,
 * and works out which part of the file holds the compressed data. ReadPackHeader relies on
 * PackKindOf and ReadLe. PackDataOf takes its result together with the file's length.
 */
#include "load/PackHeader.h"

#include <cstring>

namespace {

// Least significant byte first: bytes 34 12 with n of 2 give 0x1234.
uint32_t ReadLe(const uint8_t* bytes, int n)
{
    uint32_t value = 0;
    for (int i = n - 1; i >= 0; i--)
        value = (value << 8) | bytes[i];
    return value;
}

}  // namespace

PackKind PackKindOf(const uint8_t* bytes, size_t size)
{
    if (size >= 4 && std::memcmp(bytes, "COMP", 4) == 0)
        return PackKind::COMP;
    if (size >= 4 && std::memcmp(bytes, "CMP1", 4) == 0)
        return PackKind::CMP1;
    return PackKind::PLAIN;
}

uint32_t PackHeaderLength(PackKind kind)
{
    switch (kind) {
    case PackKind::COMP:
        return 8;
    case PackKind::CMP1:
        return 14;
    default:
        return 0;
    }
}

PackHeader ReadPackHeader(const uint8_t* bytes, size_t size)
{
    // Zeroed, so the fields of a file shorter than its header read as 0 rather than past the
    // file's end.
    uint8_t header[PACK_HEADER_MAX] = {};
    std::memcpy(header, bytes, size < PACK_HEADER_MAX ? size : PACK_HEADER_MAX);
    PackKind kind = PackKindOf(bytes, size);
    switch (kind) {
    case PackKind::COMP:
        return PackHeader{kind, 1, ReadLe(header + 4, 4), 0, 8};
    case PackKind::CMP1:
        return PackHeader{kind, static_cast<uint16_t>(ReadLe(header + 4, 2)), ReadLe(header + 6, 4),
                          ReadLe(header + 10, 4), 14};
    default:
        return PackHeader{kind, 0, 0, 0, 0};
    }
}

PackData PackDataOf(const PackHeader& header, uint64_t fileLength)
{
    // A header cut short leaves no data.
    uint32_t start = fileLength < header.length ? static_cast<uint32_t>(fileLength) : header.length;
    uint64_t present = fileLength - start;
    // A CMP1 header stating 500 compressed bytes in a 114-byte file gives start 14 and length 100;
    // a COMP header, whose compressed field is 0, always gives length 0.
    uint32_t length = header.compressed > present ? static_cast<uint32_t>(present) : header.compressed;
    return PackData{start, length};
}
