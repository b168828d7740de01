// The yardstick for the project's LZH codec: an encoder and a decoder
// written the classic way, from the method's rules alone.  A 16-bit bit
// buffer refilled a byte at a time and read a bit at a time, an adaptive
// tree updated with linear scans, a binary search tree of the ring for the
// matches.  It shares no code with load/ or tools/.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace classic {

// The stream for data: at each position the longest match the tree finds
// (the first found among equals), else a literal.
std::vector<uint8_t> Encode(const uint8_t* data, size_t size);
// Expands size bytes from a stream of inSize bytes held in memory.
void Expand(const uint8_t* in, size_t inSize, uint8_t* out, size_t size);

// The same through stdio, a byte per getc/putc, as a classic program does.
void EncodeFile(std::FILE* in, std::FILE* out);
void ExpandFile(std::FILE* in, std::FILE* out, size_t size);

}  // namespace classic
