// The engine against an amplifier that refuses, a knob moved on both sides at once, changes made
// on the amplifier while an operation talks to it, and volume edits made while the amplifier was
// away or busy: in every case the editor ends up showing what the amplifier holds, and the user's
// last edit is on the amplifier unless the amplifier refused it.

#include "OperationSupport.h"

#include "sync/SlotValues.h"
#include "tests/core/ToneFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace optest;
using thr::SimulatedThr30;
using Req = thr::Thr30State::Request;
using Action = SimulatedThr30::FaultAction;
namespace s = ambyc;

namespace
{
constexpr uint32_t ampUnit = 0x10C;

float ampValue (SimulatedThr30 const& amp, uint32_t unit, uint32_t param)
{
    return (float) amp.state().value (unit, param).value_or (-1000.0);
}

/** What the amp holds for a slot, as the slot's plain value (at the slot's own address). */
float ampPlain (SimulatedThr30 const& amp, int slot)
{
    auto const& info = ambyc::slots[(size_t) slot];
    return ambyc::fromAmp (info.kind, ampValue (amp, info.unit, info.param));
}

juce::String shownName (AmpSync& sync)
{
    const std::lock_guard<std::mutex> g (sync.lock);
    return sync.currentPresetName;
}

using AmpFaults = OperationFixture;
} // namespace

//==============================================================================
TEST_F (AmpFaults, ARefusedChangeShowsWhatTheAmpKept)
{
    struct Case
    {
        const char* what;
        Req refused;
        int slot;
        float edit;
    };
    const Case cases[] {
        { "a knob", Req::SetParam, s::bass, 0.62f },
        { "an amp model", Req::SetUnitType, s::ampModel, 4.0f },
        { "a preset", Req::SelectPreset, s::preset, 1.0f },
    };

    for (auto const& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto& t = connected();
        // The amp plays its fifth preset; the user tries to change something it refuses.
        ASSERT_TRUE (t.amp->recallPreset (5));
        ASSERT_TRUE (testwait::pumpUntil ([&] { return t.plain (s::preset) == 5.0f; }));
        ASSERT_TRUE (t.settle());
        const auto before = t.amp->state();
        const float shownBefore = t.plain (c.slot);
        const int refusalsBefore = t.sync().refusals.load();

        t.amp->addFault ({ Action::Refuse, c.refused, 0, 0 });
        t.setPlain (c.slot, c.edit);
        ASSERT_NE (t.plain (c.slot), shownBefore);
        ASSERT_TRUE (t.settle());
        EXPECT_GT (t.sync().refusals.load(), refusalsBefore);   // the editor says so

        // The amp kept everything, and the editor shows it: the value, the preset and its name.
        EXPECT_EQ (t.amp->state().current.values, before.current.values);
        EXPECT_EQ (t.amp->state().selected, 4);
        EXPECT_EQ (t.plain (c.slot), shownBefore);
        EXPECT_FLOAT_EQ (t.plain (s::bass), ampPlain (*t.amp, s::bass));
        EXPECT_EQ (t.plain (s::preset), 5.0f);
        EXPECT_EQ (shownName (t.sync()), before.presets[4].name);
        EXPECT_TRUE (t.sync().isConnected());   // a refusal keeps the link

        // Answering again, the amp takes the same edit.
        t.amp->clearFaults();
        t.setPlain (c.slot, c.edit);
        ASSERT_TRUE (t.settle());
        EXPECT_EQ (t.plain (c.slot), c.edit);
        h.reset();
    }
}

