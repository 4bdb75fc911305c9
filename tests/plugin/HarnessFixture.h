#pragma once
// The fixture of the engine tests: one harness (processor, simulated amp, shortened link) and the
// rule, checked after every test, that parameters move only on the message thread.

#include "SyncHarness.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace synctest
{
struct HarnessFixture : ::testing::Test
{
    void TearDown() override
    {
        if (h != nullptr)
        {
            EXPECT_EQ (h->watch.offMessageThread.load(), 0) << "a parameter was set off the message thread";
        }
    }

    SyncHarness& make (std::function<void (thr::SimulatedThr30&)> const& setUp = {}, int answerTimeoutMs = 1000)
    {
        h = std::make_unique<SyncHarness> (setUp, answerTimeoutMs);
        return *h;
    }

    SyncHarness& connected (std::function<void (thr::SimulatedThr30&)> const& setUp = {}, int answerTimeoutMs = 1000)
    {
        auto& harness = make (setUp, answerTimeoutMs);
        EXPECT_TRUE (harness.connect());
        return harness;
    }

    std::unique_ptr<SyncHarness> h;
};

} // namespace synctest
