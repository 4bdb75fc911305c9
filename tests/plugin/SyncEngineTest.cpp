// The sync engine through the real processor, its parameters and the simulated THR30II: edits
// reaching the amplifier, the amplifier's own changes reaching the parameters, echoes, full reads,
// the stored sound and the modified flag, the tone read, and sending a project's sound.

#include "HarnessFixture.h"

#include "sync/SlotValues.h"
#include "thr/ToneModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <thread>

using namespace synctest;
namespace s = ambyc;
using thr::SimulatedThr30;
using Req = thr::Thr30State::Request;

namespace
{
constexpr uint32_t ampUnit = 0x10C, effectUnit = 0x10E, reverbUnit = 0x114, mixUnit = 0x13C;
constexpr uint32_t askPresetNameOp = singleFrame | 0x06, selectPresetOp = singleFrame | 0x0E;

float ampValue (SimulatedThr30 const& amp, uint32_t unit, uint32_t param)
{
    return (float) amp.state().value (unit, param).value_or (-1000.0);
}

/** The writes of one setting on the wire, as floats. */
std::vector<float> writesOf (SimulatedThr30 const& amp, uint32_t unit, uint32_t param)
{
    std::vector<float> out;
    for (auto& w : settingWrites (amp))
        if (w.words[0] == unit && w.words[1] == param)
            out.push_back (thr::bitsToFloat (w.words[3]));
    return out;
}

/** Records every value a parameter takes, on the thread that sets it. */
struct ValueLog : juce::AudioProcessorParameter::Listener
{
    explicit ValueLog (juce::RangedAudioParameter& p) : param (p) { param.addListener (this); }
    ~ValueLog() override { param.removeListener (this); }

    void parameterValueChanged (int, float v) override { plains.push_back (param.convertFrom0to1 (v)); }
    void parameterGestureChanged (int, bool) override {}

    juce::RangedAudioParameter& param;
    std::vector<float> plains;
};

using SyncEngine = HarnessFixture;
} // namespace

//==============================================================================
TEST_F (SyncEngine, ConnectionReadsTheAmpsSoundAndPresetNames)
{
    auto& t = make();
    EXPECT_FALSE (t.sync().ampSynced.load());
    ASSERT_TRUE (t.connect());

    // The factory state: preset 1 "Clean" on Modern Clean, Chorus, Tape Echo, Plate.
    EXPECT_EQ (t.plain (s::preset), 1.0f);
    EXPECT_EQ (t.plain (s::ampModel), 0.0f);
    EXPECT_EQ (t.plain (s::cabinet), 11.0f);
    EXPECT_FLOAT_EQ (t.plain (s::gain), 0.3f);
    EXPECT_FLOAT_EQ (t.plain (s::master), 0.6f);
    EXPECT_FLOAT_EQ (t.plain (s::guitar), 0.5f);
    EXPECT_EQ (t.plain (s::fxOn), 1.0f);
    EXPECT_EQ (t.plain (s::fxType), 0.0f);
    EXPECT_EQ (t.plain (s::reverbType), 2.0f);
    EXPECT_FLOAT_EQ (t.plain (s::reverbTone), 0.55f);
    EXPECT_FLOAT_EQ (t.plain (s::gateThreshold), -60.0f);

    {
        const std::lock_guard<std::mutex> g (t.sync().lock);
        const juce::String expected[] { "Clean", "Crunch", "Lead", "Hi Gain", "Bass" };
        for (size_t i = 0; i < 5; ++i)
            EXPECT_EQ (t.sync().presetNames[i], expected[i]);
        EXPECT_EQ (t.sync().currentPresetName, "Clean");
        EXPECT_EQ (t.sync().storedSound.preset, 1);
    }
    EXPECT_TRUE (t.sync().ampSynced.load());
    EXPECT_FALSE (t.sync().modified.load());

    // Values taken from the amplifier are not written back.
    ASSERT_TRUE (t.settle (50));   // nothing more may go out
    EXPECT_TRUE (settingWrites (*t.amp).empty());
    EXPECT_EQ (countSent (*t.amp, thr::opSetUnitType), 0);
}

TEST_F (SyncEngine, HostChangeReachesTheAmpWithinOneTick)
{
    auto& t = connected();
    t.amp->clearLogs();

    t.setPlain (s::gain, 0.62f);
    t.setPlain (s::gateThreshold, -42.5f);
    t.setPlain (s::cabinet, 4.0f);
    t.setPlain (s::compOn, 1.0f);
    t.sync().service();   // one tick, and no further ones while waiting

    EXPECT_TRUE (testwait::waitUntil ([&] { return settingWrites (*t.amp).size() == 4; }));
    EXPECT_FLOAT_EQ (ampValue (*t.amp, ampUnit, 0x58), 0.62f);
    EXPECT_FLOAT_EQ (ampValue (*t.amp, mixUnit, 0x69), -42.5f);
    EXPECT_EQ (ampValue (*t.amp, mixUnit, 0x107), 4.0f);
    EXPECT_EQ (ampValue (*t.amp, mixUnit, 0x130), 1.0f);

    // The value tags follow the setting kinds.
    for (auto& w : settingWrites (*t.amp))
    {
        const auto expectedTag = w.words[1] == 0x107 ? thr::tagEnum : w.words[1] == 0x130 ? thr::tagBool : thr::tagFloat;
        EXPECT_EQ (w.words[2], expectedTag) << std::hex << w.words[1];
    }
}

