#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/Exec.h"
#include "platform/headless/Headless.h"

int ReplaceProgram(const char* name, const std::vector<std::string>& args, std::string& why)
{
    std::string path = LocateProgram(name);
    if (path.empty())
        return -1;
    // What execve would refuse: anything but a regular file it may run.
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || access(path.c_str(), X_OK) != 0) {
        why = "cannot start " + path + ": " + std::strerror(EACCES);
        return -1;
    }
    HeadlessHandOff handOff{path, {path}};
    handOff.argv.insert(handOff.argv.end(), args.begin(), args.end());
    BackendRestore();
    throw handOff;
}
