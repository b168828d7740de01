// Arbitrary file bytes through BLoad on both of its paths, and arbitrary
// compressed data straight into LzhExpand from memory.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "load/BLoad.h"
#include "load/BytePtr.h"
#include "load/LzhExpand.h"
#include "platform/FarMemory.h"
#include "platform/headless/Headless.h"

namespace {

// Expanded lengths beyond this are not let through, so a run stays small.
constexpr uint32_t FUZZ_MAX_EXPANDED = 0x10000;
// Nor more than this many bytes per input byte (plus a little): the work
// follows the length an input claims, and a few bytes may claim 64 KB of
// zero bits.  Real streams of the shell's data expand about 2 to 5 times.
constexpr uint32_t FUZZ_EXPANSION = 64;
constexpr uint32_t FUZZ_EXPANSION_BASE = 256;

uint32_t Cap(size_t inputSize)
{
    uint64_t cap = FUZZ_EXPANSION_BASE + FUZZ_EXPANSION * static_cast<uint64_t>(inputSize);
    return cap < FUZZ_MAX_EXPANDED ? static_cast<uint32_t>(cap) : FUZZ_MAX_EXPANDED;
}

void EnterScratchDirectory()
{
    static bool entered = false;
    if (entered)
        return;
    auto dir = std::filesystem::temp_directory_path() / ("fuzz-bload-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
    entered = true;
    // The directory goes when the run ends, so no run leaves one behind.
    static const std::filesystem::path made = dir;
    std::atexit([] {
        std::error_code ec;
        std::filesystem::current_path(made.parent_path(), ec);
        std::filesystem::remove_all(made, ec);
    });
}

void LoadOnce(int64_t budget)
{
    HeadlessReset();
    FarSetBudget(budget);
    uint8_t* buffer = nullptr;
    try {
        int32_t n = BLoad("F.SHL", &buffer);
        if (n > 0 && buffer) {
            // Touch every byte the loader claims to have filled.
            volatile uint8_t sum = 0;
            for (int32_t i = 0; i < n; i++)
                sum = static_cast<uint8_t>(sum + buffer[i]);
        }
    } catch (const HeadlessExit&) {
        // A fatal end of the loader is an answer too.
    }
    FarFree(buffer);
    FarSetBudget(-1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    EnterScratchDirectory();
    // A compressed file whose header claims more than the cap is left out.
    if (size >= 10 && (std::memcmp(data, "CMP1", 4) == 0 || std::memcmp(data, "COMP", 4) == 0)) {
        const uint8_t* length = data + (data[3] == '1' ? 6 : 4);
        uint32_t expanded = length[0] | length[1] << 8 | length[2] << 16 | static_cast<uint32_t>(length[3]) << 24;
        if (expanded > Cap(size))
            return 0;
    }
    {
        std::ofstream out("F.SHL", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    LoadOnce(-1);
    // A budget that leaves no room for a copy sends a compressed file down
    // the path that reads the open file.
    if (size >= 10 && std::memcmp(data, "CMP1", 4) == 0) {
        uint32_t expanded = data[6] | data[7] << 8 | data[8] << 16 | static_cast<uint32_t>(data[9]) << 24;
        if (expanded < FUZZ_MAX_EXPANDED)
            LoadOnce(expanded);
    }

    // Straight into the decoder: two bytes of expanded length, then data.
    if (size >= 2) {
        uint32_t expanded = (data[0] | data[1] << 8) % (Cap(size) + 1);
        std::vector<uint8_t> in(data + 2, data + size);
        std::vector<uint8_t> out(expanded);
        uint32_t n = LzhExpand(PtrMemory(in.data()), PtrMemory(out.data()), expanded,
                               static_cast<uint32_t>(in.size()), IN_MEMORY | OUT_MEMORY);
        if (n != expanded)
            __builtin_trap();
    }
    return 0;
}