TEST_F (SyncEngine, TypeGoesFirstAndSettingFollowsUnderTheNewType)
{
    auto& t = connected();
    t.amp->clearLogs();

    // Speed is parameter 0xE4 under Chorus, 0xD4 under Phaser. Changed in the same tick, in the
    // "wrong" order.
    t.setPlain (s::fxSpeed, 0.8f);
    t.setPlain (s::fxType, 2.0f);   // Phaser
    t.sync().service();

    ASSERT_TRUE (testwait::waitUntil ([&] { return ! settingWrites (*t.amp).empty(); }));
    const auto sent = sentRequests (*t.amp);
    ASSERT_GE (sent.size(), 2u);
    EXPECT_EQ (sent[0].op, (uint32_t) thr::opSetUnitType);
    EXPECT_EQ (sent[0].words, (std::vector<uint32_t> { effectUnit, 0xD0 }));

    // The speed follows under Phaser's parameter number. The full read that the acknowledged type
    // write starts may get into the link's queue before it when the tick is slow to go on.
    const auto writes = settingWrites (*t.amp);
    ASSERT_EQ (writes.size(), 1u);
    EXPECT_EQ (writes[0].words[0], effectUnit);
    EXPECT_EQ (writes[0].words[1], 0xD4u);

    ASSERT_TRUE (t.settle());
    EXPECT_EQ (t.amp->state().unitType (effectUnit), 0xD0u);
    EXPECT_FLOAT_EQ (ampValue (*t.amp, effectUnit, 0xD4), 0.8f);
    EXPECT_EQ (t.plain (s::fxType), 2.0f);
    EXPECT_FLOAT_EQ (t.plain (s::fxSpeed), 0.8f);
}

TEST_F (SyncEngine, DraggedKnobGivesOneWrite)
{
    auto& t = connected();
    t.amp->clearLogs();

    for (int i = 1; i <= 50; ++i)
        t.setPlain (s::gain, 0.3f + 0.01f * (float) i);
    testwait::pump (40);
    ASSERT_TRUE (t.settle());

    EXPECT_EQ (writesOf (*t.amp, ampUnit, 0x58), (std::vector<float> { 0.8f }));
    EXPECT_FLOAT_EQ (ampValue (*t.amp, ampUnit, 0x58), 0.8f);
}

TEST_F (SyncEngine, KnobTurnedOnTheAmpMovesTheParameter)
{
    auto& t = connected();
    t.amp->clearLogs();

    ASSERT_TRUE (t.amp->turnKnob (ampUnit, 0x58, 0.77f));
    ASSERT_TRUE (t.amp->turnKnob (mixUnit, 0x69, -30.0f));
    ASSERT_TRUE (t.amp->turnKnob (mixUnit, 0x130, 1.0f));
    EXPECT_TRUE (testwait::pumpUntil ([&] { return std::abs (t.plain (s::gain) - 0.77f) < 1e-6f
                                                      && t.plain (s::gateThreshold) == -30.0f
                                                      && t.plain (s::compOn) == 1.0f; }));
    ASSERT_TRUE (t.settle());

    // Nothing is sent back, and no read is needed for a knob.
    EXPECT_TRUE (settingWrites (*t.amp).empty());
    EXPECT_EQ (countSent (*t.amp, thr::opAskUnitType), 0);
    // The preset's sound still says 0.3: the current sound is now modified.
    EXPECT_TRUE (t.sync().modified.load());
}

TEST_F (SyncEngine, ValuesThatAreNoNumbersMoveNothing)
{
    auto& t = connected();
    t.amp->clearLogs();
    const float gain = t.plain (s::gain), master = t.plain (s::master);

    // A knob report whose float is NaN or infinite, then a real one: reports arrive in order.
    for (uint32_t bits : { 0x7fc00000u, 0x7f800000u })
        t.amp->sendReport (thr::words ({ 4, 16, ampUnit, 0x58, thr::tagFloat, bits }));
    ASSERT_TRUE (t.amp->turnKnob (ampUnit, 0x57, 0.61f));
    EXPECT_TRUE (testwait::pumpUntil ([&] { return std::abs (t.plain (s::treble) - 0.61f) < 1e-6f; }));
    EXPECT_EQ (t.plain (s::gain), gain);

    // A full read whose every value answer holds NaN leaves every slot as it was.
    t.amp->addFault ({ SimulatedThr30::FaultAction::Garble, Req::AskParam, 0, 0, 0x7fc00000u });
    ASSERT_TRUE (t.amp->changeType (effectUnit, 0xD0));   // Phaser: the engine reads everything again
    EXPECT_TRUE (testwait::pumpUntil ([&] { return t.plain (s::fxType) == 2.0f; }));
    ASSERT_TRUE (t.settle());
    EXPECT_EQ (t.plain (s::gain), gain);
    EXPECT_EQ (t.plain (s::master), master);
    for (int slot = 0; slot < s::numSlots; ++slot)
        EXPECT_TRUE (std::isfinite (t.plain (slot))) << slot;
    EXPECT_TRUE (settingWrites (*t.amp).empty());
}

