// Loads a file whole into a new far buffer, expanding it when compressed.
#pragma once

#include <cstdint>

// Answers the loaded length (the expanded length of a compressed file), or
// 0 when the file cannot be loaded; *ptr then receives the new buffer.
int32_t BLoad(const char* name, uint8_t** ptr);
