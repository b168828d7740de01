// Fuzzes the page index and the presenter on the headless console.
//
// Input: one control byte (bits 0-2: mode 0-7, 6 and 7 being unknown modes;
// bit 3: present without indexing), one byte giving the length of the key
// script, the key script, then the text.  In the script 0xE0 makes the next
// byte an extended key's scan code and 0xFF an empty keyboard poll.  The
// text is copied into a block of exactly its size plus the NUL, so a read
// past the end is caught.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/Console.h"
#include "platform/headless/Headless.h"
#include "present/Presenter.h"
#include "tests/support/HeadlessState.h"

namespace {

std::vector<uint8_t> MakeImage()
{
    std::vector<uint8_t> image(7 + SCREEN_BYTES, 0);
    for (size_t i = 7; i < image.size(); i += 2) {
        image[i] = '.';
        image[i + 1] = 0x1E;
    }
    return image;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::vector<uint8_t> image = MakeImage();
    if (size < 2)
        return 0;
    const int mode = data[0] & 7;
    const bool index = (data[0] & 8) == 0;
    size_t scriptLength = data[1];
    data += 2;
    size -= 2;
    if (scriptLength > size)
        scriptLength = size;

    ResetRunState();
    std::vector<int> keys;
    for (size_t i = 0; i < scriptLength; i++) {
        if (data[i] == 0xE0 && i + 1 < scriptLength)
            keys.push_back(ExtendedKey(data[++i]));
        else if (data[i] == 0xFF)
            keys.push_back(HEADLESS_IDLE);
        else
            keys.push_back(data[i]);
    }
    HeadlessPushKeys(keys);
    data += scriptLength;
    size -= scriptLength;

    std::unique_ptr<char[]> text(new char[size + 1]);
    if (size > 0)
        std::memcpy(text.get(), data, size);
    text[size] = '\0';

    backgroundImage = image.data();
    backgroundLength = image.size();

    PresenterInfo info{};
    info.pages[0] = text.get();
    info.document = text.get();
    info.winLeft = 5;
    info.winTop = 3;
    info.winRight = 75;
    info.winBottom = 22;
    info.bgColor = 7;
    info.fgColor = 0;
    try {
        if (index)
            IndexPages(info);
        ShowBackground();
        TextPresenter(info, mode);
    } catch (const HeadlessExit&) {
        // A fatal message is a result.
    } catch (const KeysExhausted&) {
        // The presenter waits for a key the script does not hold.
    }
    if (tpRecursing != 0)
        __builtin_trap();
    return 0;
}
