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
        uint32_t expanded = (data[0] | data[1] << 8) % (FUZZ_MAX_EXPANDED + 1);
        std::vector<uint8_t> in(data + 2, data + size);
        std::vector<uint8_t> out(expanded);
        uint32_t n = LzhExpand(PtrMemory(in.data()), PtrMemory(out.data()), expanded,
                               static_cast<uint32_t>(in.size()), IN_MEMORY | OUT_MEMORY);
        if (n != expanded)
            __builtin_trap();
    }
    return 0;
}
