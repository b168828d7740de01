#include "platform/Exec.h"

#include <unistd.h>

#include <cstdlib>

#include "platform/DosName.h"

namespace {

std::string handOffFailure;

}  // namespace

std::string LocateProgram(const char* name)
{
    std::string found = FindInCurrentDirectory(name);
    if (found.empty())
        return {};
    char* cwd = getcwd(nullptr, 0);
    if (!cwd)
        return {};
    std::string path = cwd;
    free(cwd);
    if (path.empty() || path.back() != '/')
        path += '/';
    return path + found;
}

std::string HandOffFailure()
{
    return handOffFailure;
}

void SetHandOffFailure(const std::string& why)
{
    handOffFailure = why;
}
