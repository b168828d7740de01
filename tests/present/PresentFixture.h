// Shared set-up for the presenter tests: a background of '.' in yellow on
// blue, so every cell the presenter leaves alone is visible, and texts in
// heap buffers of their exact size, so reading past a NUL is caught.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/ConsoleModel.h"
#include "platform/headless/Headless.h"
#include "present/Presenter.h"
#include "tests/support/HeadlessState.h"
#include "tests/support/Screen.h"

constexpr uint8_t TEST_BG_CHAR = '.';
constexpr uint8_t TEST_BG_ATTR = 0x1E;

// Result of Present when the presenter waits for a key the script lacks.
constexpr int WAITING_FOR_KEY = -100;

// A NUL-terminated copy of text in a block of exactly its size.
inline std::unique_ptr<char[]> ExactText(const std::string& text)
{
    std::unique_ptr<char[]> copy(new char[text.size() + 1]);
    std::memcpy(copy.get(), text.c_str(), text.size() + 1);
    return copy;
}

// The record the shell uses: window 5..75 by 3..22, black on light grey.
inline PresenterInfo WindowRecord(char* text)
{
    PresenterInfo info{};
    info.pages[0] = text;
    info.document = text;
    info.winLeft = 5;
    info.winTop = 3;
    info.winRight = 75;
    info.winBottom = 22;
    info.bgColor = 7;
    info.fgColor = 0;
    return info;
}

class PresentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetRunState();
        image.assign(7 + SCREEN_BYTES, 0);
        for (size_t i = 7; i < image.size(); i += 2) {
            image[i] = TEST_BG_CHAR;
            image[i + 1] = TEST_BG_ATTR;
        }
        backgroundImage = image.data();
        backgroundLength = image.size();
        ShowBackground();
    }

    void TearDown() override { ResetRunState(); }

    // Shows text (indexed first, as the shell does for documents) with the
    // keys; answers the result, or WAITING_FOR_KEY when the keys ran out.
    int Present(const std::string& text, int mode, const std::vector<int>& keys = {},
                bool index = true)
    {
        buffer = ExactText(text);
        info = WindowRecord(buffer.get());
        if (index)
            IndexPages(info);
        HeadlessPushKeys(keys);
        try {
            return TextPresenter(info, mode);
        } catch (const KeysExhausted&) {
            return WAITING_FOR_KEY;
        }
    }

    // The fatal message a presentation ends with, or "" when it ends normally.
    std::string FatalMessage(const std::string& text, int mode, bool index = true)
    {
        try {
            Present(text, mode, {}, index);
        } catch (const HeadlessExit& e) {
            EXPECT_EQ(e.status, 1);
            return HeadlessStdout();
        }
        return "";
    }

    static uint8_t Attr(int col, int row) { return CellAttr(ConsoleSnapshot(), col, row); }
    static uint8_t Char(int col, int row) { return CellChar(ConsoleSnapshot(), col, row); }

    // True when columns first..last of row show the untouched background.
    static bool Untouched(int row, int first, int last)
    {
        for (int col = first; col <= last; col++) {
            if (Char(col, row) != TEST_BG_CHAR || Attr(col, row) != TEST_BG_ATTR)
                return false;
        }
        return true;
    }

    // True when every cell of columns first..last of row has attr.
    static bool AllAttr(int row, int first, int last, uint8_t attr)
    {
        for (int col = first; col <= last; col++) {
            if (Attr(col, row) != attr)
                return false;
        }
        return true;
    }

    std::vector<uint8_t> image;
    std::unique_ptr<char[]> buffer;
    PresenterInfo info{};
};
