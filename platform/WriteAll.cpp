/*
 * Loops write(2) until all n bytes are out, resuming after partial writes and after EINTR.
 */
#include "platform/WriteAll.h"

#include <unistd.h>

#include <cerrno>

bool WriteAll(int fd, const char* data, size_t n)
{
    while (n > 0) {
        ssize_t done = write(fd, data, n);
        if (done < 0 && errno == EINTR)
            continue;
        // A write of zero bytes would otherwise loop for ever; EIO gives the caller an errno.
        if (done == 0)
            errno = EIO;
        if (done <= 0)
            return false;
        data += done;
        n -= static_cast<size_t>(done);
    }
    return true;
}
