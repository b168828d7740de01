// Fuzzes the page index and the document printer on the recording printer.
//
// Input: two bytes giving the window's left and right columns (each as a
// signed byte, so narrow and reversed windows occur), one byte giving the
// length of the key script, the key script (0xFF an empty keyboard poll),
// then the text.  The text is copied into a block of exactly its size plus
// the NUL, so a read past the end is caught.  A printout that never ends
// shows as a timeout.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/headless/Headless.h"
#include "platform/headless/HeadlessPrinter.h"
#include "print/PrintDocument.h"
#include "tests/support/HeadlessState.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    const int left = static_cast<int8_t>(data[0]);
    const int right = static_cast<int8_t>(data[1]);
    size_t scriptLength = data[2];
    data += 3;
    size -= 3;
    if (scriptLength > size)
        scriptLength = size;

    ResetRunState();
    std::vector<int> keys;
    for (size_t i = 0; i < scriptLength; i++)
        keys.push_back(data[i] == 0xFF ? HEADLESS_IDLE : data[i]);
    HeadlessPushKeys(keys);
    data += scriptLength;
    size -= scriptLength;

    std::unique_ptr<char[]> text(new char[size + 1]);
    if (size > 0)
        std::memcpy(text.get(), data, size);
    text[size] = '\0';

    PresenterInfo info{};
    info.pages[0] = text.get();
    info.document = text.get();
    info.winLeft = static_cast<int16_t>(left);
    info.winTop = 3;
    info.winRight = static_cast<int16_t>(right);
    info.winBottom = 22;
    int result = -1;
    try {
        IndexPages(info);
        result = PrintDocument(info);
    } catch (const HeadlessExit&) {
        // A fatal message is a result.
        return 0;
    }
    // ESC is the only way to stop early.
    if (result == 1 && HeadlessKeysLeft() == keys.size())
        __builtin_trap();
    return 0;
}