TEST_F (SyncEngine, PresetRecalledOnTheAmpMovesThePresetAndReadsTheSound)
{
    auto& t = connected();
    {
        const std::lock_guard<std::mutex> g (t.sync().lock);
        t.sync().presetNames[2] = "stale";   // the recall reads the names again
    }

    ASSERT_TRUE (t.amp->recallPreset (3));   // "Lead": Boutique Lead, Flanger, Digital Delay, Hall
    EXPECT_TRUE (testwait::pumpUntil ([&] { return t.plain (s::preset) == 3.0f && std::abs (t.plain (s::gain) - 0.75f) < 1e-6f; }));
    ASSERT_TRUE (t.settle());

    EXPECT_EQ (t.plain (s::ampModel), 10.0f);
    EXPECT_EQ (t.plain (s::fxType), 1.0f);
    EXPECT_EQ (t.plain (s::echoType), 1.0f);
    EXPECT_EQ (t.plain (s::reverbType), 3.0f);
    EXPECT_EQ (t.plain (s::echoOn), 1.0f);
    EXPECT_EQ (t.sync().ampPreset.load(), 3);
    {
        const std::lock_guard<std::mutex> g (t.sync().lock);
        EXPECT_EQ (t.sync().presetNames[2], "Lead");
        EXPECT_EQ (t.sync().currentPresetName, "Lead");
        EXPECT_EQ (t.sync().storedSound.preset, 3);
    }
    EXPECT_FALSE (t.sync().modified.load());
    EXPECT_TRUE (settingWrites (*t.amp).empty());
}

TEST_F (SyncEngine, TypeChangedOnTheAmpReadsTheSettingsAgain)
{
    auto& t = connected();
    ASSERT_FLOAT_EQ (t.plain (s::reverbTone), 0.55f);   // Plate
    t.amp->clearLogs();

    ASSERT_TRUE (t.amp->changeType (reverbUnit, 0xF3));   // Spring: its settings return to their defaults
    EXPECT_TRUE (testwait::pumpUntil ([&] { return t.plain (s::reverbType) == 0.0f && std::abs (t.plain (s::reverbTone) - 0.5f) < 1e-6f; }));
    ASSERT_TRUE (t.settle());

    EXPECT_EQ (countSent (*t.amp, thr::opAskUnitType), 4);
    EXPECT_EQ (countSent (*t.amp, askPresetNameOp), 0);   // a type change reads no names
    EXPECT_EQ (t.sync().ampTypes[3].load(), 0xF3u);
    EXPECT_TRUE (settingWrites (*t.amp).empty());
}

TEST_F (SyncEngine, ReadWithTheSpringAndThePhaserAsksOnlyTheirSettings)
{
    auto& t = make ([] (SimulatedThr30& amp)
    {
        amp.modify ([] (thr::Thr30State& st)
        {
            st.changeType (0x10E, 0xD0);   // Phaser
            st.changeType (0x114, 0xF3);   // Spring
            st.changeType (0x10C, 0xB7);   // Classic Bass: no cabinet
        });
    });
    ASSERT_TRUE (t.connect());

    std::set<std::pair<uint32_t, uint32_t>> asked;
    for (auto& r : sentRequests (*t.amp))
        if (r.op == thr::opAskParam)
            asked.insert ({ r.words[0], r.words[1] });

    EXPECT_TRUE (asked.count ({ effectUnit, 0xD4 }));    // speed
    EXPECT_TRUE (asked.count ({ effectUnit, 0xD6 }));    // feedback
    EXPECT_FALSE (asked.count ({ effectUnit, 0xE0 }));   // no depth
    EXPECT_FALSE (asked.count ({ effectUnit, 0xE8 }));   // no pre delay
    EXPECT_TRUE (asked.count ({ reverbUnit, 0xED }));    // spring time
    EXPECT_TRUE (asked.count ({ reverbUnit, 0xF6 }));    // tone
    EXPECT_FALSE (asked.count ({ reverbUnit, 0xFC }));   // no pre delay
    EXPECT_FALSE (asked.count ({ mixUnit, 0x107 }));     // no cabinet
    EXPECT_EQ (t.plain (s::ampModel), 21.0f);
}

