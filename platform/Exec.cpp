/*
 * Locates a program file in the current directory and, after the system refused to run it, decides
 * whether a DOS emulator should run it instead. DosHandOff reads the file's first 64 bytes and the
 * new header they point to, asks IsDosProgram, builds the emulator's command with an empty program
 * slot, then fills that slot with the first candidate that is an executable regular file.
 */
#include "platform/Exec.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/DosName.h"
#include "platform/DosProgram.h"

namespace {

// Up to n bytes of the file from offset; fewer where it ends.
std::string ReadAt(int fd, off_t offset, size_t n)
{
    std::string bytes(n, '\0');
    ssize_t got;
    do
        got = pread(fd, bytes.data(), n, offset);
    while (got < 0 && errno == EINTR);
    // A read error or an offset past the end gives an empty string; pread leaves the file position
    // alone.
    bytes.resize(got > 0 ? static_cast<size_t>(got) : 0);
    return bytes;
}

bool CanRun(const std::string& path)
{
    struct stat st;
    // A directory with execute permission is refused by the S_ISREG test.
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

std::string CurrentDirectory()
{
    // With a null buffer and size 0, getcwd allocates the string itself, so it is freed here.
    char* cwd = getcwd(nullptr, 0);
    if (!cwd)
        return {};
    std::string path = cwd;
    free(cwd);
    return path;
}

}  // namespace

std::string LocateProgram(const char* name)
{
    std::string found = FindInCurrentDirectory(name);
    if (found.empty())
        return {};
    std::string path = CurrentDirectory();
    if (path.empty())
        return {};
    // Keeps a root directory "/" from gaining a second slash.
    if (path.back() != '/')
        path += '/';
    return path + found;
}

std::vector<std::string> DosHandOff(const char* name, const std::string& path, int error,
                                    const std::vector<std::string>& args, std::string& why)
{
    // Set first so every early return carries the system's own reason.
    why = "cannot start " + path + ": " + std::strerror(error);
    // The system refuses a DOS program as not its format, or, when it lacks
    // execute permission (as files copied from DOS media often do), as not
    // permitted.
    if (error != ENOEXEC && error != EACCES)
        return {};
    // O_NONBLOCK keeps a FIFO from blocking the open; a file that is not regular leaves head
    // empty, and IsDosProgram then answers false.
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return {};
    struct stat st;
    std::string head, newHeader;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        head = ReadAt(fd, 0, 64);
        if (uint32_t offset = NewHeaderOffset(head))
            newHeader = ReadAt(fd, static_cast<off_t>(offset), 4);
    }
    close(fd);
    std::string format;
    if (!IsDosProgram(head, newHeader, format)) {
        // Only a Windows or OS/2 program replaces the system's message with its format.
        if (!format.empty())
            why = "cannot start " + path + ": " + format;
        return {};
    }
    const std::string dosProgram = std::string(name) + " is a DOS program: ";
    std::string dir = CurrentDirectory();
    if (dir.empty()) {
        why = dosProgram + "the current directory is gone";
        return {};
    }
    // Argument 0 stays empty until a runnable candidate is found below.
    std::vector<std::string> argv = DosEmulatorCommand("", dir, name, args, why);
    if (argv.empty()) {
        why = dosProgram + why;
        return {};
    }
    const char* setting = std::getenv("STARVANE_DOS_EMULATOR");
    for (std::string& candidate : DosEmulatorCandidates(setting, std::getenv("PATH"))) {
        if (CanRun(candidate)) {
            argv[0] = std::move(candidate);
            // Clears the message that DosEmulatorCommand may have left, so success always has why
            // empty.
            why.clear();
            return argv;
        }
    }
    why = dosProgram + NoDosEmulator(setting);
    return {};
}
