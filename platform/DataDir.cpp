#include "platform/DataDir.h"

#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

// Set by the build from the install layout.
#ifndef STARVANE_SAMPLE_DIR
#define STARVANE_SAMPLE_DIR "/usr/local/share/games/starvane-shell/tolvern"
#endif
#ifndef STARVANE_SAMPLE_FROM_PROGRAM
#define STARVANE_SAMPLE_FROM_PROGRAM "../share/games/starvane-shell/tolvern"
#endif

int EnterDirectory(const char* dir)
{
    if (!dir || !*dir)
        return ENOENT;
    if (chdir(dir) != 0)
        return errno;
    return 0;
}

std::string InstalledSampleDirectory()
{
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path program = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        fs::path beside = (program.parent_path() / STARVANE_SAMPLE_FROM_PROGRAM).lexically_normal();
        if (fs::is_directory(beside, ec))
            return beside.string();
    }
    return STARVANE_SAMPLE_DIR;
}
