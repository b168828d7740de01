// Scoped settings of the headless run state that are undone however the
// scope is left (a failed ASSERT returns early; a fatal error unwinds).
// ResetRunState (shell/RunState.h) resets the whole state.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/FarMemory.h"
#include "present/Presenter.h"
#include "shell/RunState.h"

// The far heap holds only budget bytes while the object lives.
class ScopedFarBudget {
public:
    explicit ScopedFarBudget(int64_t budget) { FarSetBudget(budget); }
    ~ScopedFarBudget() { FarSetBudget(-1); }
    ScopedFarBudget(const ScopedFarBudget&) = delete;
    ScopedFarBudget& operator=(const ScopedFarBudget&) = delete;
};

// The background image ShowBackground draws while the object lives.
class ScopedBackground {
public:
    ScopedBackground(const uint8_t* image, size_t length)
    {
        backgroundImage = image;
        backgroundLength = length;
    }
    ~ScopedBackground()
    {
        backgroundImage = nullptr;
        backgroundLength = 0;
    }
    ScopedBackground(const ScopedBackground&) = delete;
    ScopedBackground& operator=(const ScopedBackground&) = delete;
};

// A status-line call under way (tpRecursing set) while the object lives.
class ScopedRecursing {
public:
    ScopedRecursing() { tpRecursing = 1; }
    ~ScopedRecursing() { tpRecursing = 0; }
    ScopedRecursing(const ScopedRecursing&) = delete;
    ScopedRecursing& operator=(const ScopedRecursing&) = delete;
};
