#include "platform/Exec.h"

#include <sys/stat.h>
#include <unistd.h>

#include "platform/DosName.h"

std::string LocateProgram(const char* name)
{
    std::string found = FindInCurrentDirectory(name);
    if (found.empty())
        return {};
    struct stat st;
    if (stat(found.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || access(found.c_str(), X_OK) != 0)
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
