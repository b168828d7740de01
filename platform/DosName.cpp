/*
 * Compares file names without regard to ASCII letter case and finds the current directory's entry
 * for a bare name: the name itself when stat finds it, else the first entry readdir lists that
 * differs only in case.
 */
#include "platform/DosName.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstring>
#include <memory>

bool SameIgnoringCase(const char* a, const char* b)
{
    for (; *a && *b; ++a, ++b) {
        char x = (*a >= 'a' && *a <= 'z') ? static_cast<char>(*a - 32) : *a;
        char y = (*b >= 'a' && *b <= 'z') ? static_cast<char>(*b - 32) : *b;
        if (x != y)
            return false;
    }
    // Both names must end together, so "ab" and "ABC" differ.
    return *a == *b;
}

std::string FindInCurrentDirectory(const char* name)
{
    if (!name || !*name || std::strpbrk(name, "*?/\\") || !std::strcmp(name, ".") ||
        !std::strcmp(name, ".."))
        return {};
    struct stat st;
    if (stat(name, &st) == 0)
        return name;
    std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir("."), closedir);
    if (!dir)
        return {};
    while (const dirent* entry = readdir(dir.get())) {
        if (SameIgnoringCase(entry->d_name, name))
            return entry->d_name;
    }
    return {};
}
