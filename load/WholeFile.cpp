#include "load/WholeFile.h"

#include "platform/DosFile.h"
#include "platform/FarMemory.h"
#include "platform/ShellQuit.h"

namespace {

// FAITHFUL(64k-limit): one read takes less than 64 KB.
constexpr int32_t FAR_READ_MAX = 65535;

}  // namespace

DosFileGuard::~DosFileGuard()
{
    DosClose(handle);
}

int CA_FarRead(int handle, uint8_t* buffer, int32_t length)
{
    if (length > FAR_READ_MAX)
        ShellQuit("%s", LoadFaultMessage(LoadFault::READ_TOO_LONG));
    if (length < 0)
        return 0;
    int32_t n = DosRead(handle, buffer, static_cast<uint32_t>(length));
    if (n < 0)
        return 0;  // DosRead has recorded the error number
    return n == length ? 1 : 0;
}

LoadFault ReadWholeFile(const char* name, uint8_t** ptr)
{
    DosFileGuard file{DosOpenRead(name)};
    if (file.handle == DOS_NO_HANDLE)
        return LoadFault::READ_FAILED;
    int64_t size = DosFileLength(file.handle);
    // Lengths are 32-bit; anything longer cannot be read whole anyway.
    int32_t length = size < 0 ? 0 : size > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int32_t>(size);
    if (!*ptr) {
        // FAITHFUL(zero-length): an empty file asks for no memory, which
        // fails, so it ends with the memory message.
        *ptr = FarAlloc(static_cast<uint32_t>(length));
        if (!*ptr)
            return LoadFault::NO_MEMORY;
    }
    if (length > FAR_READ_MAX)
        return LoadFault::READ_TOO_LONG;
    return CA_FarRead(file.handle, *ptr, length) ? LoadFault::NONE : LoadFault::READ_FAILED;
}

int LoadWholeFile(const char* name, uint8_t** ptr)
{
    LoadFault fault = ReadWholeFile(name, ptr);
    if (LoadFaultIsFatal(fault))
        ShellQuit("%s", LoadFaultMessage(fault));
    return fault == LoadFault::NONE ? 1 : 0;
}

int32_t FileSizeOf(const char* name)
{
    DosFileGuard file{DosOpenRead(name)};
    if (file.handle == DOS_NO_HANDLE)
        return 0;
    int64_t size = DosFileLength(file.handle);
    if (size < 0)
        return 0;
    // The original's 32-bit length; larger files are clamped.
    return size > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int32_t>(size);
}
