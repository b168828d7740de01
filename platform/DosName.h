// File names as DOS saw them: letter case does not matter.
#pragma once

#include <string>

// Two names are the same when they differ at most in ASCII letter case.
bool SameIgnoringCase(const char* a, const char* b);

// The name of the entry of the current directory that name refers to: name
// itself when it exists, else an entry that differs from it only in ASCII
// letter case.  Empty when there is none, or when name holds wildcards, a
// directory part or no file name at all.
std::string FindInCurrentDirectory(const char* name);
