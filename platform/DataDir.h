// Where the data set is: the directory the shell works in, and the installed
// sample set that a user can be pointed to.
#pragma once

#include <string>

// Makes dir the current directory.  Answers 0, or the error number when it
// does not exist or cannot be entered.
int EnterDirectory(const char* dir);

// The directory of the installed sample set: the copy installed beside this
// program (so a tree installed under any prefix, or unpacked anywhere,
// names its own), else the one the build was configured to install.
std::string InstalledSampleDirectory();
