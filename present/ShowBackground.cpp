// The background screen image put back on the whole screen.
#include <algorithm>

#include "platform/Console.h"
#include "present/Presenter.h"

namespace {

constexpr size_t IMAGE_HEADER = 7;

}  // namespace

const uint8_t* backgroundImage;
size_t backgroundLength;

size_t BackgroundCellBytes(size_t length)
{
    if (length <= IMAGE_HEADER)
        return 0;
    // DEVIATION: a short image copies only the cells it holds; the rest of
    // the screen keeps what it shows.
    return std::min(length - IMAGE_HEADER, SCREEN_BYTES);
}

void ShowBackground()
{
    size_t count = BackgroundCellBytes(backgroundLength);
    if (backgroundImage == nullptr || count == 0)
        return;
    CopyToVideo(backgroundImage + IMAGE_HEADER, count);
}

void ResetPresenterState()
{
    tpRecursing = 0;
    layoutObserver = nullptr;
    layoutFault = LayoutFault::NONE;
    backgroundImage = nullptr;
    backgroundLength = 0;
}
