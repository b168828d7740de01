// The LZH encoder: makes streams that LzhExpand restores.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// A small stream for data: a cost-driven parse over the matches of the
// classic finder's tree and short hash chains, 64 KB at a time, never
// larger than LzhEncodeClassic's.  Memory: about three times the input.
std::vector<uint8_t> LzhEncode(const uint8_t* data, size_t size);

// The classic binary-tree encoder: at each position the longest match its
// tree finds (ties to the one found first, or with nearestOnTie to the
// nearest), else a literal.  Kept as the yardstick LzhEncode must meet.
std::vector<uint8_t> LzhEncodeClassic(const uint8_t* data, size_t size, bool nearestOnTie);
