// Writing a whole buffer to a file descriptor.
#pragma once

#include <cstddef>

// Writes all n bytes to fd, going on after an interrupted or partial write;
// gives up at any other failure and then answers false, errno telling why.
// Only write(2) is called, so a signal handler may use it.
bool WriteAll(int fd, const char* data, size_t n);
