// Compares renders of a page.
//   render_check same A.png B.png
//       the two images have the same size and the same pixels (a PNG
//       render against a committed one, or a browser's screenshot of the
//       HTML render against the PNG render).
// Exit status 0 when the images agree, 1 when not, 2 on a usage error.
#include <cstdio>
#include <string>

#include "tools/shellpack/Formats.h"

namespace {

bool Load(const char* path, RgbImage& image)
{
    std::string error;
    if (!ReadPng(path, image, error)) {
        std::fprintf(stderr, "render_check: %s\n", error.c_str());
        return false;
    }
    return true;
}

int Same(const char* a, const char* b)
{
    RgbImage x, y;
    if (!Load(a, x) || !Load(b, y))
        return 1;
    if (x.width != y.width || x.height != y.height) {
        std::fprintf(stderr, "render_check: %s is %dx%d, %s is %dx%d\n", a, x.width, x.height, b, y.width, y.height);
        return 1;
    }
    for (int py = 0; py < x.height; py++) {
        for (int px = 0; px < x.width; px++) {
            if (x.At(px, py) != y.At(px, py)) {
                std::fprintf(stderr, "render_check: %s and %s differ at pixel %d,%d (cell %d,%d): %06x against %06x\n", a,
                             b, px, py, px / 8 + 1, py / 16 + 1, x.At(px, py), y.At(px, py));
                return 1;
            }
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "same" && argc == 4)
        return Same(argv[2], argv[3]);
    std::fprintf(stderr, "usage: render_check same A.png B.png\n");
    return 2;
}
