// The header of the shell's compressed data files, read the one way the
// loader and the tools share.  A file starting "CMP1" has a 14-byte header:
// the magic, the compression type (16 bits), the expanded and the
// compressed length (32 bits each, low byte first).  One starting "COMP"
// has an 8-byte header: the magic and the expanded length; its type is 1.
// Any other file is plain.
#pragma once

#include <cstddef>
#include <cstdint>

enum class PackKind { PLAIN, COMP, CMP1 };

constexpr uint32_t PACK_HEADER_MAX = 14;
// The longest file the loader takes: its buffer is one 64 KB segment.
constexpr uint32_t PACK_MAX_EXPANDED = 0xFFFF;
// The compression type the loader expands.
constexpr uint16_t PACK_TYPE_LZH = 2;

struct PackHeader {
    PackKind kind;
    uint16_t type;        // 0 for a plain file
    uint32_t expanded;    // a plain file: its length, when known
    uint32_t compressed;  // as the header states it (COMP: 0)
    uint32_t length;      // header bytes: 0, 8 or 14
};

// The kind named by a file's first bytes (size of them given).
PackKind PackKindOf(const uint8_t* bytes, size_t size);
// The header length of a kind.
uint32_t PackHeaderLength(PackKind kind);
// The header in a file's first bytes; header bytes past size count as zero.
// A plain file's expanded and compressed lengths are left 0.
PackHeader ReadPackHeader(const uint8_t* bytes, size_t size);

// Where a compressed file's data starts and how long it is, given the file's
// length: never past the file's end, so no reader goes beyond what is there.
struct PackData {
    uint32_t start;
    uint32_t length;
};
PackData PackDataOf(const PackHeader& header, uint64_t fileLength);