//==============================================================================
TEST_F (SyncEngine, ValueAnsweredAfterTheUserMovedTheKnobIsDropped)
{
    auto& t = connected();
    t.amp->clearLogs();
    t.amp->setLatency (30);
    ValueLog gainLog (t.param (s::gain));

    t.sync().readRequested = true;
    ASSERT_TRUE (testwait::pumpUntil ([&] { return ! t.sync().readRequested.load(); }));   // the tick started the read

    // The read's question for the gain is on the wire, its answer (0.3) still on the way.
    auto gainAsked = [&]
    {
        for (auto& r : sentRequests (*t.amp))
            if (r.op == thr::opAskParam && r.words == std::vector<uint32_t> { ampUnit, 0x58 })
                return true;
        return false;
    };
    ASSERT_TRUE (testwait::waitUntil (gainAsked));
    t.setPlain (s::gain, 0.9f);
    ASSERT_TRUE (t.settle());

    EXPECT_FLOAT_EQ (t.plain (s::gain), 0.9f);
    EXPECT_FLOAT_EQ (ampValue (*t.amp, ampUnit, 0x58), 0.9f);
    EXPECT_EQ (gainLog.plains, (std::vector<float> { 0.9f }));   // never went back to 0.3
}

TEST_F (SyncEngine, AmpReportsOfAnUnconfirmedTypeWriteAreIgnoredUntilAReadConfirmsIt)
{
    auto& t = connected();
    t.amp->clearLogs();
    // The amplifier holds back its answer to the type write until the speed write is queued
    // behind it (the two edits may fall into one tick or two), and its answer to the confirming
    // read's first question, so that the reports below come while the type write is unconfirmed.
    t.amp->addFault ({ SimulatedThr30::FaultAction::Hold, Req::SetUnitType, 1, 0 });
    t.amp->addFault ({ SimulatedThr30::FaultAction::Hold, Req::AskUnitType, 1, 0 });
    const auto speedWrites = t.sync().writeCount[s::fxSpeed].load();

    t.setPlain (s::fxType, 2.0f);    // Phaser
    t.setPlain (s::fxSpeed, 0.8f);
    ASSERT_TRUE (testwait::pumpUntil ([&] { return t.amp->held() == 1 && t.sync().writeCount[s::fxSpeed].load() > speedWrites; }));
    testwait::pump (50);   // the tick counts the write just before it hands it to the link
    ASSERT_EQ (t.amp->releaseHeld(), 1);
    ASSERT_TRUE (testwait::pumpUntil ([&] { return t.amp->held() == 1; }));
    EXPECT_FLOAT_EQ (ampValue (*t.amp, effectUnit, 0xD4), 0.8f);

    // While the type write is unconfirmed the amplifier reports an older speed and another type;
    // neither moves the parameters. (The link hands over the amplifier's own report only after
    // the held answer; the engine is given both here as the link would.)
    ASSERT_TRUE (t.amp->turnKnob (effectUnit, 0xD4, 0.2f));
    t.sync().ampFrame ({ 1, 0, 0, thr::words ({ 4, 16, effectUnit, 0xD4, thr::tagFloat, thr::floatBits (0.2f) }) });
    t.sync().ampFrame ({ 1, 0, 0, thr::words ({ 3, 8, effectUnit, 0xDC }) });
    auto& sync = t.sync();
    ASSERT_TRUE (testwait::pumpUntil ([&] { const std::lock_guard<std::mutex> g (sync.lock); return sync.updates.empty(); }));
    EXPECT_GT (t.sync().typeWriteCount.load(), t.sync().typeAckCount);
    EXPECT_FLOAT_EQ (t.plain (s::fxSpeed), 0.8f);
    EXPECT_EQ (t.plain (s::fxType), 2.0f);

    // The full read confirms the type and then takes the amplifier's values.
    t.amp->releaseHeld();
    EXPECT_TRUE (testwait::pumpUntil ([&] { return t.sync().typeAckCount == t.sync().typeWriteCount.load(); }));
    ASSERT_TRUE (t.settle());
    EXPECT_FLOAT_EQ (t.plain (s::fxSpeed), 0.2f);
    EXPECT_EQ (t.plain (s::fxType), 2.0f);

    // Confirmed: the amplifier's own reports count again.
    ASSERT_TRUE (t.amp->turnKnob (effectUnit, 0xD4, 0.45f));
    EXPECT_TRUE (testwait::pumpUntil ([&] { return std::abs (t.plain (s::fxSpeed) - 0.45f) < 1e-6f; }));
}

TEST_F (SyncEngine, ReadRequestsMergeWhileOneIsQueued)
{
    auto& t = connected();
    t.amp->clearLogs();
    // The link waits for the amplifier's answer to a write while the reads below are queued.
    t.amp->addFault ({ SimulatedThr30::FaultAction::Hold, Req::SetParam, 1, 0 });
    t.setPlain (s::gain, 0.4f);
    t.sync().service();
    ASSERT_TRUE (testwait::waitUntil ([&] { return t.amp->held() == 1; }));

    t.sync().requestReadAll (false);
    t.sync().requestReadAll (false);
    t.sync().requestReadAll (true);   // the queued read takes the names along
    t.amp->releaseHeld();
    ASSERT_TRUE (t.settle());

    EXPECT_EQ (countSent (*t.amp, thr::opAskUnitType), 4);
    EXPECT_EQ (countSent (*t.amp, thr::opAskSystem), 1);
    EXPECT_EQ (countSent (*t.amp, askPresetNameOp), 5);
}

