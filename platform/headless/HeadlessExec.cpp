#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>

#include "platform/Backend.h"
#include "platform/Exec.h"
#include "platform/headless/Headless.h"

namespace {

// The error execve would give for the file at path, or 0 when it would
// start it.  The system is taken to run no DOS program itself.
int WouldExecute(const std::string& path)
{
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        return errno;
    if (!S_ISREG(st.st_mode) || access(path.c_str(), X_OK) != 0)
        return EACCES;
    char magic[2] = {};
    std::ifstream(path, std::ios::binary).read(magic, 2);
    std::string start(magic, 2);
    return start == "MZ" || start == "ZM" ? ENOEXEC : 0;
}

}  // namespace

int ReplaceProgram(const char* name, const std::vector<std::string>& args, std::string& why)
{
    std::string path = LocateProgram(name);
    if (path.empty())
        return -1;
    HeadlessHandOff handOff{path, {path}};
    handOff.argv.insert(handOff.argv.end(), args.begin(), args.end());
    int error = WouldExecute(path);
    if (error != 0) {
        handOff.argv = DosHandOff(name, path, error, args, why);
        if (handOff.argv.empty())
            return -1;
        handOff.path = handOff.argv[0];
    }
    BackendRestore();
    throw handOff;
}
