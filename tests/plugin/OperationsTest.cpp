// Operations on the simulated THR30II: storing the current sound in a user preset, recalling the
// selected preset again, writing a whole tone, saving and opening preset files, and the rules every
// operation keeps (one completion, none when refused, "THR30II not connected" at start).

#include "OperationSupport.h"

#include "sync/SlotValues.h"
#include "tests/core/ToneFixtures.h"
#include "thr/BackupFile.h"
#include "thr/PresetFile.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace optest;
using synctest::countSent;
using synctest::settingWrites;
namespace s = ambyc;
using thr::SimulatedThr30;
using Req = thr::Thr30State::Request;
using Action = SimulatedThr30::FaultAction;

namespace
{
// ReloadPresetDiscardsTheEdits counts frames with this opcode to show that nothing was selected
// when no preset is chosen.
constexpr uint32_t selectPresetOp = synctest::singleFrame | 0x0E;

/** The slots a sound is made of: everything but the preset and the two volumes. */
bool isSoundSlot (int slot) { return slot != s::preset && slot != s::guitar && slot != s::audio; }

// Takes a snapshot of every slot's plain value, indexed by slot number, so that two moments can be
// compared with one ==. Preset and volume slots are included; a caller that wants the sound alone
// filters with isSoundSlot.
std::array<float, s::numSlots> plains (SyncHarness& h)
{
    std::array<float, s::numSlots> out {};
    for (int slot = 0; slot < s::numSlots; ++slot)
        out[(size_t) slot] = h.plain (slot);
    return out;
}

using Operations = OperationFixture;
} // namespace

//==============================================================================
TEST_F (Operations, StoreIntoPreset3WhilePreset1IsSelected)
{
    auto& t = connected();
    // The preset parameter counts from 1, with 0 for no preset, while saveToAmp and the
    // amplifier's state count from 0. Preset 3 is therefore index 2 in the calls and checks on the
    // amplifier below, but 3.0 in the parameter.
    ASSERT_EQ (t.plain (s::preset), 1.0f);

    // The current sound differs from every stored preset.
    t.setPlain (s::gain, 0.77f);
    t.setPlain (s::fxType, 2.0f);   // Phaser
    t.setPlain (s::fxSpeed, 0.66f);
    // The store works from a settings dump that the amplifier sends, so the edits must have
    // arrived there first. Otherwise the dump could still hold the old sound.
    ASSERT_TRUE (t.settle());
    EXPECT_TRUE (t.sync().modified.load());

    // Starts the count afresh, so that the single SelectPreset expected at the end covers the
    // store alone.
    t.amp->clearLogs();
    Completions done;
    t.sync().saveToAmp (2, "Stored Three", done.record());
    expectOnce (done, "ok");

    // The amplifier plays preset 3, which holds the sound under the new name.
    const auto amp = t.amp->state();
    EXPECT_EQ (amp.selected, 2);
    EXPECT_EQ (amp.presets[2].name, "Stored Three");
    // Effect type 2 arrives as type 0xD0 of unit 0x10E. The two settings below are compared as raw
    // float bits, so a value that was rounded on its way through dump and upload would fail.
    EXPECT_EQ (amp.presets[2].sound.types.at (0x10E), 0xD0u);
    EXPECT_EQ (amp.presets[2].sound.values.at ({ 0x10C, 0x58 }), thr::floatBits (0.77f));
    EXPECT_EQ (amp.presets[2].sound.values.at ({ 0x10E, 0xD4 }), thr::floatBits (0.66f));
    EXPECT_EQ (amp.presets[0].name, "Clean");   // the others stay

    // The selector shows it, named, and once the read is in the sound is not modified.
    EXPECT_EQ (t.plain (s::preset), 3.0f);
    // The completion reports the store itself; the read of the newly selected preset can still be
    // running then. Names, stored sound and the modified flag are looked at only after it has
    // finished.
    ASSERT_TRUE (waitIdle (t));
    {
        // The names and the stored sound are guarded by the sync's lock, which is held for this
        // block only. The modified flag is atomic and is read without it.
        const std::lock_guard<std::mutex> g (t.sync().lock);
        EXPECT_EQ (t.sync().presetNames[2], "Stored Three");
        EXPECT_EQ (t.sync().currentPresetName, "Stored Three");
        EXPECT_EQ (t.sync().storedSound.preset, 3);
    }
    EXPECT_FALSE (t.sync().modified.load());
    EXPECT_FLOAT_EQ (t.plain (s::gain), 0.77f);

    // Showing the stored preset was not sent back as a selection: one, by the operation.
    EXPECT_EQ (received (*t.amp, Req::SelectPreset), 1);
}

