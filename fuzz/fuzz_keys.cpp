// Arbitrary terminal input through the key decoder: every key it gives is
// a PC key code or a wheel notch, nothing stays held once the escape delay
// has passed, and cutting the input into reads changes no key.  The first
// byte chooses the length of the reads.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/KeyDecoder.h"

namespace {

bool ValidKey(int key)
{
    return (key >= 0 && key <= 0xFF) || (key > PC_KEY_EXTENDED && key <= (PC_KEY_EXTENDED | 0xFF))
           || key == PC_KEY_WHEEL_UP || key == PC_KEY_WHEEL_DOWN;
}

std::vector<int> Decode(const uint8_t* data, size_t size, size_t step)
{
    KeyDecoder decoder;
    std::vector<int> keys;
    auto drain = [&] {
        for (int key = decoder.Next(); key != PC_KEY_NONE; key = decoder.Next()) {
            if (!ValidKey(key))
                std::abort();
            keys.push_back(key);
        }
    };
    for (size_t at = 0; at < size; at += step) {
        size_t n = size - at < step ? size - at : step;
        decoder.Feed(reinterpret_cast<const char*>(data + at), n);
        drain();
    }
    decoder.Expire();
    drain();
    if (decoder.Holding())
        std::abort();
    return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Fed whole, more keys than the decoder keeps waiting would be dropped.
    if (size < 1 || size > KeyDecoder::QUEUE_SIZE)
        return 0;
    size_t step = 1 + data[0] % 8;
    if (Decode(data + 1, size - 1, step) != Decode(data + 1, size - 1, size))
        std::abort();
    return 0;
}
