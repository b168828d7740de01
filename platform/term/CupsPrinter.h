// The printer as the default destination of the system's print spooler:
// the printer functions of platform/Backend.h when no print file is named,
// and the clean-up of jobs given up on.
#pragma once

#include <cstddef>
#include <cstdint>

uint8_t CupsStatus();
bool CupsOpen(const char* title);
void CupsWrite(const char* data, size_t n);
// False when no job is open, without loading the spooler's library.
bool CupsClose();
bool CupsAlreadyPrinted(const char* title);
// Cancels what jobs given up on may have left queued.  Waits a couple of
// seconds at most, and only when there is such a job.  Called before the
// program ends or hands off.
void CupsLetGo();