TEST_F (SyncEngine, PresetSelection)
{
    auto& t = connected();
    t.amp->clearLogs();

    t.setPlain (s::preset, 0.0f);   // "no preset" does not talk to the amplifier
    ASSERT_TRUE (t.settle());
    EXPECT_TRUE (sentRequests (*t.amp).empty());
    EXPECT_EQ (t.amp->state().selected, 0);

    t.setPlain (s::preset, 4.0f);   // "Hi Gain"
    EXPECT_TRUE (testwait::pumpUntil ([&] { return std::abs (t.plain (s::gain) - 0.85f) < 1e-6f; }));
    ASSERT_TRUE (t.settle());
    EXPECT_EQ (t.amp->state().selected, 3);
    EXPECT_EQ (countSent (*t.amp, selectPresetOp), 1);
    EXPECT_EQ (countSent (*t.amp, askPresetNameOp), 5);
    EXPECT_EQ (t.plain (s::compOn), 1.0f);
    {
        const std::lock_guard<std::mutex> g (t.sync().lock);
        EXPECT_EQ (t.sync().currentPresetName, "Hi Gain");
        EXPECT_EQ (t.sync().storedSound.preset, 4);
    }
    EXPECT_FALSE (t.sync().modified.load());
}

TEST_F (SyncEngine, FramesThatAreNoReportsAreIgnored)
{
    auto& t = connected();
    auto& sync = t.sync();
    const int preset = sync.ampPreset;

    const thr::Frame frames[] {
        { 1, 0, 0, thr::words ({ 2, 8, 0, 5 }) },               // preset word 5: only 0..4 are presets
        { 1, 0, 1, thr::words ({ 2, 8, 0, 1 }) },               // not the first part
        { 1, 0, 0, thr::words ({ 4, 16, ampUnit, 0x58, 4 }) },  // setting report without its value
        { 1, 0, 0, thr::words ({ 4, 16, 0x999, 0x58, 4, thr::floatBits (0.5f) }) },   // no such unit
        { 1, 0, 0, { 2, 0, 0 } },                               // too short
    };
    for (auto const& f : frames)
        sync.ampFrame (f);

    const std::lock_guard<std::mutex> g (sync.lock);
    EXPECT_TRUE (sync.updates.empty());
    EXPECT_EQ (sync.ampPreset.load(), preset);
    EXPECT_FALSE (sync.readInFlight.load());
}

//==============================================================================
TEST_F (SyncEngine, ModifiedFollowsDisplaySteps)
{
    auto& t = connected();
    ASSERT_FALSE (t.sync().modified.load());

    struct Step { int slot; float value; bool modified; };
    const Step steps[] {
        { s::gain, 0.304f, false },          // still 30 %
        { s::gain, 0.31f, true },
        { s::gain, 0.3f, false },            // back
        { s::gateThreshold, -60.3f, false }, // the same 0.96 dB step as -60
        { s::gateThreshold, -61.0f, true },
        { s::gateThreshold, -60.0f, false },
        { s::reverbType, 1.0f, true },
        { s::reverbType, 2.0f, false },
        { s::guitar, 0.9f, false },          // the volumes belong to no preset
    };
    for (auto const& step : steps)
    {
        t.setPlain (step.slot, step.value);
        ASSERT_TRUE (t.settle());   // a type change reads the unit's settings again
        EXPECT_EQ (t.sync().modified.load(), step.modified) << s::slots[(size_t) step.slot].id << " = " << step.value;
    }

    t.setPlain (s::preset, 0.0f);   // no preset: nothing to compare with
    ASSERT_TRUE (t.settle());
    t.setPlain (s::gain, 0.9f);
    ASSERT_TRUE (t.settle());
    EXPECT_FALSE (t.sync().modified.load());
}

TEST_F (SyncEngine, SettingWritesFollowTheParametersTypes)
{
    auto& t = make();
    auto& sync = t.sync();

    struct Case { int ampModel, fxType, reverbType, slot; std::optional<AmpSetting> expected; };
    const Case cases[] {
        { 21, 0, 0, s::cabinet, std::nullopt },                                // Classic Bass: no cabinet
        { 16, 0, 0, s::cabinet, AmpSetting { mixUnit, 0x107, AmpSetting::Enum } }, // Classic Clean
        { 0, 2, 0, s::fxDepth, std::nullopt },                                 // Phaser has no depth
        { 0, 2, 0, s::fxSpeed, AmpSetting { effectUnit, 0xD4, AmpSetting::Float } },
        { 0, 0, 0, s::fxSpeed, AmpSetting { effectUnit, 0xE4, AmpSetting::Float } },
        { 0, 0, 0, s::fxFeedback, AmpSetting { effectUnit, 0xD6, AmpSetting::Float } },
        { 0, 0, 0, s::reverbPreDelay, std::nullopt },                          // Spring
        { 0, 0, 3, s::reverbPreDelay, AmpSetting { reverbUnit, 0xFC, AmpSetting::Float } },   // Hall
        { 0, 0, 0, s::reverbDecay, AmpSetting { reverbUnit, 0xED, AmpSetting::Float } },
        { 0, 0, 1, s::reverbDecay, AmpSetting { reverbUnit, 0x6B, AmpSetting::Float } },
        { 0, 0, 0, s::gateOn, AmpSetting { mixUnit, 0x104, AmpSetting::Bool } },
        { 0, 0, 0, s::guitar, AmpSetting { thr::volumeUnit, 0x155, AmpSetting::Float } },
        { 0, 0, 0, s::fxType, std::nullopt },
        { 0, 0, 0, s::preset, std::nullopt },
    };
    for (auto const& c : cases)
    {
        t.setPlain (s::ampModel, (float) c.ampModel);
        t.setPlain (s::fxType, (float) c.fxType);
        t.setPlain (s::reverbType, (float) c.reverbType);
        const auto w = sync.settingWrite (c.slot);
        ASSERT_EQ (w.has_value(), c.expected.has_value()) << s::slots[(size_t) c.slot].id;
        if (w)
        {
            EXPECT_EQ (w->setting, *c.expected) << s::slots[(size_t) c.slot].id;
        }
    }
}

