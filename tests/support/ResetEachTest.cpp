// Every test starts and ends with the headless state reset, so nothing one
// test leaves behind (a failed assertion skips its clean-up) reaches the next.
#include <gtest/gtest.h>

#include "tests/support/HeadlessState.h"

namespace {

class ResetEachTest : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { ResetRunState(); }
    void OnTestEnd(const ::testing::TestInfo&) override { ResetRunState(); }
};

const bool registered = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new ResetEachTest);
    return true;
}();

}  // namespace
