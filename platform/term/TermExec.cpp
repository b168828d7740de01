#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/Backend.h"
#include "platform/Exec.h"

extern char** environ;

int ReplaceProgram(const char* name, const std::vector<std::string>& args, std::string& why)
{
    std::string path = LocateProgram(name);
    if (path.empty())
        return -1;
    std::vector<char*> argv;
    argv.push_back(path.data());
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    BackendRestore();
    std::fflush(nullptr);
    execve(path.c_str(), argv.data(), environ);
    // DEVIATION: a file that is there but cannot be run is no longer
    // reported only as not found: the reason follows on standard error.
    why = "cannot start " + path + ": " + std::strerror(errno);
    return -1;
}