TEST_F (Operations, StoreRefusesBadNamesWithoutTalkingToTheAmp)
{
    auto& t = connected();
    t.amp->clearLogs();

    // Valid indices are 0 to 4, so 5 and -1 lie just outside on either side. 64 characters is one
    // too many, the accented letter is outside ASCII, and a tab is ASCII but a control character.
    // A bad index gets the same text as a bad name.
    const std::pair<int, juce::String> cases[] {
        { 5, "Good" },
        { -1, "Good" },
        { 0, juce::String::repeatedString ("x", 64) },
        { 0, juce::String (juce::CharPointer_UTF8 ("Caf\xc3\xa9")) },
        { 0, "" },
        { 0, "Tab\there" },
    };

    for (auto const& [index, name] : cases)
    {
        Completions done;
        t.sync().saveToAmp (index, name, done.record());
        expectOnce (done, "preset name must be 1..63 plain ASCII characters");
        // A refusal has to leave busy clear. If it stayed set, the valid store after the loop
        // would be turned away without a completion.
        EXPECT_FALSE (t.sync().busy.load());
    }

    EXPECT_TRUE (t.amp->received().empty());
    EXPECT_EQ (received (*t.amp, Req::Upload), 0);

    // 63 characters are fine.
    Completions done;
    t.sync().saveToAmp (4, juce::String::repeatedString ("n", 63), done.record());
    expectOnce (done, "ok");
    EXPECT_EQ (t.amp->state().presets[4].name.length(), 63);
}

TEST_F (Operations, StoreFailures)
{
    // Each case makes a different step of the store fail: the dump, the upload, reading the name
    // back, or the selection. The expected text names the step, which shows how far the operation
    // got.
    const FaultCase cases[] {
        { "dump refused", { Action::Refuse, Req::Dump, 0, 0 }, "settings dump: refused by the THR30II" },
        { "upload refused", { Action::Refuse, Req::Upload, 0, 0 }, "preset upload: refused by the THR30II" },
        { "name not read back", { Action::Refuse, Req::AskPresetName, 1, 0 }, "preset name not taken by the THR30II" },
        { "selection refused", { Action::Refuse, Req::SelectPreset, 1, 0 }, "preset selection: refused by the THR30II" },
        { "dump not answered", { Action::Silence, Req::Dump, 0, 0 }, "THR30II did not answer" },
    };

    auto& t = connected();

    for (auto const& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Both waits are needed before a case starts. A store begun without a connection completes
        // with "THR30II not connected", and one begun while another operation runs does not
        // complete at all, so either would hide the fault under test.
        ASSERT_TRUE (testwait::pumpUntil ([&] { return t.sync().isConnected(); }));
        ASSERT_TRUE (waitIdle (t));

        t.amp->addFault (c.fault);
        Completions done;
        t.sync().saveToAmp (1, "Never", done.record());
        expectOnce (done, c.text);
        // The fault goes before the wait, so that it can't strike the requests that follow the
        // failed store or remain for the next case.
        t.amp->clearFaults();
        ASSERT_TRUE (waitIdle (t));
    }

    // Whatever failed, the parameters follow the amplifier again and the amplifier is usable.
    ASSERT_TRUE (testwait::pumpUntil ([&] { return t.sync().isConnected(); }));
    ASSERT_TRUE (waitIdle (t));
    Completions done;
    t.sync().saveToAmp (1, "At Last", done.record());
    expectOnce (done, "ok");
    EXPECT_EQ (t.amp->state().presets[1].name, "At Last");
}

