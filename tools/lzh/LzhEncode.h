// The LZH encoder: makes streams that LzhExpand restores.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The smallest stream this encoder can find for data: a cost-driven parse
// over a hash-chain match finder, never larger than LzhEncodeClassic.
std::vector<uint8_t> LzhEncode(const uint8_t* data, size_t size);

// The classic binary-tree encoder: at each position the longest match its
// tree finds (ties to the one found first, or with nearestOnTie to the
// nearest), else a literal.  Kept as the yardstick LzhEncode must meet.
std::vector<uint8_t> LzhEncodeClassic(const uint8_t* data, size_t size, bool nearestOnTie);