TEST_F (SyncEngine, WrittenValuesAreLiftedOntoTheGrid)
{
    auto& t = make();
    auto& sync = t.sync();

    struct Case { int slot; float plain; float sent; };
    const Case cases[] {
        { s::gain, 0.28999f, 0.2901f },
        { s::gain, 0.285f, 0.285f },
        { s::gain, 0.29f, 0.29f },
        { s::gateThreshold, -60.48001f, -60.479f },  // just below the step at -60.48 (37 × 0.96 - 96)
        { s::gateThreshold, -60.00001f, -60.00001f },// mid-step: nothing to lift
        { s::gateThreshold, -96.0f, -96.0f },
        { s::cabinet, 3.0f, 3.0f },
        { s::gateOn, 1.0f, 1.0f },
    };
    for (auto const& c : cases)
    {
        t.setPlain (c.slot, c.plain);
        const auto w = sync.settingWrite (c.slot);
        ASSERT_TRUE (w.has_value());
        EXPECT_FLOAT_EQ (w->value, c.sent) << s::slots[(size_t) c.slot].id << " " << c.plain;
    }
}

TEST_F (SyncEngine, TheExactValueReceivedIsResent)
{
    auto& t = connected();
    const float noisy = 0.28999f;   // as the amplifier stores it
    ASSERT_TRUE (t.amp->turnKnob (ampUnit, 0x58, noisy));
    ASSERT_TRUE (testwait::pumpUntil ([&] { return t.plain (s::gain) == noisy; }));

    const float received = t.param (s::gain).getValue();
    t.setPlain (s::gain, 0.5f);
    EXPECT_FLOAT_EQ (t.sync().settingWrite (s::gain)->value, 0.5f);
    t.param (s::gain).setValueNotifyingHost (received);
    EXPECT_EQ (t.sync().settingWrite (s::gain)->value, noisy);   // not lifted to 0.2901
}

//==============================================================================
TEST_F (SyncEngine, ReadToneDescribesTheCurrentSound)
{
    auto& t = connected ([] (SimulatedThr30& amp) { amp.modify ([] (thr::Thr30State& st) { st.changeType (0x114, 0xFE); }); });

    juce::var tone;
    juce::Result result = juce::Result::fail ("not run");
    std::thread caller ([&] { result = t.sync().readTone (tone); });   // as an operation's worker
    caller.join();
    ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();

    auto* effect = tone["THRGroupFX2Effect"].getDynamicObject();
    ASSERT_NE (effect, nullptr);
    juce::StringArray keys;
    for (auto const& p : effect->getProperties())
        keys.add (p.name.toString());
    EXPECT_EQ (keys.joinIntoString (","), "@asset,@enabled,@wetDry,Freq,Depth,Pre,Feedback");
    EXPECT_EQ (tone["THRGroupFX2Effect"]["@asset"].toString(), "StereoSquareChorus");
    EXPECT_TRUE ((bool) tone["THRGroupFX2Effect"]["@enabled"]);
    EXPECT_TRUE (tone["THRGroupFX2Effect"]["@enabled"].isBool());
    EXPECT_EQ (tone["THRGroupFX4EffectReverb"]["@asset"].toString(), "ReallyLargeHall");
    EXPECT_EQ (tone["THRGroupAmp"]["@asset"].toString(), "THR30_Carmen");
    EXPECT_NEAR ((double) tone["THRGroupAmp"]["Drive"], 0.3, 1e-6);
    EXPECT_TRUE (tone["THRGroupCab"]["SpkSimType"].isInt());
    EXPECT_EQ ((int) tone["THRGroupCab"]["SpkSimType"], 11);
    EXPECT_EQ ((int) tone["THRGroupGate"]["Thresh"], -60);   // a whole number is written as an integer
    EXPECT_EQ ((int) tone["global"]["THRPresetParamTempo"], 110);

    // The tone converts back into the amplifier's own types.
    std::vector<std::pair<unsigned, unsigned>> types;
    std::vector<thr::ToneValue> values;
    ASSERT_TRUE (thr::toneToAmp (tone, types, values).wasOk());
    EXPECT_EQ (types, (std::vector<std::pair<unsigned, unsigned>> { { 0x10C, 0xB2 }, { 0x10E, 0xE6 }, { 0x111, 0xEB }, { 0x114, 0xFE } }));
}