TEST_F (Operations, StoreWithADamagedSettingsDump)
{
    // A name as long as the amplifier takes makes the dump three parts long.
    auto& t = connected ([] (SimulatedThr30& amp)
    {
        // Runs as part of setting up the amplifier, so the long name is there from the first read.
        // Three parts give the faults below a first, a middle and a last one to damage.
        amp.modify ([] (thr::Thr30State& st) { st.presets[0].name = juce::String::repeatedString ("n", 63); });
    });

    const char* const unexpected = "settings dump: unexpected answer";
    // The last number picks the part, counted from 0: 0, 1 and 2 are the first, middle and last.
    // For SwapParts, 1 exchanges that part with the one after it.
    const FaultCase cases[] {
        { "first part lost", { Action::DropPart, Req::Dump, 1, 0, 0, 0 }, unexpected },
        { "middle part lost", { Action::DropPart, Req::Dump, 1, 0, 0, 1 }, unexpected },
        { "last part lost", { Action::DropPart, Req::Dump, 1, 0, 0, 2 }, unexpected },
        { "middle part twice", { Action::RepeatPart, Req::Dump, 1, 0, 0, 1 }, unexpected },
        { "last two parts swapped", { Action::SwapParts, Req::Dump, 1, 0, 0, 1 }, unexpected },
        { "an acknowledgement instead", { Action::Short, Req::Dump, 1, 0, 0, 0 }, unexpected },
    };

    // A new connection would send Activate again, so an unchanged count shows that a damaged
    // answer did not cost the connection.
    const auto activations = received (*t.amp, Req::Activate);
    const auto before = t.amp->state().presets;

    for (auto const& c : cases)
    {
        SCOPED_TRACE (c.what);
        ASSERT_TRUE (waitIdle (t));
        t.amp->addFault (c.fault);
        Completions done;
        t.sync().saveToAmp (1, "Never", done.record());
        expectOnce (done, c.text);
        t.amp->clearFaults();

        // Nothing was uploaded, and the amplifier kept its connection.
        EXPECT_EQ (received (*t.amp, Req::Upload), 0);
        const auto after = t.amp->state().presets;
        // All five presets are compared, not just the target at index 1, so a store that wrote to
        // the wrong place would be noticed too.
        for (size_t i = 0; i < 5; ++i)
        {
            EXPECT_EQ (after[i].name, before[i].name);
            EXPECT_EQ (after[i].sound.values, before[i].sound.values);
        }
        EXPECT_EQ (received (*t.amp, Req::Activate), activations);
    }

    // A part sent twice after the answer was whole harms nothing.
    ASSERT_TRUE (waitIdle (t));
    // Part 2 is the last, so its copy comes when the dump is already complete. The middle part
    // repeated in the table above comes while parts are still being collected, and that does fail
    // the store.
    t.amp->addFault ({ Action::RepeatPart, Req::Dump, 1, 0, 0, 2 });
    Completions done;
    t.sync().saveToAmp (1, "At Last", done.record());
    expectOnce (done, "ok");
    EXPECT_EQ (t.amp->state().presets[1].name, "At Last");
    EXPECT_EQ (received (*t.amp, Req::Activate), activations);
}

TEST_F (Operations, StoreAfterALateAcknowledgement)
{
    auto& t = connected();

    // An edit's write is answered twice, the second time only once the store has asked for the
    // settings dump and before the dump's first part.
    t.amp->addFault ({ Action::Duplicate, Req::SetParam, 1 });
    t.setPlain (s::gain, 0.71f);
    ASSERT_TRUE (waitIdle (t));
    // The sync counts as idle although the second acknowledgement is still held back: the first
    // one was enough to finish the write.
    ASSERT_EQ (t.amp->held(), 1);

    // Holding the dump's answer as well lets the test choose the moment of delivery. Both held
    // messages then go out together, the old acknowledgement ahead of the dump.
    t.amp->addFault ({ Action::Hold, Req::Dump, 1 });
    Completions done;
    t.sync().saveToAmp (1, "Late", done.record());
    // Two held messages mean that the store has asked for its dump. Releasing earlier would
    // deliver the acknowledgement before the request and miss the case. The store has to pass over
    // it and still take the dump, unlike an acknowledgement sent in place of the dump, which is an
    // error.
    ASSERT_TRUE (testwait::pumpUntil ([&] { return t.amp->held() == 2; }));
    EXPECT_EQ (t.amp->releaseHeld(), 2);
    expectOnce (done, "ok");
    EXPECT_EQ (t.amp->state().presets[1].name, "Late");
}

