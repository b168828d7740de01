// The background screen image put back on the whole screen.
#include <algorithm>

#include "platform/Console.h"
#include "present/Presenter.h"

namespace {

constexpr size_t IMAGE_HEADER = 7;

}  // namespace

const uint8_t* backgroundImage;
size_t backgroundLength;

void ShowBackground()
{
    if (backgroundImage == nullptr || backgroundLength <= IMAGE_HEADER)
        return;
    // DEVIATION: a short image copies only the cells it holds; the rest of
    // the screen keeps what it shows.
    size_t count = std::min(backgroundLength - IMAGE_HEADER, SCREEN_BYTES);
    CopyToVideo(backgroundImage + IMAGE_HEADER, count);
}

void ResetPresenterState()
{
    tpRecursing = 0;
    layoutObserver = nullptr;
    backgroundImage = nullptr;
    backgroundLength = 0;
}
