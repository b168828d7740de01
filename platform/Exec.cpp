#include "platform/Exec.h"

#include <unistd.h>

#include <cstdlib>

#include "platform/DosName.h"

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