TEST_F (AmpFaults, TheSameKnobMovedOnBothSidesEndsTheSameOnBoth)
{
    // The knob is turned on the amp, and before its report arrives the user moves the same
    // setting here: the write reaches the amp after the turn, so the amp holds the user's value,
    // and the report that arrives while the write is unanswered must not move the parameter.
    auto& t = connected();
    t.amp->setLatency (40);
    for (int round = 0; round < 5; ++round)
    {
        SCOPED_TRACE (round);
        const float mine = 0.8f - 0.1f * (float) round, theirs = 0.2f + 0.05f * (float) round;
        ASSERT_TRUE (t.amp->turnKnob (ampUnit, 0x58, theirs));
        t.setPlain (s::gain, mine);
        ASSERT_TRUE (t.settle());
        EXPECT_FLOAT_EQ (ampValue (*t.amp, ampUnit, 0x58), mine);
        EXPECT_FLOAT_EQ (t.plain (s::gain), mine);
    }

    // A knob turned on the amp with nothing of the user's on the way still moves the parameter.
    ASSERT_TRUE (t.amp->turnKnob (ampUnit, 0x58, 0.33f));
    ASSERT_TRUE (testwait::pumpUntil ([&] { return std::abs (t.plain (s::gain) - 0.33f) < 1e-6f; }));
}

TEST_F (AmpFaults, ChangesOnTheAmpDuringAnOperationThatOnlyReadsAreKept)
{
    struct Case
    {
        const char* what;
        std::function<void (SyncHarness&, AmpSync::Completion)> start;
    };
    const Case cases[] {
        { "preset file", [this] (SyncHarness& t, AmpSync::Completion done) { t.sync().savePresetFile (temp.file ("a.thrl6p"), "A", std::move (done)); } },
        { "sound read", [] (SyncHarness& t, AmpSync::Completion done)
          {
              t.sync().readCurrentSound ([done] (juce::Result const& r, AmpSync::NamedSound const&) { done (r); });
          } },
    };

    for (auto const& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto& t = connected();
        // The operation's questions are held until the knob has been turned on the amp.
        t.amp->addFault ({ Action::Hold, Req::AskParam, 1, 0 });
        Completions done;
        c.start (t, done.record());
        ASSERT_TRUE (testwait::pumpUntil ([&] { return t.amp->held() == 1; }));
        ASSERT_TRUE (t.amp->turnKnob (ampUnit, 0x58, 0.77f));
        ASSERT_TRUE (t.amp->recallPreset (3));
        t.amp->clearFaults();
        t.amp->releaseHeld();
        ASSERT_TRUE (done.wait());
        ASSERT_TRUE (t.settle());

        EXPECT_EQ (t.plain (s::preset), 3.0f);
        EXPECT_FLOAT_EQ (t.plain (s::gain), ampPlain (*t.amp, s::gain));

        // The next edit leaves the amp's preset as it is.
        t.setPlain (s::master, 0.41f);
        ASSERT_TRUE (t.settle());
        EXPECT_EQ (t.amp->state().selected, 2);
        h.reset();
    }
}

TEST_F (AmpFaults, VolumeEditsMadeWhileTheAmpIsAwayOrBusyReachIt)
{
    struct Case
    {
        const char* what;
        std::function<void (SyncHarness&)> before, after;
    };
    Completions backedUp;
    const Case cases[] {
        { "cable pulled", [] (SyncHarness& t)
          {
              t.amp->unplug();
              ASSERT_TRUE (testwait::pumpUntil ([&] { return ! t.sync().isConnected(); }));
          },
          [] (SyncHarness& t) { t.amp->replug(); } },
        { "during a backup", [&] (SyncHarness& t)
          {
              t.amp->addFault ({ Action::Hold, Req::AskPresetName, 1, 0 });
              ASSERT_TRUE (t.sync().backUp (temp.file ("b.thrl6a"), backedUp.record()));
              ASSERT_TRUE (testwait::pumpUntil ([&] { return t.amp->held() == 1; }));
          },
          [&] (SyncHarness& t)
          {
              t.amp->clearFaults();
              t.amp->releaseHeld();
              ASSERT_TRUE (backedUp.wait());
          } },
    };

    for (auto const& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto& t = connected();
        c.before (t);
        t.setPlain (s::guitar, 0.9f);
        t.setPlain (s::audio, 0.15f);
        t.setPlain (s::gain, 0.66f);
        c.after (t);
        ASSERT_TRUE (testwait::pumpUntil ([&] { return t.sync().isConnected(); }));
        ASSERT_TRUE (t.settle());

        EXPECT_FLOAT_EQ (ampValue (*t.amp, ampUnit, 0x58), 0.66f);
        EXPECT_FLOAT_EQ (t.plain (s::guitar), 0.9f);
        EXPECT_FLOAT_EQ (t.plain (s::audio), 0.15f);
        EXPECT_NEAR (ampPlain (*t.amp, s::guitar), 0.9f, 1e-6f);
        EXPECT_NEAR (ampPlain (*t.amp, s::audio), 0.15f, 1e-6f);
        h.reset();
    }
}

