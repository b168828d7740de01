// Placeholder until the terminal back end lands; replaced by the real file.
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include "platform/Backend.h"
void BackendStartDisplay() {}
int BackendReadKey(bool) { return 27; }
void BackendBeep() {}
void BackendRestore() {}
void StdoutWrite(const char* data, size_t n) { fflush(stdout); (void)!write(1, data, n); }
void ProgramExit(int status) { fflush(stdout); std::exit(status); }
