#include "platform/DosFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/DosName.h"

namespace {

int lastError;

}  // namespace

int DosOpenRead(const char* name)
{
    if (!name || !*name)
        return DOS_NO_HANDLE;
    // A bare name is matched without regard to case; a path is taken as given.
    std::string found = FindInCurrentDirectory(name);
    const char* path = found.empty() ? name : found.c_str();
    // DEVIATION: only a regular file opens, and the open never waits: a
    // FIFO or device named like a file used to block the open for good.
    int fd;
    do {
        fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        lastError = errno;
        return DOS_NO_HANDLE;
    }
    struct stat st;
    int error = 0;
    if (fstat(fd, &st) != 0)
        error = errno;
    else if (!S_ISREG(st.st_mode))
        error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    if (error != 0) {
        lastError = error;
        close(fd);
        return DOS_NO_HANDLE;
    }
    // Reads of a regular file wait for the disk as they always did.
    int flags = fcntl(fd, F_GETFL);
    if (flags >= 0)
        fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

int32_t DosRead(int handle, uint8_t* buffer, uint32_t count)
{
    if (count > 0x7FFFFFFFu)
        count = 0x7FFFFFFFu;
    uint32_t done = 0;
    // Read until the count is met or the file ends, as one DOS read did.
    while (done < count) {
        ssize_t n = read(handle, buffer + done, count - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            lastError = errno;
            return -1;
        }
        if (n == 0)
            break;
        done += static_cast<uint32_t>(n);
    }
    return static_cast<int32_t>(done);
}

void DosClose(int handle)
{
    if (handle >= 0)
        close(handle);
}

int64_t DosFileLength(int handle)
{
    struct stat st;
    if (fstat(handle, &st) != 0) {
        lastError = errno;
        return -1;
    }
    return static_cast<int64_t>(st.st_size);
}

int DosLastError()
{
    return lastError;
}

void DosSetLastError(int error)
{
    lastError = error;
}
