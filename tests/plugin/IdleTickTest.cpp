// The engine's tick sleeps while nothing waits for it (an open editor then costs the host almost
// nothing) and wakes for whatever comes: an edit from the host's audio thread, a knob turned on the
// amplifier, a read the editor asks for. And the watch that wakes it, on its own.

#include "HarnessFixture.h"

#include "sync/IdleWatch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace synctest;
namespace s = ambyc;
using Req = thr::Thr30State::Request;

namespace
{
constexpr uint32_t ampUnit = 0x10C, gainParam = 0x58;

using IdleTick = HarnessFixture;

/** Pumps until the tick has gone to sleep. */
bool asleep (SyncHarness& t)
{
    return testwait::pumpUntil ([&] { return ! t.sync().isTimerRunning(); }, 10000);
}
} // namespace

TEST_F (IdleTick, SleepsWhenIdleAndWakesForEveryKindOfWork)
{
    auto& t = connected();
    ASSERT_TRUE (asleep (t));

    // An edit from the host's audio thread, while the tick sleeps.
    std::thread host ([&]
    {
        t.watch.hostThread = std::this_thread::get_id();
        t.setPlain (s::gain, 0.61f);
    });
    host.join();
    ASSERT_TRUE (testwait::pumpUntil ([&] { return std::abs (*t.amp->state().value (ampUnit, gainParam) - 0.61) < 1e-6; }));
    EXPECT_TRUE (t.sync().isTimerRunning());

    // A knob turned on the amplifier.
    ASSERT_TRUE (asleep (t));
    ASSERT_TRUE (t.amp->turnKnob (ampUnit, gainParam, 0.2f));
    EXPECT_TRUE (testwait::pumpUntil ([&] { return std::abs (t.plain (s::gain) - 0.2f) < 1e-6f; }));

    // A read the editor asks for.
    ASSERT_TRUE (asleep (t));
    t.amp->clearLogs();
    t.sync().readNamesRequested = true;
    EXPECT_TRUE (testwait::pumpUntil ([&] { return t.amp->received().size() >= 5; }));
    ASSERT_TRUE (t.settle());
}

TEST (IdleWatch, WakesOncePerArmingAndNeverWhenDisarmed)
{
    std::atomic<bool> work { false };
    std::atomic<int> wakes { 0 };
    IdleWatch watch ([&] { return work.load(); }, [&] { ++wakes; });

    work = true;
    juce::Thread::sleep (60);
    EXPECT_EQ (wakes.load(), 0) << "not armed";

    watch.arm();
    ASSERT_TRUE (testwait::waitUntil ([&] { return wakes.load() == 1; }));
    juce::Thread::sleep (60);   // the point: no second wake without a new arming
    EXPECT_EQ (wakes.load(), 1);
    EXPECT_FALSE (watch.isArmed());

    watch.arm();
    ASSERT_TRUE (testwait::waitUntil ([&] { return wakes.load() == 2; }));

    work = false;
    watch.arm();
    watch.disarm();
    work = true;
    juce::Thread::sleep (60);
    EXPECT_EQ (wakes.load(), 2);

    // Destroyed while armed and between two looks ten minutes apart: it must not wait for the
    // next look (a hang here runs into the test's time limit).
    auto slow = std::make_unique<IdleWatch> ([] { return false; }, [] {}, 600000);
    slow->arm();
    slow.reset();
}
