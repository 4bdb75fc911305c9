// The sound library and the amplifier, on the simulated THR30II: a library sound stored in a slot,
// the amp's five presets into the library and back, a backup through the library and back, and
// five presets refused before anything reaches the amp.

#include "OperationSupport.h"
#include "ToneOnAmp.h"

#include "library/SoundLibrary.h"
#include "tests/core/ToneFixtures.h"
#include "thr/BackupFile.h"
#include "thr/PresetFile.h"
#include "thr/Sysex.h"
#include "thr/ToneModel.h"

#include <gtest/gtest.h>

using namespace optest;
using thr::SimulatedThr30;
using Req = thr::Thr30State::Request;

namespace
{
/** The five presets changed away from the factory's, so that a round trip has something to keep. */
void ownPresets (SimulatedThr30& amp)
{
    // Runs on the simulated amp's own state, so the presets are in place without a write through
    // the engine. Slots 1 and 4, counted from 0, get values a test can recognise later.
    amp.modify ([] (thr::Thr30State& st)
    {
        st.presets[1].name = "Sunday";
        // Values are keyed by unit and parameter and held as the bits of a float. This pair is the
        // gain; the pair set in slot 4 is the gate threshold.
        st.presets[1].sound.values[{ 0x10C, 0x58 }] = thr::floatBits (0.37f);
        st.presets[4].sound.values[{ 0x13C, 0x69 }] = thr::floatBits (-58.5f);
    });
}

/** Every preset of the amp changed, and another one selected. */
void scramble (SimulatedThr30& amp)
{
    amp.modify ([] (thr::Thr30State& st)
    {
        for (size_t i = 0; i < 5; ++i)
        {
            // The names run from "Scrambled 0" to "Scrambled 4", so no slot keeps the name the
            // round trip has to bring back.
            st.presets[i].name = "Scrambled " + juce::String ((int) i);
            // Copying slot 0's sound over the others wipes out what ownPresets set: the gain of
            // 0.37 in slot 1 and the gate threshold of -58.5 in slot 4.
            st.presets[i].sound = st.presets[0].sound;
            // A different master for each slot, 0.0, 0.05, 0.10, 0.15 and 0.20, so that presets
            // restored in the wrong order would also show.
            st.presets[i].sound.values[{ 0x10C, 0x4C }] = thr::floatBits (0.05f * (float) i);
        }
        st.recall (3);
    });
}

// Compares names, unit types and values slot by slot. The selected preset and the current sound
// are left out, because a restore after scramble does not bring those back.
void expectSamePresets (thr::Thr30State const& now, thr::Thr30State const& before)
{
    for (size_t i = 0; i < 5; ++i)
    {
        SCOPED_TRACE ("preset " + std::to_string (i + 1));
        EXPECT_EQ (now.presets[i].name, before.presets[i].name);
        EXPECT_EQ (now.presets[i].sound.types, before.presets[i].sound.types);
        EXPECT_EQ (now.presets[i].sound.values, before.presets[i].sound.values);
    }
}

/** The files of a library group, in the library's order. */
std::vector<juce::File> groupFiles (library::SoundLibrary& lib, juce::String const& group)
{
    // The order matters to the callers: presetsOf gets this list, and its entry n ends up in slot
    // n.
    std::vector<juce::File> files;
    for (auto const& e : lib.scan()->entries)
        if (e.group == group)
            files.push_back (e.file);
    return files;
}

/** Whether the amp's sound holds exactly the values the tone puts on the amplifier. */
::testing::AssertionResult holdsTone (thr::Thr30State::Sound const& sound, juce::var const& tone)
{
    const auto difference = toneonamp::differenceFrom (sound, tone);
    return difference.empty() ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << difference;
}

struct LibraryOperations : OperationFixture
{
    // The base class is built first and destroyed last, so the temporary folder exists for as long
    // as the library does.
    library::SoundLibrary lib { temp.file ("Sounds") };
};
} // namespace

TEST_F (LibraryOperations, ALibrarySoundGoesIntoTheSlotChosen)
{
    auto& t = connected (ownPresets);
    const auto tone = tonefixtures::makeTone ("THR10C_Mini", "L6Flanger", "L6DigitalDelay", "SmallRoom1");
    juce::File file;
    ASSERT_TRUE (lib.addSound ({}, "Mini Flange", tone, file).wasOk());

    // The amp is given what was read back from the file, while the checks compare with the tone
    // built above, so a loss in the library's file would show too.
    juce::String name;
    juce::var read;
    ASSERT_TRUE (library::SoundLibrary::readSound (file, name, read).wasOk());
    const auto before = t.amp->state();

    Completions stored;
    // Slots count from 0 here and the preset parameter from 1: slot 2 is shown as 3.
    t.sync().saveSoundToAmp (2, name, read, stored.record());
    expectOnce (stored, "ok");
    ASSERT_TRUE (waitIdle (t));

    const auto amp = t.amp->state();
    EXPECT_EQ (amp.presets[2].name, "Mini Flange");
    EXPECT_TRUE (holdsTone (amp.presets[2].sound, tone));
    // Storing also selects the slot and makes its sound the current one.
    EXPECT_EQ (amp.selected, 2);
    EXPECT_TRUE (holdsTone (amp.current, tone));
    for (size_t i : { 0u, 1u, 3u, 4u })   // the other slots are left alone
    {
        EXPECT_EQ (amp.presets[i].name, before.presets[i].name);
        EXPECT_EQ (amp.presets[i].sound.values, before.presets[i].sound.values);
    }

    // The parameters show the slot and the sound that is in it now.
    EXPECT_EQ (t.plain (ambyc::preset), 3.0f);
    // Held until the end of the test body, so nothing that pumps messages or takes this lock may
    // follow.
    const std::lock_guard<std::mutex> g (t.sync().lock);
    EXPECT_EQ (t.sync().currentPresetName, "Mini Flange");
    EXPECT_EQ (t.sync().presetNames[2], "Mini Flange");
}

