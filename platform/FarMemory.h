// The far heap: blocks of memory that live for the run.
#pragma once

#include <cstdint>

// A block of size bytes, or null when the heap cannot supply it; a request
// for zero bytes fails, as it did on the far heap.
uint8_t* FarAlloc(uint32_t size);
void FarFree(uint8_t* block);
// What the far heap can still supply.
uint32_t FarCoreLeft();
// Tests: make the heap hold only budget bytes in all (blocks taken while a
// budget is in force count against it, blocks kept from before do not); a
// negative budget removes the limit.
void FarSetBudget(int64_t budget);