TEST_F (Operations, ReloadPresetDiscardsTheEdits)
{
    auto& t = connected();
    t.setPlain (s::gain, 0.9f);
    ASSERT_TRUE (t.settle());
    ASSERT_TRUE (t.sync().modified.load());
    // Confirms that the edit is on the amplifier, so the recall has to undo it on both sides and
    // not only in the parameters.
    ASSERT_FLOAT_EQ ((float) *t.amp->state().value (0x10C, 0x58), 0.9f);

    // This call takes no completion and returns nothing that is checked, so settling is how the
    // test learns that the recall is through.
    t.sync().reloadPreset();
    ASSERT_TRUE (t.settle());
    EXPECT_FLOAT_EQ (t.plain (s::gain), 0.3f);   // preset 1 "Clean" as stored
    EXPECT_FLOAT_EQ ((float) *t.amp->state().value (0x10C, 0x58), 0.3f);
    EXPECT_FALSE (t.sync().modified.load());

    // With no preset selected there is nothing to recall.
    t.setPlain (s::preset, 0.0f);
    ASSERT_TRUE (t.settle());
    // The first recall and the change to preset 0 lie behind this point, so the count below sees
    // only what the second call sends.
    t.amp->clearLogs();
    t.sync().reloadPreset();
    ASSERT_TRUE (t.settle());
    EXPECT_EQ (countSent (*t.amp, selectPresetOp), 0);
}

//==============================================================================
TEST_F (Operations, WriteTone)
{
    auto& t = connected();
    auto& sync = t.sync();

    // Every type and setting lands on the amplifier exactly.
    const auto tone = tonefixtures::makeTone ("THR10C_DC30", "Phaser", "L6DigitalDelay", "StandardSpring");
    // writeTone hands its result back directly instead of calling a completion, so it is run
    // through onWorker, which returns that result here.
    ASSERT_TRUE (onWorker ([&] { return sync.writeTone (tone); }).wasOk());
    {
        std::vector<std::pair<unsigned, unsigned>> types;
        std::vector<thr::ToneValue> values;
        // The expected values come from the same conversion the program uses. This part therefore
        // checks that they reach the amplifier, not that the conversion itself is right.
        ASSERT_TRUE (thr::toneToAmp (tone, types, values).wasOk());
        const auto amp = t.amp->state();
        for (auto const& [unit, type] : types)
            EXPECT_EQ (*amp.unitType (unit), type);
        // The amplifier keeps floats in 32 bits, so a float setting is narrowed the same way
        // before comparing: 0.3 becomes about 0.30000001. Other kinds are compared as they are.
        for (auto const& v : values)
            EXPECT_EQ (*amp.value (v.unit, v.param), v.kind == AmpSetting::Float ? (double) (float) v.value : v.value)
                << std::hex << v.unit << "/" << v.param;
    }

    // A bass amp has no cabinet: the tone's cabinet is not written, everything else is.
    const auto bass = tonefixtures::makeTone ("THR10_Bass_Mesa");
    ASSERT_TRUE (onWorker ([&] { return sync.writeTone (bass); }).wasOk());
    EXPECT_EQ (*t.amp->state().unitType (0x10C), 0xABu);
}

TEST_F (Operations, WriteToneFailures)
{
    auto& t = connected();
    auto& sync = t.sync();

    // setUp receives both the amplifier and the tone, because a case may spoil either one before
    // the write.
    struct Case
    {
        const char* what;
        std::function<void (SimulatedThr30&, juce::var&)> setUp;
        juce::String text;
    };

    // Setting a value and reading it back are separate requests, hence "refused" for the one and
    // "not taken" for the other. 0x7fc00000 is the bit pattern of a float NaN, which equals
    // nothing, not even itself.
    const Case cases[] {
        { "type refused", [] (SimulatedThr30& a, juce::var&) { a.addFault ({ Action::Refuse, Req::SetUnitType, 2, 0 }); },
          "unit type: refused by the THR30II" },
        { "type not read back", [] (SimulatedThr30& a, juce::var&) { a.addFault ({ Action::Refuse, Req::AskUnitType, 1, 0 }); },
          "unit type not taken by the THR30II" },
        { "setting refused", [] (SimulatedThr30& a, juce::var&) { a.addFault ({ Action::Refuse, Req::SetParam, 5, 0 }); },
          "setting: refused by the THR30II" },
        { "setting not read back", [] (SimulatedThr30& a, juce::var&) { a.addFault ({ Action::Refuse, Req::AskParam, 3, 0 }); },
          "setting not taken by the THR30II" },
        { "setting read back as no number", [] (SimulatedThr30& a, juce::var&) { a.addFault ({ Action::Garble, Req::AskParam, 3, 0, 0x7fc00000u }); },
          "setting not taken by the THR30II" },
        { "0.5 stored as 0.49999997", [] (SimulatedThr30& a, juce::var& tone)
          {
              // 0.49999997 is the float right below 0.5. Expecting an error for it shows that the
              // read-back is compared without a tolerance. Drive is set to 0.5 so that the tone
              // surely contains the value concerned.
              a.modify ([] (thr::Thr30State& st) { st.storesHalfBelow = true; });
              tonefixtures::group (tone, "THRGroupAmp").setProperty ("Drive", 0.5);
          },
          "setting not taken by the THR30II" },
        { "not a tone", [] (SimulatedThr30&, juce::var& tone) { tone.getDynamicObject()->removeProperty ("THRGroupGate"); },
          "group THRGroupGate missing" },
        { "unplugged", [] (SimulatedThr30& a, juce::var&) { a.unplug(); }, "THR30II not connected" },
    };

    // The cases share one amplifier. Faults and storesHalfBelow are reset after each, but
    // unplugging is not undone, so that case has to stay last.
    for (auto const& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Each case gets a new tone, since setUp may change it or remove a group from it.
        auto tone = tonefixtures::makeTone ("THR30_Blondie");
        c.setUp (*t.amp, tone);
        EXPECT_EQ (onWorker ([&] { return sync.writeTone (tone); }).getErrorMessage(), c.text);
        t.amp->clearFaults();
        t.amp->modify ([] (thr::Thr30State& st) { st.storesHalfBelow = false; });
    }
}

