// The printer as the default destination of the system's print spooler:
// the printer functions of platform/Backend.h when no print file is named.
#pragma once

#include <cstddef>
#include <cstdint>

uint8_t CupsStatus();
bool CupsOpen(const char* title);
void CupsWrite(const char* data, size_t n);
// False when no job is open, without loading the spooler's library.
bool CupsClose();
bool CupsAlreadyPrinted(const char* title);
void CupsLetGo();
