// The far heap on a flat address space.  Each block carries a small header
// with its size so that a test budget can count what is taken, and live
// blocks stay on a list so that they remain reachable for the whole run.
// Only blocks taken while a budget is in force count against one, so that
// what earlier tests keep for their run does not shrink a later budget.
#include "platform/FarMemory.h"

#include <unistd.h>

#include <cstdlib>

namespace {

struct FarBlock {
    FarBlock* prev;
    FarBlock* next;
    uint64_t size;
    uint64_t counted;  // taken under a budget; also keeps the user area 16-byte aligned
};

FarBlock* liveBlocks;
uint64_t bytesTaken;
int64_t budget = -1;

constexpr uint64_t FAR_LIMIT = 0xFFFFFFFFu;

// What the operating system can still hand out, capped at 32 bits.
uint64_t SystemAvailable()
{
    long pages = sysconf(_SC_AVPHYS_PAGES);
    long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0)
        return FAR_LIMIT;
    uint64_t bytes = static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize);
    return bytes > FAR_LIMIT ? FAR_LIMIT : bytes;
}

// What a budget in force still allows.
uint64_t BudgetLeft()
{
    uint64_t limit = static_cast<uint64_t>(budget);
    return limit > bytesTaken ? limit - bytesTaken : 0;
}

}  // namespace

uint8_t* FarAlloc(uint32_t size)
{
    if (size == 0)
        return nullptr;
    if (budget >= 0 && size > BudgetLeft())
        return nullptr;
    FarBlock* block = static_cast<FarBlock*>(std::malloc(sizeof(FarBlock) + size));
    if (!block)
        return nullptr;
    block->size = size;
    block->counted = budget >= 0;
    block->prev = nullptr;
    block->next = liveBlocks;
    if (liveBlocks)
        liveBlocks->prev = block;
    liveBlocks = block;
    if (block->counted)
        bytesTaken += size;
    return reinterpret_cast<uint8_t*>(block + 1);
}

void FarFree(uint8_t* data)
{
    if (!data)
        return;
    FarBlock* block = reinterpret_cast<FarBlock*>(data) - 1;
    if (block->prev)
        block->prev->next = block->next;
    else
        liveBlocks = block->next;
    if (block->next)
        block->next->prev = block->prev;
    if (block->counted)
        bytesTaken -= block->size;
    std::free(block);
}

uint32_t FarCoreLeft()
{
    if (budget >= 0) {
        uint64_t left = BudgetLeft();
        return static_cast<uint32_t>(left > FAR_LIMIT ? FAR_LIMIT : left);
    }
    return static_cast<uint32_t>(SystemAvailable());
}

void FarSetBudget(int64_t newBudget)
{
    budget = newBudget < 0 ? -1 : newBudget;
}