//==============================================================================
TEST_F (Operations, SavedPresetFileOpensToTheSameSound)
{
    auto& t = connected();

    // A sound of its own: Classic Crunch, Phaser, Digital Delay, Room, values off the factory ones.
    t.setPlain (s::preset, 0.0f);
    t.setPlain (s::ampModel, 17.0f);
    t.setPlain (s::fxType, 2.0f);
    t.setPlain (s::echoType, 1.0f);
    t.setPlain (s::reverbType, 1.0f);
    t.setPlain (s::gain, 0.61f);
    t.setPlain (s::cabinet, 5.0f);
    t.setPlain (s::fxSpeed, 0.27f);
    t.setPlain (s::gateThreshold, -41.5f);
    t.setPlain (s::echoOn, 1.0f);
    ASSERT_TRUE (t.settle());
    // Two references are kept: the parameters as the user sees them and the raw values the
    // amplifier holds. The reopened file has to restore both.
    const auto saved = plains (t);
    const auto savedSound = t.amp->state().current;

    const auto file = temp.file ("My Sound.thrl6p");
    Completions done;
    t.sync().savePresetFile (file, "My Sound", done.record());
    expectOnce (done, "ok");
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_EQ (t.amp->state().current.values, savedSound.values);   // saving changes nothing

    // Another sound, on both sides.
    t.setPlain (s::ampModel, 3.0f);
    t.setPlain (s::fxType, 0.0f);
    t.setPlain (s::gain, 0.2f);
    t.setPlain (s::cabinet, 9.0f);
    t.setPlain (s::gateThreshold, -70.0f);
    ASSERT_TRUE (t.settle());
    // Without a real difference here, an open that did nothing would pass the checks below.
    ASSERT_NE (t.amp->state().current.values, savedSound.values);

    // The result says only that the file was accepted. The values travel to the amplifier
    // afterwards, which is why the test settles before looking.
    ASSERT_TRUE (t.sync().openPresetFile (file).wasOk());
    ASSERT_TRUE (t.settle());

    EXPECT_EQ (t.plain (s::preset), 0.0f);
    EXPECT_FALSE (t.sync().modified.load());
    {
        const std::lock_guard<std::mutex> g (t.sync().lock);
        EXPECT_EQ (t.sync().currentPresetName, "My Sound");
    }
    for (int slot = 0; slot < s::numSlots; ++slot)
        if (isSoundSlot (slot))
        {
            // Parameters are allowed a tiny difference, but the amplifier's raw values below have
            // to match exactly. Preset and volumes are left out because they are not part of a
            // sound.
            EXPECT_NEAR (t.plain (slot), saved[(size_t) slot], 1.0e-5) << s::slots[(size_t) slot].id;
        }

    const auto amp = t.amp->state().current;
    EXPECT_EQ (amp.types, savedSound.types);
    EXPECT_EQ (amp.values, savedSound.values);

    // The file as an independent decoder sees it.
    if (! pythonAvailable())
        GTEST_SKIP() << "python3 not found; the file was not checked by the independent decoder";
    // This comes last on purpose: without Python the test is skipped only after the comparisons of
    // the sound have run.
    const auto check = checkFiles (temp.folder);
    EXPECT_EQ (check.exitCode, 0) << check.output;
}

