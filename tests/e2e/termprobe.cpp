// Drives the terminal back end for the end-to-end tests: brings the
// display up, draws a few colours and glyphs, then shows the code of every
// key as the console gives it ("KEY1 [0 81]" for Page Down) until ESC.
// With "--quit-after MS" it also ends by itself after that many
// milliseconds without a key, through the normal exit.
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/Backend.h"
#include "platform/Console.h"

// Waits for a key for at most ms milliseconds (for ever when negative).
bool WaitForKey(long ms)
{
    for (long waited = 0; ms < 0 || waited < ms; waited += 10) {
        if (KeyWaiting())
            return true;
        struct timespec pause = {0, 10 * 1000000L};
        nanosleep(&pause, nullptr);
    }
    return false;
}

int main(int argc, char** argv)
{
    long quitAfter = -1;
    if (argc == 3 && std::strcmp(argv[1], "--quit-after") == 0)
        quitAfter = std::atol(argv[2]);
    SetColorTextMode();
    // The whole screen as the background image is put up, with the status
    // row in black on light grey ending in a red block in the bottom right
    // cell, which a terminal can only fill with care.
    static uint8_t image[SCREEN_BYTES];
    for (size_t i = 0; i < SCREEN_BYTES; i += 2) {
        image[i] = ' ';
        image[i + 1] = i >= SCREEN_BYTES - 2 * SCREEN_COLS ? 0x70 : 0x07;
    }
    const char bottom[] = "BOTTOM LINE";
    for (size_t i = 0; i < sizeof bottom - 1; i++)
        image[SCREEN_BYTES - 2 * SCREEN_COLS + 2 * i] = static_cast<uint8_t>(bottom[i]);
    image[SCREEN_BYTES - 2] = 0xDB;
    image[SCREEN_BYTES - 1] = 0x74;
    CopyToVideo(image, SCREEN_BYTES);

    SetAttribute(0x1E);  // yellow on blue
    MoveCursor(1, 1);
    ConsolePrint("TERMPROBE yellow on blue");
    SetAttribute(0x06);  // brown on black
    MoveCursor(1, 2);
    ConsolePrint("brown");
    SetAttribute(0x70);  // black on light grey
    MoveCursor(10, 2);
    ConsolePrint("document");
    SetAttribute(0x8F);  // blinking bright white
    MoveCursor(20, 2);
    ConsolePrint("blink");
    SetAttribute(0x07);
    MoveCursor(1, 3);
    ConsolePrint("\xC9\xCD\xCD\xBB \xB0\xB1\xB2\xDB \x01\x03\x18 \x82t\x82 \x9C");
    char line[64];
    std::snprintf(line, sizeof line, "READY pid=%d", static_cast<int>(getpid()));
    MoveCursor(1, 5);
    ConsolePrint(line);
    SetCursorShape(CURSOR_NONE);

    // Each key on its own numbered line, so a test can tell two presses
    // of the same key apart.
    for (int count = 1;; count++) {
        if (quitAfter >= 0 && !WaitForKey(quitAfter))
            break;
        int key = GetKey();
        if (key == 27)
            break;
        if (key == 0)
            std::snprintf(line, sizeof line, "KEY%d [0 %d]", count, GetKey());
        else
            std::snprintf(line, sizeof line, "KEY%d [%d]", count, key);
        MoveCursor(1, 6 + (count - 1) % 18);
        ConsolePrint(line);
        ConsolePrint("        ");
        // "c" shows the cursor at column 33, row 24.
        if (key == 'c') {
            SetCursorShape(CURSOR_NORMAL);
            MoveCursor(33, 24);
        }
    }
    ProgramExit(0);
}
