// shellpack's pack, unpack and info commands.
#pragma once

#include <stdexcept>
#include <string>

// A command's failure: the message shellpack prints after "shellpack: ".
struct PackFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Compresses IN into a CMP1 file of type 2.  An input the shell cannot load
// (64 KB or more) is refused unless anySize.
void PackCommand(const char* in, const char* out, bool anySize);
// Expands a plain, COMP or CMP1 file, as the loader reads it.
void UnpackCommand(const char* in, const char* out);
// Prints the file's kind and lengths.
void InfoCommand(const char* name);