TEST_F (Operations, OpenedFileSendsTypesFirstAndItsExactValues)
{
    auto& t = connected();

    auto tone = tonefixtures::makeTone ("THR30_Carmen", "Phaser");
    tonefixtures::group (tone, "THRGroupAmp").setProperty ("Drive", 0.3);   // what the amp already holds
    const auto file = temp.file ("Swirl.thrl6p");
    ASSERT_TRUE (thr::writePresetFile (file, "", tone).wasOk());

    t.amp->clearLogs();
    ASSERT_TRUE (t.sync().openPresetFile (file).wasOk());
    ASSERT_TRUE (t.settle());

    {
        const std::lock_guard<std::mutex> g (t.sync().lock);
        EXPECT_EQ (t.sync().currentPresetName, "Swirl");   // an empty name takes the file's
    }

    // The effect type goes before the effect's settings; an unchanged value is sent too.
    const auto sent = synctest::sentRequests (*t.amp);
    // Gives the position of the first matching request in sending order, or -1 if there is none.
    auto firstIndex = [&] (std::function<bool (synctest::Sent const&)> const& match)
    {
        for (size_t i = 0; i < sent.size(); ++i)
            if (match (sent[i]))
                return (int) i;
        return -1;
    };
    const int type = firstIndex ([] (auto& r) { return r.op == thr::opSetUnitType && r.words == std::vector<uint32_t> { 0x10E, 0xD0 }; });
    const int speed = firstIndex ([] (auto& r) { return r.op == thr::opSetParam && r.words[0] == 0x10E && r.words[1] == 0xD4; });
    // Both must have been found before their order means anything: a missing type has index -1,
    // which would count as earlier than any speed.
    ASSERT_GE (type, 0);
    ASSERT_GE (speed, 0);
    EXPECT_LT (type, speed);

    auto writes = settingWrites (*t.amp);
    const auto drive = std::find_if (writes.begin(), writes.end(), [] (auto& w) { return w.words[0] == 0x10C && w.words[1] == 0x58; });
    ASSERT_NE (drive, writes.end());
    // In a setting write, words 0 and 1 are the unit and the setting, and word 3 holds the value
    // as float bits.
    EXPECT_EQ (drive->words[3], thr::floatBits (0.3f));

    // The gate threshold is sent exactly as the file has it, not put on the 0.96 dB grid.
    EXPECT_EQ (*t.amp->state().rawValue (0x13C, 0x69), thr::floatBits (-60.25f));
}

TEST_F (Operations, OpenedValuesOutsideTheParametersRangesAreClamped)
{
    auto& t = connected();

    auto tone = tonefixtures::makeTone();
    // 1.0e300 is a valid double but far beyond the largest float, about 3.4e38, so the limit has
    // to be applied before the value is narrowed.
    tonefixtures::group (tone, "THRGroupAmp").setProperty ("Drive", 1.0e300);
    tonefixtures::group (tone, "THRGroupGate").setProperty ("Thresh", -7.5e12);
    tonefixtures::group (tone, "THRGroupCab").setProperty ("SpkSimType", 99);
    const auto file = temp.file ("Loud.thrl6p");
    // Writing keeps the extreme values, so the clamping seen below belongs to opening the file.
    ASSERT_TRUE (thr::writePresetFile (file, "Loud", tone).wasOk());

    ASSERT_TRUE (t.sync().openPresetFile (file).wasOk());
    ASSERT_TRUE (t.settle());

    EXPECT_EQ (t.plain (s::gain), 1.0f);
    EXPECT_EQ (t.plain (s::gateThreshold), -96.0f);
    EXPECT_EQ (t.plain (s::cabinet), 16.0f);

    // Counts the writes found, because the loop would pass without checking anything if neither
    // were sent. Two means that drive and threshold each went out once. The cabinet is checked
    // through its parameter only.
    int seen = 0;
    for (auto const& w : settingWrites (*t.amp))
    {
        if (w.words[0] == 0x10C && w.words[1] == 0x58)
        {
            EXPECT_EQ (w.words[3], thr::floatBits (1.0f));
            ++seen;
        }
        if (w.words[0] == 0x13C && w.words[1] == 0x69)
        {
            EXPECT_EQ (w.words[3], thr::floatBits (-96.0f));
            ++seen;
        }
    }
    EXPECT_EQ (seen, 2);
}

