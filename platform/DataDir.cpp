/*
 * Makes a directory current and finds the installed sample set. InstalledSampleDirectory reads
 * this program's own path from /proc/self/exe, appends the build's relative sample path to the
 * program's directory, and resolves "." and ".." with Normalized. It answers that directory when
 * it exists, and the build's fixed directory when it does not or the program's path cannot be
 * read.
 */
#include "platform/DataDir.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

// Set by the build from the install layout.
#ifndef STARVANE_SAMPLE_DIR
#define STARVANE_SAMPLE_DIR "/usr/local/share/games/starvane-shell/tolvern"
#endif
#ifndef STARVANE_SAMPLE_FROM_PROGRAM
#define STARVANE_SAMPLE_FROM_PROGRAM "../share/games/starvane-shell/tolvern"
#endif

int EnterDirectory(const char* dir)
{
    // A null or empty name answers ENOENT, the same number a missing directory gives.
    if (!dir || !*dir)
        return ENOENT;
    if (chdir(dir) != 0)
        return errno;
    return 0;
}

namespace {

// An absolute path with its ".", ".." and repeated separators resolved by
// name alone, as the path reads: nothing on disk is consulted.
std::string Normalized(const std::string& path)
{
    std::vector<std::string> parts;
    size_t start = 0;
    // The "<=" also visits the empty part after a trailing slash; empty parts are skipped, so
    // "/a/b/../c/" gives "/a/c".
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        std::string part = path.substr(start, end - start);
        // A ".." with nothing before it is dropped, so "/.." gives "/".
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::string out;
    for (const std::string& part : parts)
        out += "/" + part;
    return out.empty() ? "/" : out;
}

}  // namespace

std::string InstalledSampleDirectory()
{
    char program[PATH_MAX];
    // readlink adds no terminating null, so the string is built from exactly n bytes.
    ssize_t n = readlink("/proc/self/exe", program, sizeof program - 1);
    if (n > 0) {
        std::string path(program, static_cast<size_t>(n));
        size_t slash = path.rfind('/');
        if (path[0] == '/' && slash != std::string::npos) {
            // For example "/opt/sv/bin/starvane-shell" gives
            // "/opt/sv/bin/../share/games/starvane-shell/tolvern", normalized to
            // "/opt/sv/share/games/starvane-shell/tolvern".
            std::string beside = Normalized(path.substr(0, slash + 1) + STARVANE_SAMPLE_FROM_PROGRAM);
            struct stat st;
            if (stat(beside.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
                return beside;
        }
    }
    return STARVANE_SAMPLE_DIR;
}