TEST_F (SyncEngine, ReadToneOfAnAmpWithoutCabinet)
{
    // Classic Bass: the amplifier has no cabinet value, so none is asked and the first is named.
    auto& t = connected ([] (SimulatedThr30& amp) { amp.modify ([] (thr::Thr30State& st) { st.changeType (0x10C, 0xB7); }); });

    juce::var tone;
    juce::Result result = juce::Result::fail ("not run");
    std::thread caller ([&] { result = t.sync().readTone (tone); });
    caller.join();
    ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();
    EXPECT_EQ ((int) tone["THRGroupCab"]["SpkSimType"], 0);

    std::vector<std::pair<unsigned, unsigned>> types;
    std::vector<thr::ToneValue> values;
    ASSERT_TRUE (thr::toneToAmp (tone, types, values).wasOk());
    EXPECT_EQ (types.front(), (std::pair<unsigned, unsigned> { 0x10C, 0xB7 }));
}

TEST_F (SyncEngine, ReadToneFailures)
{
    auto& t = connected();

    auto readTone = [&] (juce::var& tone)
    {
        juce::Result result = juce::Result::ok();
        std::thread caller ([&] { result = t.sync().readTone (tone); });
        caller.join();
        return result;
    };

    juce::var tone ("untouched");
    t.amp->addFault ({ SimulatedThr30::FaultAction::Refuse, Req::AskUnitType, 2, 0 });
    EXPECT_EQ (readTone (tone).getErrorMessage(), "unit type: refused by the THR30II");
    EXPECT_EQ (tone.toString(), "untouched");

    t.amp->clearFaults();
    t.amp->addFault ({ SimulatedThr30::FaultAction::Refuse, Req::AskParam, 3, 0 });
    EXPECT_EQ (readTone (tone).getErrorMessage(), "setting: refused by the THR30II");
    EXPECT_EQ (tone.toString(), "untouched");

    // A type the tone model does not know.
    t.amp->clearFaults();
    t.amp->modify ([] (thr::Thr30State& st) { st.current.types[0x114] = 0x105; });
    EXPECT_EQ (readTone (tone).getErrorMessage(), "THRGroupFX4EffectReverb: type 0x105 not supported yet");

    t.amp->unplug();
    ASSERT_TRUE (testwait::pumpUntil ([&] { return ! t.sync().isConnected(); }));
    EXPECT_EQ (readTone (tone).getErrorMessage(), "THR30II not connected");
    EXPECT_EQ (tone.toString(), "untouched");
}

//==============================================================================
TEST_F (SyncEngine, ReopenedProjectSendsItsSoundToTheAmp)
{
    juce::MemoryBlock chunk;
    {
        SyncHarness first;
        ASSERT_TRUE (first.connect());
        first.setPlain (s::preset, 0.0f);       // the sound is no stored preset
        first.setPlain (s::gain, 0.42f);
        first.setPlain (s::reverbType, 3.0f);   // Hall
        first.setPlain (s::reverbPreDelay, 0.35f);
        ASSERT_TRUE (first.settle());
        first.processor->getStateInformation (chunk);
    }

    // Another amplifier (factory state), another instance: the project's sound goes to the amp.
    auto& t = connected();
    t.amp->clearLogs();
    t.processor->setStateInformation (chunk.getData(), (int) chunk.getSize());
    EXPECT_TRUE (testwait::pumpUntil ([&] { return std::abs (ampValue (*t.amp, reverbUnit, 0xFC) - 0.35f) < 1e-6f; }));
    ASSERT_TRUE (t.settle());

    EXPECT_EQ (t.amp->state().unitType (reverbUnit), 0xFEu);
    EXPECT_FLOAT_EQ (ampValue (*t.amp, ampUnit, 0x58), 0.42f);
    EXPECT_FLOAT_EQ (t.plain (s::gain), 0.42f);
    EXPECT_EQ (t.plain (s::reverbType), 3.0f);
    EXPECT_FLOAT_EQ (t.plain (s::reverbPreDelay), 0.35f);
    EXPECT_EQ (t.plain (s::preset), 0.0f);
    EXPECT_EQ (countSent (*t.amp, selectPresetOp), 0);
    EXPECT_FALSE (t.sync().busy.load());
    EXPECT_TRUE (t.sync().ampSynced.load());

    // Loading it again: the amplifier already holds every value, so nothing is written.
    t.amp->clearLogs();
    t.processor->setStateInformation (chunk.getData(), (int) chunk.getSize());
    ASSERT_TRUE (testwait::pumpUntil ([&] { return countSent (*t.amp, thr::opAskParam) > 0; }));
    ASSERT_TRUE (t.settle());
    EXPECT_TRUE (settingWrites (*t.amp).empty());
    EXPECT_EQ (countSent (*t.amp, thr::opSetUnitType), 0);
    EXPECT_FLOAT_EQ (t.plain (s::gain), 0.42f);

    // Once more while the amplifier answers every value question with a NaN: such a value is not
    // what the project holds, so the sound is written again rather than the load failing.
    t.amp->clearLogs();
    t.amp->addFault ({ SimulatedThr30::FaultAction::Garble, Req::AskParam, 0, 0, 0x7fc00000u });
    t.processor->setStateInformation (chunk.getData(), (int) chunk.getSize());
    ASSERT_TRUE (testwait::pumpUntil ([&] { return ! writesOf (*t.amp, ampUnit, 0x58).empty(); }));
    ASSERT_TRUE (t.settle());
    t.amp->clearFaults();
    EXPECT_EQ (writesOf (*t.amp, ampUnit, 0x58), (std::vector<float> { 0.42f }));
    EXPECT_FLOAT_EQ (ampValue (*t.amp, reverbUnit, 0xFC), 0.35f);
    EXPECT_FLOAT_EQ (t.plain (s::gain), 0.42f);
}