TEST_F (Operations, OpenFailuresChangeNothing)
{
    auto& t = connected();

    // Writes the JSON as given, without the program's own preset writer, so that a damaged
    // structure can reach the disk.
    auto writeJson = [&] (juce::String const& name, juce::var const& root)
    {
        const auto f = temp.file (name);
        f.replaceWithText (juce::JSON::toString (root));
        return f;
    };
    // Starts from a complete, valid preset and applies a single change, so the error can only come
    // from that change.
    auto presetFile = [&] (std::function<void (juce::var&)> change)
    {
        auto root = thr::makePresetFile ("P", tonefixtures::makeTone());
        change (root);
        return writeJson ("p.thrl6p", root);
    };

    struct Case
    {
        const char* what;
        // The file is made when its case runs, not when the table is built. Several cases write
        // the same p.thrl6p, and built in advance they would all open the last version.
        std::function<juce::File()> file;
        juce::String text;   // a text ending in "*" is a prefix
    };

    const auto missing = temp.file ("nowhere.thrl6p");
    const Case cases[] {
        { "missing", [&] { return missing; }, "file not found: " + missing.getFullPathName() },
        { "folder", [&] { return temp.folder; }, "file not found: " + temp.folder.getFullPathName() },
        { "not JSON", [&] { auto f = temp.file ("text.thrl6p"); f.replaceWithText ("Dear amp,"); return f; }, "not a JSON file: *" },
        { "backup file", [&] { return writeJson ("b.thrl6a", thr::makeBackup ("b", {}, 0)); }, "not a single preset file (schema 'L6Setlist')" },
        { "no tone", [&] { return presetFile ([] (juce::var& r) { r["data"].getDynamicObject()->removeProperty ("tone"); }); },
          "not a THR preset (no tone block)" },
        { "device 7", [&] { return presetFile ([] (juce::var& r) { r["data"].getDynamicObject()->setProperty ("device", 7); }); },
          "preset for another amp (device 7)" },
        { "device as text", [&] { return presetFile ([] (juce::var& r) { r["data"].getDynamicObject()->setProperty ("device", "2359298"); }); },
          "preset for another amp (no device)" },
        { "tone without gate", [&] { return presetFile ([] (juce::var& r) { r["data"]["tone"].getDynamicObject()->removeProperty ("THRGroupGate"); }); },
          "group THRGroupGate missing" },
    };

    const auto before = plains (t);
    t.amp->clearLogs();

    for (auto const& c : cases)
    {
        const auto error = t.sync().openPresetFile (c.file()).getErrorMessage();
        EXPECT_TRUE (matchesText (error, c.text)) << c.what;
    }

    // While an operation runs nothing is opened.
    const auto good = temp.file ("good.thrl6p");
    ASSERT_TRUE (thr::writePresetFile (good, "Good", tonefixtures::makeTone ("THR10_Lead")).wasOk());
    // The delay keeps the save running long enough for the open to be tried in the middle of it.
    // The open reports "busy" at once, and the save still completes normally.
    t.amp->setLatency (20);
    Completions done;
    t.sync().savePresetFile (temp.file ("other.thrl6p"), "Other", done.record());
    EXPECT_EQ (t.sync().openPresetFile (good).getErrorMessage(), "busy");
    expectOnce (done, "ok");
    t.amp->setLatency (0);

    ASSERT_TRUE (t.settle());
    // Settling first gives a change that slipped through time to show itself in the parameters and
    // in the amplifier's log.
    EXPECT_EQ (plains (t), before);
    EXPECT_TRUE (settingWrites (*t.amp).empty());
    EXPECT_EQ (countSent (*t.amp, thr::opSetUnitType), 0);
}

