// A host closing the project while an operation runs or settles: the processor is destroyed at each
// step of a backup, a restore, storing a preset and saving a preset file, with the amplifier
// holding back the answer of that step. Nothing may wait for the amplifier, nothing may be used
// after it is gone (the sanitizer builds run these), and the user's file is either as it was or
// whole, with no temporary file left beside it.

#include "OperationSupport.h"

#include "tests/core/ToneFixtures.h"
#include "thr/BackupFile.h"
#include "thr/PresetFile.h"

#include <gtest/gtest.h>

using namespace optest;
using thr::SimulatedThr30;
using Req = thr::Thr30State::Request;
using Action = SimulatedThr30::FaultAction;

namespace
{
/** Where the processor goes: while the amplifier holds back the nth answer of a kind (counted
    from the start of the operation), or, with no request, once the operation's result waits for
    the next tick. */
struct Step
{
    const char* what;
    std::optional<Req> request;
    int nth = 0;
};

struct Closing : OperationFixture
{
    /** The answer time of the link: far longer than the test, so that only closing ends a wait. */
    static constexpr int neverMs = 10 * testwait::patienceMs;

    /** Starts an operation, waits for the step, destroys the processor and checks that it did
        not wait for the amplifier. */
    void closeAt (Step const& step, std::function<void (AmpSync&, AmpSync::Completion)> const& start)
    {
        SCOPED_TRACE (step.what);
        auto& t = connected ({}, neverMs);
        ASSERT_TRUE (t.sync().isConnected());
        if (step.request)
            t.amp->addFault ({ Action::Hold, *step.request, step.nth, 0 });

        Completions done;
        start (t.sync(), done.record());

        auto* sync = &t.sync();
        auto* amp = t.amp;
        if (step.request)
        {
            ASSERT_TRUE (testwait::pumpUntil ([amp] { return amp->held() > 0; }));
        }
        else
        {
            ASSERT_TRUE (testwait::waitUntil ([sync] { const std::lock_guard<std::mutex> g (sync->lock); return sync->finished.has_value(); }));
        }

        // The held answer never comes: closing must not wait for it, nor for the 5 s limit of
        // one request.
        const auto t0 = juce::Time::getMillisecondCounterHiRes();
        h.reset();
        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - t0, 2500.0);
        EXPECT_LE (done.count(), 1u);
    }

    /** The file is either exactly as it was or whole (whole() says so), and alone in its folder. */
    void expectOldOrWhole (juce::File const& file, juce::String const& old, std::function<bool()> const& whole)
    {
        ASSERT_TRUE (file.existsAsFile());
        EXPECT_TRUE (file.loadFileAsString() == old || whole()) << file.loadFileAsString().substring (0, 200);
        const auto files = temp.folder.findChildFiles (juce::File::findFiles, false, "*");
        EXPECT_EQ (files.size(), 1) << "a temporary file was left beside the user's file";
    }
};
} // namespace

//==============================================================================
TEST_F (Closing, DuringABackup)
{
    const Step steps[] {
        { "first preset selected", Req::SelectPreset, 1 },
        { "third name asked", Req::AskPresetName, 3 },
        { "fourth preset's sound read", Req::AskUnitType, 13 },
        { "result waiting for the tick", std::nullopt, 0 },
        { "the project's sound going back", Req::SelectPreset, 6 },
        { "settling: the amp read again", Req::AskSystem, 1 },
    };

    for (auto const& step : steps)
    {
        const auto file = temp.file ("Backup.thrl6a");
        ASSERT_TRUE (file.replaceWithText ("the old backup"));

        closeAt (step, [&] (AmpSync& sync, auto done) { EXPECT_TRUE (sync.backUp (file, done)); });
        expectOldOrWhole (file, "the old backup", [&]
        {
            std::vector<thr::SetlistPreset> presets;
            return thr::readBackupFile (file, presets).wasOk() && presets.size() == 5;
        });
    }
}

TEST_F (Closing, DuringARestore)
{
    const auto file = temp.file ("Source.thrl6a");
    ASSERT_TRUE (thr::writeBackupFile (file, { { "One", tonefixtures::makeTone ("THR30_Carmen") },
                                               { "Two", tonefixtures::makeTone ("THR10C_Mini", "L6Flanger") },
                                               { "Three", tonefixtures::makeTone ("THR10_Lead", "Phaser") },
                                               { "Four", tonefixtures::makeTone ("THR30_FLead", "BiasTremolo") },
                                               { "Five", tonefixtures::makeTone ("THR10_Bass_Mesa") } }).wasOk());
    const auto before = file.loadFileAsString();

    const Step steps[] {
        { "current preset asked", Req::AskSystem, 1 },
        { "second preset's types written", Req::SetUnitType, 5 },
        { "a setting written", Req::SetParam, 40 },
        { "third settings dump", Req::Dump, 3 },
        { "second upload", Req::Upload, 2 },
        { "fifth name read back", Req::AskPresetName, 5 },
        { "selection restored", Req::SelectPreset, 1 },
        { "result waiting for the tick", std::nullopt, 0 },
        { "settling: the amp read again", Req::AskSystem, 2 },
    };

    for (auto const& step : steps)
    {
        closeAt (step, [&] (AmpSync& sync, auto done) { EXPECT_TRUE (sync.restore (file, done)); });
        EXPECT_EQ (file.loadFileAsString(), before);
    }
}

TEST_F (Closing, WhileStoringAPreset)
{
    const Step steps[] {
        { "settings dump", Req::Dump, 1 },
        { "upload", Req::Upload, 1 },
        { "name read back", Req::AskPresetName, 1 },
        { "stored preset selected", Req::SelectPreset, 1 },
        { "result waiting for the tick", std::nullopt, 0 },
        { "the amp read again", Req::AskSystem, 1 },
    };

    for (auto const& step : steps)
        closeAt (step, [] (AmpSync& sync, auto done) { sync.saveToAmp (2, "Closing Time", done); });
}

TEST_F (Closing, WhileSavingAPresetFile)
{
    const Step steps[] {
        { "types read", Req::AskUnitType, 2 },
        { "settings read", Req::AskParam, 20 },
        { "result waiting for the tick", std::nullopt, 0 },
    };

    for (auto const& step : steps)
    {
        const auto file = temp.file ("Sound.thrl6p");
        ASSERT_TRUE (file.replaceWithText ("the old preset"));

        closeAt (step, [&] (AmpSync& sync, auto done) { sync.savePresetFile (file, "Sound", done); });
        expectOldOrWhole (file, "the old preset", [&]
        {
            thr::PresetSound sound;
            return thr::readPresetFile (file, sound).wasOk() && sound.name == "Sound";
        });
    }
}
