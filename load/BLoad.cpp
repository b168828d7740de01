#include "load/BLoad.h"

#include <cstring>

#include "load/BytePtr.h"
#include "load/LzhExpand.h"
#include "load/WholeFile.h"
#include "platform/DosFile.h"
#include "platform/FarMemory.h"
#include "platform/ShellQuit.h"

namespace {

constexpr uint16_t CT_LZH = 2;

// The output buffer lives in one 64 KB segment in the original, so no
// longer expansion is part of the data model.
constexpr uint32_t BLOAD_MAX_EXPANDED = 0xFFFF;

uint32_t ReadLe(const uint8_t* bytes, int n)
{
    uint32_t value = 0;
    for (int i = n - 1; i >= 0; i--)
        value = (value << 8) | bytes[i];
    return value;
}

// Frees a far block when it goes out of scope unless released first, so
// that a fatal error raised inside a test does not leak it.
struct FarGuard {
    uint8_t* block;
    ~FarGuard() { FarFree(block); }
};

}  // namespace

int32_t BLoad(const char* name, uint8_t** ptr)
{
    // Whatever the pointer held is ignored; a failed load leaves it null.
    *ptr = nullptr;
    DosFileGuard file{DosOpenRead(name)};
    if (file.handle == DOS_NO_HANDLE)
        return 0;

    // Header bytes missing at the end of the file count as zero.
    uint8_t header[14] = {};
    int32_t got = DosRead(file.handle, header, 4);
    bool comp = got == 4 && std::memcmp(header, "COMP", 4) == 0;
    bool cmp1 = got == 4 && std::memcmp(header, "CMP1", 4) == 0;

    if (!comp && !cmp1) {
        int32_t length = FileSizeOf(name);
        if (!LoadWholeFile(name, ptr)) {
            // The caller ends the program on 0; the buffer is not kept.
            FarFree(*ptr);
            *ptr = nullptr;
            return 0;
        }
        return length;
    }

    uint16_t type;
    uint32_t expanded;
    uint32_t compressed;
    uint32_t headerLength;
    if (comp) {
        DosRead(file.handle, header + 4, 4);
        type = 1;
        expanded = ReadLe(header + 4, 4);
        compressed = 0;
        headerLength = 8;
    } else {
        DosRead(file.handle, header + 4, 10);
        type = static_cast<uint16_t>(ReadLe(header + 4, 2));
        expanded = ReadLe(header + 6, 4);
        compressed = ReadLe(header + 10, 4);
        headerLength = 14;
    }
    uint32_t total = static_cast<uint32_t>(FileSizeOf(name));
    // DEVIATION: the compressed data is never taken to run past the end of
    // the file, so no source reads beyond what was loaded.
    uint32_t present = total > headerLength ? total - headerLength : 0;
    if (compressed > present)
        compressed = present;

    // DEVIATION: a header asking for 64 KB or more is refused like a failed
    // allocation; the original wrapped its output pointer within a segment.
    *ptr = expanded > BLOAD_MAX_EXPANDED ? nullptr : FarAlloc(expanded);
    if (!*ptr)
        return 0;

    uint64_t left = FarCoreLeft();
    if (left >= 2 * static_cast<uint64_t>(total) || type == 0) {
        FarGuard whole{nullptr};
        if (!LoadWholeFile(name, &whole.block)) {
            FarFree(*ptr);
            *ptr = nullptr;
            return 0;
        }
        if (type != CT_LZH)
            ShellQuit("BLoad() - Unrecognized/Supported compression");
        // A header cut short leaves no data; the source then stays in the buffer.
        uint32_t dataStart = total < headerLength ? total : headerLength;
        LzhExpand(PtrMemory(whole.block + dataStart), PtrMemory(*ptr), expanded, compressed,
                  IN_MEMORY | OUT_MEMORY);
    } else {
        if (type != CT_LZH)
            ShellQuit("BLoad() - Unrecognized/Supported compression");
        PtrReadAhead readAhead;
        LzhExpand(PtrHandle(file.handle, &readAhead), PtrMemory(*ptr), expanded, compressed,
                  IN_HANDLE | OUT_MEMORY);
    }
    return static_cast<int32_t>(expanded);
}