TEST_F (SyncEngine, LoadedProjectWithoutAmpSoundReadsTheAmp)
{
    auto& t = connected();
    const auto chunk = [&]
    {
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (*juce::parseXML ("<PARAMETERS ampSynced=\"0\"><PARAM id=\"gain\" value=\"0.9\"/></PARAMETERS>"), block);
        return block;
    }();
    t.amp->clearLogs();
    t.processor->setStateInformation (chunk.getData(), (int) chunk.getSize());
    EXPECT_TRUE (testwait::pumpUntil ([&] { return std::abs (t.plain (s::gain) - 0.3f) < 1e-6f; }));
    ASSERT_TRUE (t.settle());
    EXPECT_TRUE (writesOf (*t.amp, ampUnit, 0x58).empty());   // the loaded value was not sent
    EXPECT_EQ (countSent (*t.amp, askPresetNameOp), 5);
}

//==============================================================================
TEST_F (SyncEngine, OperationsCompleteOnceOnTheMessageThread)
{
    auto& t = connected();
    auto& sync = t.sync();

    std::vector<juce::String> results;
    auto record = [&] (juce::Result const& r)
    {
        EXPECT_TRUE (juce::MessageManager::existsAndIsCurrentThread());
        results.push_back (r.wasOk() ? "ok" : r.getErrorMessage());
    };

    // A settling operation shows its label until the next full read completes; the amplifier
    // holds back its answer to the read's first question until the label has been seen.
    t.amp->addFault ({ SimulatedThr30::FaultAction::Hold, Req::AskUnitType, 1, 0 });
    std::atomic<bool> release { false };
    ASSERT_TRUE (sync.startOperation ([&] { while (! release) std::this_thread::sleep_for (std::chrono::milliseconds (1)); return juce::Result::ok(); },
                                      [&] (juce::Result const&) { sync.requestReadAll (false); },
                                      record, juce::String::fromUTF8 ("Reading the amp\xe2\x80\xa6")));
    EXPECT_FALSE (sync.startOperation ([] { return juce::Result::ok(); }, nullptr, record, {}));   // one at a time
    release = true;
    EXPECT_TRUE (testwait::pumpUntil ([&] { const std::lock_guard<std::mutex> g (sync.lock); return sync.progress.has_value(); }));
    {
        const std::lock_guard<std::mutex> g (sync.lock);
        EXPECT_NEAR (sync.progress->fraction, 5.0 / 6.0, 1e-6);
    }
    EXPECT_TRUE (results.empty());
    ASSERT_TRUE (testwait::pumpUntil ([&] { return t.amp->held() == 1; }));
    t.amp->releaseHeld();
    EXPECT_TRUE (testwait::pumpUntil ([&] { return ! results.empty(); }));
    EXPECT_EQ (results, (std::vector<juce::String> { "ok" }));
    {
        const std::lock_guard<std::mutex> g (sync.lock);
        EXPECT_FALSE (sync.progress.has_value());
    }

    // A failure completes at once; without the amplifier nothing starts.
    results.clear();
    ASSERT_TRUE (sync.startOperation ([] { return juce::Result::fail ("boom"); }, nullptr, record, "label"));
    EXPECT_TRUE (testwait::pumpUntil ([&] { return ! results.empty(); }));
    t.amp->unplug();
    ASSERT_TRUE (testwait::pumpUntil ([&] { return ! sync.isConnected(); }));
    ASSERT_TRUE (sync.startOperation ([] { return juce::Result::ok(); }, nullptr, record, {}));
    EXPECT_TRUE (testwait::pumpUntil ([&] { return results.size() == 2; }));
    EXPECT_EQ (results, (std::vector<juce::String> { "boom", "THR30II not connected" }));
    EXPECT_FALSE (sync.busy.load());
}