TEST_F (LibraryOperations, AmpToLibraryToAmpLeavesTheFivePresetsAsTheyWere)
{
    auto& t = connected (ownPresets);
    const auto original = t.amp->state();

    Completions read;
    juce::String group;
    // The first function receives the presets on the engine's worker and its result decides the
    // outcome; the second reports that outcome on the message thread. The group's name is read
    // only after the completion has come.
    ASSERT_TRUE (t.sync().readPresets ([&] (std::vector<thr::SetlistPreset> const& presets)
                                       {
                                           EXPECT_FALSE (juce::MessageManager::existsAndIsCurrentThread());
                                           return lib.addGroup (library::SoundLibrary::nameForAmpGroup(), presets, group);
                                       },
                                       read.record()));
    expectOnce (read, "ok");
    ASSERT_TRUE (waitIdle (t));
    EXPECT_TRUE (group.startsWith ("Amp 20")) << group;

    const auto files = groupFiles (lib, group);
    ASSERT_EQ (files.size(), 5u);
    // File names begin with the slot's number counted from 1, so index 1 gives "2 Sunday".
    EXPECT_EQ (files[1].getFileName(), "2 Sunday.thrl6p");

    // Without this the comparison at the end would pass even if the restore wrote nothing.
    scramble (*t.amp);
    std::vector<thr::SetlistPreset> five;
    ASSERT_TRUE (library::SoundLibrary::presetsOf (files, five).wasOk());
    Completions restored;
    ASSERT_TRUE (t.sync().restorePresets (five, restored.record()));
    expectOnce (restored, "ok");
    ASSERT_TRUE (waitIdle (t));

    expectSamePresets (t.amp->state(), original);
    // This is the selection scramble made, not the one in the original state: a restore puts back
    // the presets and leaves the selection alone.
    EXPECT_EQ (t.amp->state().selected, 3);   // the preset selected before the restore
}

TEST_F (LibraryOperations, BackupToLibraryToAmpRestoresWhatTheBackupHeld)
{
    auto& t = connected (ownPresets);
    const auto original = t.amp->state();

    const auto backup = temp.file ("Saturday.thrl6a");
    Completions backedUp;
    ASSERT_TRUE (t.sync().backUp (backup, backedUp.record()));
    expectOnce (backedUp, "ok");
    ASSERT_TRUE (waitIdle (t));

    juce::String group;
    ASSERT_TRUE (lib.addBackup (backup, group).wasOk());
    // The group takes the backup file's name without its extension.
    EXPECT_EQ (group, "Saturday");

    scramble (*t.amp);
    std::vector<thr::SetlistPreset> five;
    ASSERT_TRUE (library::SoundLibrary::presetsOf (groupFiles (lib, group), five).wasOk());
    Completions restored;
    ASSERT_TRUE (t.sync().restorePresets (five, restored.record()));
    expectOnce (restored, "ok");
    ASSERT_TRUE (waitIdle (t));

    expectSamePresets (t.amp->state(), original);
}

TEST_F (LibraryOperations, FivePresetsThatCannotAllBeStoredChangeNothing)
{
    // A fresh list on each call, so that each case below has exactly one defect.
    const auto fine = [] { std::vector<thr::SetlistPreset> p;
                           for (auto* n : { "One", "Two", "Three", "Four", "Five" })
                               p.push_back ({ n, tonefixtures::makeTone() });
                           return p; };
    auto four = fine();
    four.pop_back();
    // The defects sit late in the list, here in the fourth preset and below in the fifth. An
    // engine that sent each preset as soon as it had checked it would already have written the
    // earlier ones.
    auto badName = fine();
    badName[3].name = juce::String (juce::CharPointer_UTF8 ("Cr\xc3\xa8me"));
    auto badTone = fine();
    tonefixtures::group (badTone[4].tone, "THRGroupAmp").setProperty ("@asset", "Nobody");

    // A null text means the message is the converter's own, and only the name of the unknown asset
    // is looked for in it.
    struct Case { const char* what; std::vector<thr::SetlistPreset> presets; const char* text; };
    const Case cases[] = {
        { "four sounds", four, "the amp holds 5 presets, not 4" },
        { "a name the amp does not take", badName, "preset name not usable: Cr\xc3\xa8me" },
        { "a tone that does not convert", badTone, nullptr },
    };

    auto& t = connected (ownPresets);
    const auto original = t.amp->state();
    for (auto const& c : cases)
    {
        SCOPED_TRACE (c.what);
        t.amp->clearLogs();
        Completions restored;
        // The call itself is accepted even for unusable presets; the refusal comes through the
        // completion.
        ASSERT_TRUE (t.sync().restorePresets (c.presets, restored.record()));
        ASSERT_TRUE (restored.wait());
        if (c.text != nullptr)
            EXPECT_EQ (restored.last(), juce::String (juce::CharPointer_UTF8 (c.text)));
        else
            EXPECT_TRUE (restored.last().contains ("Nobody")) << restored.last();
        ASSERT_TRUE (waitIdle (t));
        // Uploads, unit types and parameters are the requests that would change a sound. The logs
        // were cleared for this case, so the sum covers this restore alone.
        EXPECT_EQ (received (*t.amp, Req::Upload) + received (*t.amp, Req::SetUnitType) + received (*t.amp, Req::SetParam), 0);
        expectSamePresets (t.amp->state(), original);
    }
}