TEST_F (Operations, FailedSaveLeavesTheFileAsItWas)
{
    auto& t = connected();
    const auto file = temp.file ("Kept.thrl6p");
    // The save replaces an existing file here, so a failure that had already emptied or removed it
    // would show up in the content.
    ASSERT_TRUE (file.replaceWithText ("the old content"));

    const FaultCase cases[] {
        { "setting refused", { Action::Refuse, Req::AskParam, 4, 0 }, "setting: refused by the THR30II" },
        // A float that is not a number would be written as null: the file is not made.
        { "setting no number", { Action::Garble, Req::AskParam, 4, 0, 0x7fc00000u }, "setting: unexpected answer" },
    };
    for (auto const& c : cases)
    {
        SCOPED_TRACE (c.what);
        t.amp->clearFaults();
        t.amp->addFault (c.fault);
        Completions failed;
        t.sync().savePresetFile (file, "Kept", failed.record());
        expectOnce (failed, c.text);
        EXPECT_EQ (file.loadFileAsString(), "the old content");
        ASSERT_TRUE (waitIdle (t));
    }
    // With no fault left, the next failure can only come from the disk.
    t.amp->clearFaults();

    // A file that cannot be written.
    const auto unwritable = temp.file ("no such folder").getChildFile ("x.thrl6p");
    Completions failed;
    t.sync().savePresetFile (unwritable, "X", failed.record());
    expectOnce (failed, "could not write " + unwritable.getFullPathName() + ": no such folder");
    EXPECT_FALSE (unwritable.exists());
}

//==============================================================================
TEST_F (Operations, EveryOperationFailsOnceWhenTheAmpIsNotConnected)
{
    // Replaces the fixture's harness with one whose amplifier is unplugged from the start.
    // connected() is not used, since this test needs the opposite.
    h = std::make_unique<SyncHarness> ([] (SimulatedThr30& amp) { amp.unplug(); });
    auto& sync = h->sync();
    testwait::pump (50);
    ASSERT_FALSE (sync.isConnected());

    // No backup has been made at this path. restore still reports the missing connection, so that
    // is what the caller hears about first.
    const auto backup = temp.file ("b.thrl6a");

    // Wraps the four operations into one call shape. backUp and restore also return whether they
    // were started: true here, although the operation then fails, and false in the next test,
    // where another one is running.
    const std::pair<const char*, std::function<void (AmpSync::Completion)>> starts[] {
        { "saveToAmp", [&] (auto done) { sync.saveToAmp (0, "Name", done); } },
        { "savePresetFile", [&] (auto done) { sync.savePresetFile (temp.file ("p.thrl6p"), "P", done); } },
        { "backUp", [&] (auto done) { EXPECT_TRUE (sync.backUp (temp.file ("b.thrl6a"), done)); } },
        { "restore", [&] (auto done) { EXPECT_TRUE (sync.restore (backup, done)); } },
    };

    for (auto const& [what, start] : starts)
    {
        SCOPED_TRACE (what);
        Completions done;
        start (done.record());
        EXPECT_TRUE (done.results.empty());   // not at once: on the next tick
        expectOnce (done, "THR30II not connected");
        EXPECT_FALSE (sync.busy.load());
    }
    EXPECT_FALSE (temp.file ("p.thrl6p").exists());
}

TEST_F (Operations, AnOperationRefusedWhileAnotherRunsNeverCompletes)
{
    auto& t = connected();
    t.amp->setLatency (5);

    Completions first, save, file, backup, restore, badName;
    t.sync().saveToAmp (0, "First", first.record());
    ASSERT_TRUE (t.sync().busy.load());

    t.sync().saveToAmp (1, "Second", save.record());
    // Both index and name are invalid, yet no complaint arrives: a running operation is noticed
    // before the arguments are judged.
    t.sync().saveToAmp (9, "", badName.record());
    t.sync().savePresetFile (temp.file ("p.thrl6p"), "P", file.record());
    EXPECT_FALSE (t.sync().backUp (temp.file ("b.thrl6a"), backup.record()));
    EXPECT_FALSE (t.sync().restore (temp.file ("b.thrl6a"), restore.record()));

    expectOnce (first, "ok");
    ASSERT_TRUE (waitIdle (t));
    // Waits on after the first store has finished, so that a late completion from a refused
    // operation would still be caught.
    testwait::pump (100);
    for (auto* c : { &save, &file, &backup, &restore, &badName })
        EXPECT_TRUE (c->results.empty());
    // "Crunch" is the name preset 2 started with, so the refused second store was not carried out
    // later either.
    EXPECT_EQ (t.amp->state().presets[1].name, "Crunch");
    EXPECT_FALSE (temp.file ("p.thrl6p").exists());
}
