#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/Backend.h"
#include "platform/Exec.h"
#include "platform/term/CupsPrinter.h"

extern char** environ;

namespace {

// Starts the program at path with argv in place of this one; answers the
// error number when it could not.
int Execute(const std::string& path, const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execve(path.c_str(), argv.data(), environ);
    return errno;
}

}  // namespace

int ReplaceProgram(const char* name, const std::vector<std::string>& args, std::string& why)
{
    std::string path = LocateProgram(name);
    if (path.empty())
        return -1;
    std::vector<std::string> argv = {path};
    argv.insert(argv.end(), args.begin(), args.end());
    CupsLetGo();
    BackendRestore();
    std::fflush(nullptr);
    // A file the system can run (a script, a native program, or a DOS
    // program it runs itself) starts directly; only what it refuses may go
    // to a DOS emulator.
    int error = Execute(path, argv);
    // DEVIATION: a file that is there but cannot be run is no longer
    // reported only as not found: the reason follows on standard error.
    std::vector<std::string> emulator = DosHandOff(name, path, error, args, why);
    if (emulator.empty())
        return -1;
    error = Execute(emulator[0], emulator);
    why = "cannot start " + emulator[0] + ": " + std::strerror(error);
    return -1;
}
