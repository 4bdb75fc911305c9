// Hosts that make the processor, restore its state and delete it on a thread of their own (LV2
// hosts through the framework's wrapper) while the engine's tick runs on the message thread. The
// sanitizer builds run this: a tick that runs into a restore or a teardown is a data race or a use
// after free there.

#include "SyncHarness.h"
#include "tests/TestProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

using synctest::SyncHarness;

namespace
{
/** Short link intervals for the engines made while it lives, like the harness's. */
struct QuickLinks
{
    QuickLinks()
    {
        auto& s = AmpSync::linkSettings();
        s.answerTimeoutMs = 1000;
        s.readyGraceMs = 40;
        s.retryIntervalMs = 150;
        s.presenceIntervalMs = 60;
    }
    ~QuickLinks() { AmpSync::linkSettings() = saved; }

    const AmpSync::LinkSettings saved = AmpSync::linkSettings();
};

float plainOf (juce::AudioProcessor& p, const char* id)
{
    auto* param = dynamic_cast<juce::RangedAudioParameter*> (
        static_cast<AmbyControlProcessor&> (p).parameters.getParameter (id));
    return param != nullptr ? param->convertFrom0to1 (param->getValue()) : -1000.0f;
}
} // namespace

TEST (HostThread, RestoredAndDeletedOnTheHostsThreadWhileTheTickRuns)
{
    QuickLinks quick;

    // A project whose sound differs from the amplifier's in every knob the test looks at.
    juce::MemoryBlock chunk;
    {
        testsupport::TestProcessor source;
        for (auto [id, value] : { std::pair { "gain", 0.75f }, { "master", 0.25f }, { "bass", 0.9f } })
        {
            auto* p = source.parameters.getParameter (id);
            ASSERT_NE (p, nullptr) << id;
            p->setValueNotifyingHost (p->convertTo0to1 (value));
        }
        source.getSync().ampSynced = true;   // the project holds the amplifier's sound: it is sent, not read
        source.getStateInformation (chunk);
    }

    for (int round = 0; round < 12; ++round)
    {
        SCOPED_TRACE (round);
        std::atomic<testsupport::TestProcessor*> made { nullptr };
        std::atomic<int> stage { 0 };
        std::atomic<int> wrongAfterRestore { 0 };
        juce::String seen;   // the values after a restore that went wrong (host thread, read after the join)

        std::thread host ([&]
        {
            auto p = std::make_unique<testsupport::TestProcessor>();
            made = p.get();
            while (stage.load() != 1)
                std::this_thread::yield();

            for (int i = 0; i < 4; ++i)
            {
                p->setStateInformation (chunk.getData(), (int) chunk.getSize());
                // Right after the restore, before any tick: the project's values, not ones that
                // were on their way from the amplifier before it.
                const auto near = [&] (const char* id, float v) { return std::abs (plainOf (*p, id) - v) < 0.001f; };
                if (! near ("gain", 0.75f) || ! near ("master", 0.25f) || ! near ("bass", 0.9f))
                {
                    ++wrongAfterRestore;
                    seen = juce::String (plainOf (*p, "gain")) + " " + juce::String (plainOf (*p, "master")) + " "
                         + juce::String (plainOf (*p, "bass"));
                }
                std::this_thread::yield();
            }
            p.reset();   // while the tick sends the restored sound
            stage = 2;
        });

        ASSERT_TRUE (testwait::pumpUntil ([&] { return made.load() != nullptr; }));
        auto* p = made.load();
        ASSERT_TRUE (testwait::pumpUntil ([&] { return p->getSync().isConnected(); }));

        ASSERT_TRUE (testwait::pumpUntil ([&] { return p->getSync().ampSynced.load(); }));

        // Knob turns on the amplifier, waiting for the tick when the restore comes: they belong
        // to the sound the project replaces.
        auto& sync = p->getSync();
        for (float v : { 0.1f, 0.2f, 0.3f })
            ASSERT_TRUE (p->amp->turnKnob (0x10C, 0x58, v));
        ASSERT_TRUE (testwait::waitUntil ([&]
        {
            const std::lock_guard<std::mutex> g (sync.lock);
            return sync.updates.size() >= 3;
        }));
        stage = 1;

        ASSERT_TRUE (testwait::pumpUntil ([&] { return stage.load() == 2; }));
        host.join();
        EXPECT_EQ (wrongAfterRestore.load(), 0) << seen;
    }
}

// A host whose message thread waits for the thread that restores (it joins it, or wants a lock
// that thread holds): the restore returns, a save meanwhile gives the restored project, and the
// values are in once the message thread runs. A later restore made at once is not undone by the
// one that waited.
TEST (HostThread, RestoreWhileTheMessageThreadWaitsForTheHostsThread)
{
    QuickLinks quick;

    auto chunkWithGain = [] (float gain)
    {
        testsupport::TestProcessor source;
        auto* p = source.parameters.getParameter ("gain");
        p->setValueNotifyingHost (p->convertTo0to1 (gain));
        source.getSync().ampSynced = true;   // the project's sound is sent to the amplifier, not read
        juce::MemoryBlock chunk;
        source.getStateInformation (chunk);
        return chunk;
    };
    const auto waited = chunkWithGain (0.75f), later = chunkWithGain (0.25f);

    testsupport::TestProcessor p;
    p.hostHoldLimitMs = 100;
    std::atomic<bool> returned { false };
    std::thread host ([&]
    {
        p.setStateInformation (waited.getData(), (int) waited.getSize());
        returned = true;
    });

    // The message thread stands still until the host's thread is done, as a host's join does.
    const bool returnedWhileWaiting = testwait::waitUntil ([&] { return returned.load(); });
    if (! returnedWhileWaiting)
        testwait::pumpUntil ([&] { return returned.load(); });   // lets the stuck restore through
    host.join();
    ASSERT_TRUE (returnedWhileWaiting) << "the restore waited for the message thread";

    juce::MemoryBlock saved;
    p.getStateInformation (saved);
    EXPECT_EQ (saved, waited);

    EXPECT_TRUE (testwait::pumpUntil ([&] { return std::abs (plainOf (p, "gain") - 0.75f) < 0.001f; }));

    // Another restore that must wait, then one on the message thread before the first is made.
    std::thread again ([&] { p.setStateInformation (waited.getData(), (int) waited.getSize()); });
    again.join();
    p.setStateInformation (later.getData(), (int) later.getSize());
    EXPECT_NEAR (plainOf (p, "gain"), 0.25f, 0.001f);

    // The waiting restore's turn on the message thread came before this message, posted after it.
    std::atomic<bool> after { false };
    juce::MessageManager::callAsync ([&] { after = true; });
    ASSERT_TRUE (testwait::pumpUntil ([&] { return after.load(); }));
    EXPECT_NEAR (plainOf (p, "gain"), 0.25f, 0.001f);
}