TEST_F (AmpFaults, ValuesTheAmpDidNotGiveAreAskedAgain)
{
    // The gain changes on the amp without a report while the amp refuses value questions or
    // answers them with no number: the slots keep their old values for now, and the engine asks
    // again until the amp gives them.
    struct Case
    {
        const char* what;
        SimulatedThr30::Fault fault;
    };
    const Case cases[] {
        { "refused", { Action::Refuse, Req::AskParam, 0, 0 } },
        { "no number", { Action::Garble, Req::AskParam, 0, 0, 0x7fc00000u } },
    };

    for (auto const& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto& t = connected();
        t.amp->modify ([] (thr::Thr30State& st) { st.current.values[{ ampUnit, 0x58 }] = thr::floatBits (0.12f); });
        t.amp->addFault (c.fault);
        t.sync().readRequested = true;
        ASSERT_TRUE (testwait::pumpUntil ([&] { return t.sync().readRetryPending.load(); }));
        EXPECT_NE (t.plain (s::gain), 0.12f);

        t.amp->clearFaults();
        ASSERT_TRUE (testwait::pumpUntil ([&] { return t.settle() && ! t.sync().readRetryPending.load(); }));
        EXPECT_FLOAT_EQ (t.plain (s::gain), 0.12f);
        h.reset();
    }
}

TEST_F (AmpFaults, ADamagedPresetNumberSelectsNothing)
{
    // The amp plays its second preset and answers the preset question with a damaged number: the
    // preset shown stays the second (a number past 5 once showed the fifth), and is asked again.
    auto& t = connected();
    ASSERT_TRUE (t.amp->recallPreset (2));
    ASSERT_TRUE (testwait::pumpUntil ([&] { return t.plain (s::preset) == 2.0f; }));
    ASSERT_TRUE (t.settle());

    t.amp->addFault ({ Action::Garble, Req::AskSystem, 0, 0, 0x7fc00000u });
    t.sync().readRequested = true;
    ASSERT_TRUE (testwait::pumpUntil ([&] { return t.sync().readRetryPending.load(); }));
    EXPECT_EQ (t.plain (s::preset), 2.0f);
    EXPECT_EQ (shownName (t.sync()), t.amp->state().presets[1].name);

    t.amp->clearFaults();
    ASSERT_TRUE (testwait::pumpUntil ([&] { return t.settle() && ! t.sync().readRetryPending.load(); }));
    EXPECT_EQ (t.plain (s::preset), 2.0f);
}

TEST_F (AmpFaults, AFailedStoreLeavesTheNamesTheAmpHas)
{
    // A library sound is stored in slot 2, but the amp answers the name questions with a bare
    // acknowledgement: the store fails having uploaded the preset. Once the amp answers again, the
    // slot shows the name the amp really has (it showed the old one until the next full read).
    auto& t = connected();
    t.amp->addFault ({ Action::Short, Req::AskPresetName, 0, 0 });
    Completions done;
    t.sync().saveSoundToAmp (1, "Stored Here", tonefixtures::makeTone(), done.record());
    ASSERT_TRUE (done.wait());
    ASSERT_NE (done.last(), "ok");
    ASSERT_EQ (t.amp->state().presets[1].name, "Stored Here");

    t.amp->clearFaults();
    ASSERT_TRUE (testwait::pumpUntil ([&] { return t.settle() && ! t.sync().readRetryPending.load(); }));
    const std::lock_guard<std::mutex> g (t.sync().lock);
    EXPECT_EQ (t.sync().presetNames[1], "Stored Here");
}
