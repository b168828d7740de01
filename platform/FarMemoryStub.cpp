// Placeholder until the far heap lands; replaced by the real file.
#include "platform/FarMemory.h"
#include <cstdlib>
uint8_t* FarAlloc(uint32_t size) { return size ? static_cast<uint8_t*>(std::malloc(size)) : nullptr; }
void FarFree(uint8_t* block) { std::free(block); }
uint32_t FarCoreLeft() { return 0x7FFFFFFF; }
void FarSetBudget(int64_t) {}
