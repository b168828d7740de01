// The printer as a file.  Opened without blocking, so that a device or a
// pipe that does not take bytes cannot hold the program: a write waits for
// room at most WRITE_WAIT_MS after its last progress, by the clock, so
// signals (a window being resized) do not start the wait again.
#include "platform/term/FilePrinter.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "platform/Backend.h"
#include "platform/term/Deadline.h"
#include "platform/term/Sigpipe.h"

namespace {

constexpr int WRITE_WAIT_MS = 4000;

int fd = -1;
bool failed;
// A pipe whose reader goes away must fail the job, not end the program.
std::optional<ScopedSigpipeIgnore> pipeIgnored;

int OpenForAppending(const char* path)
{
    int f;
    do {
        f = open(path, O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
    } while (f < 0 && errno == EINTR);
    return f;
}

}  // namespace

uint8_t FilePrinterStatus(const char* path)
{
    int f = OpenForAppending(path);
    if (f < 0)
        return PRN_IO_ERROR;
    close(f);
    return PRN_NOT_BUSY | PRN_SELECTED;
}

bool FilePrinterOpen(const char* path)
{
    fd = OpenForAppending(path);
    if (fd < 0)
        return false;
    failed = false;
    pipeIgnored.emplace();
    return true;
}

bool FilePrinterIsOpen()
{
    return fd >= 0;
}

void FilePrinterWrite(const char* data, size_t n)
{
    Deadline deadline = DeadlineIn(WRITE_WAIT_MS);
    while (fd >= 0 && !failed && n > 0) {
        ssize_t done = write(fd, data, n);
        if (done > 0) {
            data += done;
            n -= static_cast<size_t>(done);
            deadline = DeadlineIn(WRITE_WAIT_MS);
            continue;
        }
        if (done < 0 && errno == EINTR)
            continue;
        if (done < 0 && errno == EAGAIN) {
            int left = MillisecondsLeft(deadline);
            if (left > 0) {
                pollfd p = {fd, POLLOUT, 0};
                poll(&p, 1, left);
                continue;
            }
        }
        failed = true;
    }
}

bool FilePrinterClose()
{
    if (fd < 0)
        return false;
    bool ok = close(fd) == 0 && !failed;
    fd = -1;
    pipeIgnored.reset();
    return ok;
}
