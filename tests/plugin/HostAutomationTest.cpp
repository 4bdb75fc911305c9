// Host automation arrives on the host's own thread (often the audio thread). One thread sets
// parameters as fast as it can while the engine ticks, writes them to the amplifier, and applies
// the knobs turned on the amplifier meanwhile. Run under the thread sanitizer, this shows that the
// only state the two threads share is the engine's atomic flags; afterwards the amplifier holds
// the last automated values and the parameters the amplifier's own turns.

#include "HarnessFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

using namespace synctest;
namespace s = ambyc;

namespace
{
constexpr uint32_t ampUnit = 0x10C, mixUnit = 0x13C;

struct Automated
{
    int slot;
    uint32_t unit, param;
    float last;   // the value the automation ends with
};

using HostAutomation = HarnessFixture;
} // namespace

TEST_F (HostAutomation, ParametersSetOnTheHostsThreadWhileTheEngineWorks)
{
    auto& t = connected();
    auto& sync = t.sync();

    const Automated automated[] {
        { s::gain, ampUnit, 0x58, 0.11f },
        { s::master, ampUnit, 0x4C, 0.22f },
        { s::bass, ampUnit, 0x54, 0.33f },
        { s::treble, ampUnit, 0x57, 0.44f },
        { s::gateThreshold, mixUnit, 0x69, -42.5f },
        { s::compOn, mixUnit, 0x130, 1.0f },
    };

    std::atomic<bool> stop { false };
    std::atomic<int> rounds { 0 };
    std::thread host ([&]
    {
        t.watch.hostThread = std::this_thread::get_id();
        juce::Random random (7);
        while (! stop)
        {
            for (auto const& a : automated)
                t.param (a.slot).setValueNotifyingHost (random.nextFloat());
            ++rounds;
        }
        for (auto const& a : automated)
            t.setPlain (a.slot, a.last);
    });

    // Meanwhile the engine ticks and the amplifier answers its writes; the amplifier's own knobs
    // move other settings, which the engine applies to their parameters on this thread.
    const auto writesBefore = settingWrites (*t.amp).size();
    float reverbMix = 0.0f;
    const bool busy = testwait::pumpUntil ([&]
    {
        reverbMix = reverbMix > 0.8f ? 0.1f : reverbMix + 0.05f;
        t.amp->turnKnob (mixUnit, 0x12A, reverbMix);
        return rounds > 200 && settingWrites (*t.amp).size() > writesBefore + 100;
    });
    stop = true;
    host.join();
    ASSERT_TRUE (busy) << rounds.load() << " rounds";

    ASSERT_TRUE (testwait::pumpUntil ([&] { return std::abs (t.plain (s::reverbMix) - reverbMix) < 1.0e-6f; }));
    ASSERT_TRUE (t.settle());

    const auto amp = t.amp->state();
    for (auto const& a : automated)
    {
        EXPECT_NEAR (*amp.value (a.unit, a.param), a.last, 1.0e-3) << s::slots[(size_t) a.slot].id;
        EXPECT_NEAR (t.plain (a.slot), a.last, 1.0e-6) << s::slots[(size_t) a.slot].id;
    }
    EXPECT_NEAR (*amp.value (mixUnit, 0x12A), reverbMix, 1.0e-6);
    EXPECT_FALSE (sync.busy.load());
}
