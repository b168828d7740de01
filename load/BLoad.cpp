#include "load/BLoad.h"

#include "load/BytePtr.h"
#include "load/LzhExpand.h"
#include "load/PackHeader.h"
#include "load/WholeFile.h"
#include "platform/DosFile.h"
#include "platform/FarMemory.h"
#include "platform/ShellQuit.h"

namespace {

// Frees a far block when it goes out of scope unless released first, so
// that a failure that unwinds (out of memory) does not leak it.
struct FarGuard {
    uint8_t* block;
    ~FarGuard() { FarFree(block); }
};

}  // namespace

const char* LoadFaultMessage(LoadFault fault)
{
    switch (fault) {
    case LoadFault::READ_TOO_LONG:
        return "CA_FarRead doesn't support 64K reads yet!";
    case LoadFault::NO_MEMORY:
        return "Can't get memory!";
    case LoadFault::UNKNOWN_COMPRESSION:
        return "BLoad() - Unrecognized/Supported compression";
    default:
        return "";
    }
}

// The faults with a message are the ones that end the shell.
bool LoadFaultIsFatal(LoadFault fault)
{
    return *LoadFaultMessage(fault) != '\0';
}

namespace {

// The load itself; after a fault *ptr may still hold a buffer.
LoadResult LoadInto(const char* name, uint8_t** ptr)
{
    DosFileGuard file{DosOpenRead(name)};
    if (file.handle == DOS_NO_HANDLE)
        return {0, LoadFault::CANNOT_OPEN};

    // Header bytes missing at the end of the file count as zero.
    uint8_t header[PACK_HEADER_MAX] = {};
    int32_t got = DosRead(file.handle, header, 4);
    PackKind kind = PackKindOf(header, got > 0 ? static_cast<size_t>(got) : 0);

    if (kind == PackKind::PLAIN) {
        int32_t length = FileSizeOf(name);
        LoadFault fault = ReadWholeFile(name, ptr);
        return {fault == LoadFault::NONE ? length : 0, fault};
    }

    // The rest of the header; the handle is left where the data starts.
    uint32_t headerLength = PackHeaderLength(kind);
    DosRead(file.handle, header + 4, static_cast<int32_t>(headerLength - 4));
    PackHeader h = ReadPackHeader(header, headerLength);
    uint16_t type = h.type;
    uint32_t expanded = h.expanded;
    uint32_t total = static_cast<uint32_t>(FileSizeOf(name));
    // DEVIATION: the compressed data is never taken to run past the end of
    // the file, so no source reads beyond what was loaded.
    PackData data = PackDataOf(h, total);
    uint32_t compressed = data.length;

    // DEVIATION: a header asking for 64 KB or more is refused like a failed
    // allocation; the original wrapped its output pointer within a segment.
    if (expanded > PACK_MAX_EXPANDED)
        return {0, LoadFault::EXPANDS_TOO_LONG};
    *ptr = FarAlloc(expanded);
    if (!*ptr)
        return {0, LoadFault::NO_TEXT_BUFFER};

    uint64_t left = FarCoreLeft();
    if (left >= 2 * static_cast<uint64_t>(total) || type == 0) {
        FarGuard whole{nullptr};
        LoadFault fault = ReadWholeFile(name, &whole.block);
        if (fault != LoadFault::NONE)
            return {0, fault};
        if (type != PACK_TYPE_LZH)
            return {0, LoadFault::UNKNOWN_COMPRESSION};
        // A header cut short leaves no data; the source then stays in the buffer.
        LzhExpand(PtrMemory(whole.block + data.start), PtrMemory(*ptr), expanded, compressed,
                  IN_MEMORY | OUT_MEMORY);
    } else {
        if (type != PACK_TYPE_LZH)
            return {0, LoadFault::UNKNOWN_COMPRESSION};
        PtrReadAhead readAhead;
        LzhExpand(PtrHandle(file.handle, &readAhead), PtrMemory(*ptr), expanded, compressed,
                  IN_HANDLE | OUT_MEMORY);
    }
    return {static_cast<int32_t>(expanded), LoadFault::NONE};
}

}  // namespace

LoadResult LoadFile(const char* name, uint8_t** ptr)
{
    // Whatever the pointer held is ignored; a failed load leaves it null
    // (the caller ends the program on 0; the buffer is not kept).
    *ptr = nullptr;
    LoadResult result = LoadInto(name, ptr);
    if (result.fault != LoadFault::NONE) {
        FarFree(*ptr);
        *ptr = nullptr;
    }
    return result;
}

int32_t BLoad(const char* name, uint8_t** ptr)
{
    LoadResult result = LoadFile(name, ptr);
    if (LoadFaultIsFatal(result.fault))
        ShellQuit("%s", LoadFaultMessage(result.fault));
    return result.length;
}
