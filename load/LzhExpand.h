// Expands an LZH stream (LZSS over a 4096-byte ring, adaptive Huffman for
// literals and lengths, a fixed code for distances).
#pragma once

#include <cstdint>

#include "load/BytePtr.h"

// Produces expandedLength bytes through WritePtr from at most
// compressedLength bytes fetched with FetchPtr; answers the bytes written.
// The cells are the caller's copies: the decoder advances its own.
uint32_t LzhExpand(PtrCell source, PtrCell sink, uint32_t expandedLength, uint32_t compressedLength,
                   uint16_t ptrType);
