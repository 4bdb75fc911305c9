// Backup and restore of the five user presets on the simulated THR30II: the round trip, the
// progress reports, every check of a restored file, the amplifier failing, and the amplifier
// unplugged while an operation runs or settles.

#include "OperationSupport.h"

#include "tests/core/ToneFixtures.h"
#include "thr/BackupFile.h"
#include "thr/Crc32.h"
#include "thr/JsonText.h"
#include "thr/PresetFile.h"

#include <gtest/gtest.h>

using namespace optest;
namespace s = ambyc;
using thr::SimulatedThr30;
using Req = thr::Thr30State::Request;
using Fault = SimulatedThr30::Fault;
using Action = SimulatedThr30::FaultAction;

namespace
{
/** The factory presets, the fifth (on a bass amp, which has no cabinet) with values off their
    defaults. */
void tweakedPresets (SimulatedThr30& amp)
{
    amp.modify ([] (thr::Thr30State& st)
    {
        st.presets[4].sound.values[{ 0x10C, 0x58 }] = thr::floatBits (0.44f);
        st.presets[4].sound.values[{ 0x13C, 0x69 }] = thr::floatBits (-61.92f);
    });
}

std::vector<thr::SetlistPreset> fixturePresets()
{
    return { { "One", tonefixtures::makeTone ("THR30_Carmen") },
             { "Two", tonefixtures::makeTone ("THR10C_Mini", "L6Flanger", "L6DigitalDelay", "SmallRoom1") },
             { "Three", tonefixtures::makeTone ("THR10_Lead", "Phaser", "TapeEcho", "LargePlate1") },
             { "Four", tonefixtures::makeTone ("THR30_FLead", "BiasTremolo") },
             { "Five", tonefixtures::makeTone ("THR10_Bass_Mesa") } };
}

/** A backup envelope around a setlist changed by change. */
juce::var envelopeWith (std::function<void (juce::var& setlist)> const& change)
{
    auto setlist = thr::makeSetlist ("changed", fixturePresets());
    change (setlist);
    const auto text = thr::toJsonText (setlist);
    return thr::makeBackupEnvelope ("changed", juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()), 0);
}

juce::var& presetAt (juce::var& setlist, int i) { return setlist["presets"].getArray()->getReference (i); }

int amplifierWrites (SimulatedThr30 const& amp)
{
    return received (amp, Req::Upload) + received (amp, Req::SetUnitType) + received (amp, Req::SetParam)
         + received (amp, Req::Dump);
}

struct BackupRestore : OperationFixture
{
    SyncHarness& connected (int answerTimeoutMs = 1000)
    {
        return OperationFixture::connected (tweakedPresets, answerTimeoutMs);
    }

    /** The progress reports of one operation, in order, until it completes (the last one is the
        report seen when the completion came: none). With an amplifier that holds back answers,
        each held answer is released once the report of that moment has been seen, so that none
        is missed however slowly this thread runs. */
    static std::vector<std::pair<juce::String, float>> progressOf (AmpSync& sync, Completions& done,
                                                                     std::function<void (juce::String const&)> const& onReport = {},
                                                                     SimulatedThr30* releasing = nullptr)
    {
        std::vector<std::pair<juce::String, float>> seen;
        const auto end = juce::Time::getMillisecondCounterHiRes() + testwait::patienceMs;
        for (;;)
        {
            // A held answer means the worker waits: the report read now is the one before it.
            const bool waiting = releasing != nullptr && releasing->held() > 0;
            float fraction = 0.0f;
            const auto text = progressText (sync, &fraction);
            if ((! seen.empty() || text.isNotEmpty()) && (seen.empty() || seen.back() != std::make_pair (text, fraction)))
            {
                seen.emplace_back (text, fraction);
                if (onReport)
                    onReport (text);
            }
            if (! done.results.empty() || juce::Time::getMillisecondCounterHiRes() > end)
                return seen;
            if (waiting)
                releasing->releaseHeld();
            testwait::pump (1);
        }
    }
};
} // namespace

//==============================================================================
TEST_F (BackupRestore, RoundTripBringsBackPresetsNamesAndSelection)
{
    auto& t = connected();
    const auto original = t.amp->state();

    const auto file = temp.file ("THR30II backup.thrl6a");
    Completions backedUp;
    ASSERT_TRUE (t.sync().backUp (file, backedUp.record()));
    expectOnce (backedUp, "ok");
    ASSERT_TRUE (waitIdle (t));

    // The file carries its name in both meta objects.
    juce::var root;
    ASSERT_TRUE (thr::parseJsonFile (file, root).wasOk());
    EXPECT_EQ (root["meta"]["name"].toString(), "THR30II backup");
    std::vector<thr::SetlistPreset> presets;
    ASSERT_TRUE (thr::checkBackup (root, presets).wasOk());
    ASSERT_EQ (presets.size(), 5u);
    EXPECT_EQ (presets[3].name, "Hi Gain");

    // The project's sound is back on the amplifier: preset 1 as it was.
    EXPECT_EQ (t.amp->state().selected, 0);
    EXPECT_EQ (t.plain (s::preset), 1.0f);

    // Every preset changes, and the amplifier now plays preset 3.
    t.amp->modify ([] (thr::Thr30State& st)
    {
        for (int i = 0; i < 5; ++i)
        {
            st.presets[(size_t) i].name = "Changed " + juce::String (i + 1);
            st.presets[(size_t) i].sound = st.presets[3].sound;
            st.presets[(size_t) i].sound.values[{ 0x10C, 0x4C }] = thr::floatBits (0.1f * (float) i);
        }
        st.recall (2);
    });

    Completions restored;
    ASSERT_TRUE (t.sync().restore (file, restored.record()));
    expectOnce (restored, "ok");

    const auto amp = t.amp->state();
    for (size_t i = 0; i < 5; ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (amp.presets[i].name, original.presets[i].name);
        EXPECT_EQ (amp.presets[i].sound.types, original.presets[i].sound.types);
        EXPECT_EQ (amp.presets[i].sound.values, original.presets[i].sound.values);
    }
    EXPECT_EQ (amp.selected, 2);

    // The parameters follow: preset 3 "Lead", as stored.
    EXPECT_EQ (t.plain (s::preset), 3.0f);
    EXPECT_FLOAT_EQ (t.plain (s::gain), 0.75f);
    EXPECT_FALSE (t.sync().modified.load());
    {
        const std::lock_guard<std::mutex> g (t.sync().lock);
        EXPECT_EQ (t.sync().currentPresetName, "Lead");
        for (size_t i = 0; i < 5; ++i)
            EXPECT_EQ (t.sync().presetNames[i], original.presets[i].name);
    }

    // The file as an independent decoder sees it.
    if (! pythonAvailable())
        GTEST_SKIP() << "python3 not found; the file was not checked by the independent decoder";
    const auto check = checkFiles (temp.folder);
    EXPECT_EQ (check.exitCode, 0) << check.output;
}

TEST_F (BackupRestore, ProgressReportsArriveInOrder)
{
    auto& t = connected();
    auto& sync = t.sync();
    const auto file = temp.file ("progress.thrl6a");

    // Each report is followed by a request whose answer the amplifier holds back until the report
    // has been seen: every preset's selection, and the selection that sends the project's sound.
    t.amp->addFault ({ Action::Hold, Req::SelectPreset, 0, 0 });
    Completions backedUp;
    ASSERT_TRUE (sync.backUp (file, backedUp.record()));
    const auto backup = progressOf (sync, backedUp, {}, t.amp);
    expectOnce (backedUp, "ok");

    std::vector<std::pair<juce::String, float>> expected;
    for (int n = 1; n <= 5; ++n)
        expected.emplace_back ("Backing up preset " + juce::String (n) + " of 5" + ellipsis(), (float) (n - 1) / 6.0f);
    expected.emplace_back ("Sending the project sound" + ellipsis(), 5.0f / 6.0f);
    expected.emplace_back ("", -1.0f);
    EXPECT_EQ (backup, expected);

    ASSERT_TRUE (waitIdle (t));
    t.amp->clearFaults();

    // Each preset's first type write, and the question about the selected preset that the read
    // after the restore starts with.
    t.amp->addFault ({ Action::Hold, Req::SetUnitType, 0, 0 });
    t.amp->addFault ({ Action::Hold, Req::AskSystem, 0, 0 });
    Completions restored;
    ASSERT_TRUE (sync.restore (file, restored.record()));
    const auto restore = progressOf (sync, restored, {}, t.amp);
    expectOnce (restored, "ok");

    expected.clear();
    for (int i = 0; i < 5; ++i)
        expected.emplace_back ("Restoring preset " + juce::String (i + 1) + " of 5" + ellipsis(), (float) i / 6.0f);
    expected.emplace_back ("Reading the amp" + ellipsis(), 5.0f / 6.0f);
    expected.emplace_back ("", -1.0f);
    EXPECT_EQ (restore, expected);
}

//==============================================================================
TEST_F (BackupRestore, EveryCheckOfTheFileComesBeforeTheAmp)
{
    auto& t = connected();

    auto write = [&] (juce::String const& name, juce::String const& text)
    {
        const auto f = temp.file (name);
        f.replaceWithText (text);
        return f;
    };
    auto envelope = [&] (std::function<void (juce::var&)> const& change)
    {
        auto e = thr::makeBackup ("good", fixturePresets(), 0);
        change (e);
        return write ("backup.thrl6a", juce::JSON::toString (e));
    };
    auto compression = [] (juce::var& e) -> juce::DynamicObject& { return *e["compression"].getDynamicObject(); };
    auto setlist = [&] (std::function<void (juce::var&)> const& change)
    {
        return write ("backup.thrl6a", juce::JSON::toString (envelopeWith (change)));
    };

    struct Case
    {
        const char* what;
        std::function<juce::File()> file;
        juce::String text;   // a text ending in "*" is a prefix
    };

    const auto missing = temp.file ("missing.thrl6a");
    const Case cases[] {
        { "missing", [&] { return missing; }, "file not found: " + missing.getFullPathName() },
        { "not JSON", [&] { return write ("x.thrl6a", "{ \"schema\": "); }, "not a JSON file: *" },
        { "preset file", [&] { return write ("p.thrl6p", juce::JSON::toString (thr::makePresetFile ("P", tonefixtures::makeTone()))); },
          "not an amp backup file (schema 'L6Preset')" },
        { "no schema", [&] { return envelope ([] (juce::var& e) { e.getDynamicObject()->removeProperty ("schema"); }); },
          "not an amp backup file (schema '')" },
        { "encoding", [&] { return envelope ([] (juce::var& e) { e.getDynamicObject()->setProperty ("encoding", "Base85"); }); },
          "unknown encoding / compression" },
        { "gzip", [&] { return envelope ([&] (juce::var& e) { compression (e).setProperty ("type", "gzip"); }); },
          "unknown encoding / compression" },
        { "line break in Base64", [&] { return envelope ([] (juce::var& e)
          {
              auto text = e["encoded_data"].toString();
              e.getDynamicObject()->setProperty ("encoded_data", text.substring (0, 40) + "\n" + text.substring (40));
          }); }, "damaged file (Base64)" },
        { "Base64 cut short", [&] { return envelope ([] (juce::var& e)
          {
              e.getDynamicObject()->setProperty ("encoded_data", e["encoded_data"].toString().dropLastCharacters (1));
          }); }, "damaged file (Base64)" },
        { "size one too large", [&] { return envelope ([&] (juce::var& e)
          {
              compression (e).setProperty ("decompressed_size", (juce::int64) e["compression"]["decompressed_size"] + 1);
          }); }, "damaged file (size / CRC32)" },
        { "wrong CRC", [&] { return envelope ([&] (juce::var& e)
          {
              compression (e).setProperty ("crc32", (juce::int64) e["compression"]["crc32"] ^ 1);
          }); }, "damaged file (size / CRC32)" },
        { "CRC as text", [&] { return envelope ([&] (juce::var& e)
          {
              compression (e).setProperty ("crc32", e["compression"]["crc32"].toString());
          }); }, "damaged file (size / CRC32)" },
        { "inflates beyond 16 MiB", [&]
          {
              // Size and CRC-32 are right: only the bound stops it.
              juce::MemoryBlock huge (17u * 1024u * 1024u);
              huge.fillWith (' ');
              return write ("huge.thrl6a", juce::JSON::toString (thr::makeBackupEnvelope ("huge", huge, 0)));
          }, "damaged file (size / CRC32)" },
        { "payload not JSON", [&]
          {
              const juce::MemoryBlock text ("[1, 2", 5);
              return write ("j.thrl6a", juce::JSON::toString (thr::makeBackupEnvelope ("j", text, 0)));
          }, "damaged file (JSON): *" },
        { "four presets", [&] { return setlist ([] (juce::var& l) { l["presets"].getArray()->remove (4); }); },
          "backup must hold 5 presets" },
        { "six presets", [&] { return setlist ([] (juce::var& l) { const auto first = presetAt (l, 0); l["presets"].getArray()->add (first); }); },
          "backup must hold 5 presets" },
        { "third for device 1, six presets", [&] { return setlist ([] (juce::var& l)
          {
              const auto first = presetAt (l, 0);
              l["presets"].getArray()->add (first);
              presetAt (l, 2).getDynamicObject()->setProperty ("device", 1);
          }); }, "preset for another amp (device 1)" },
        { "device as text", [&] { return setlist ([] (juce::var& l) { presetAt (l, 1).getDynamicObject()->setProperty ("device", "THR30II"); }); },
          "preset for another amp (no device)" },
        { "no tone", [&] { return setlist ([] (juce::var& l) { presetAt (l, 4).getDynamicObject()->removeProperty ("tone"); }); },
          "not a THR preset (no tone block)" },
        { "empty name", [&] { return setlist ([] (juce::var& l) { presetAt (l, 3)["meta"].getDynamicObject()->setProperty ("name", ""); }); },
          "preset name not usable: " },
        { "accented name", [&] { return setlist ([] (juce::var& l)
          {
              presetAt (l, 1)["meta"].getDynamicObject()->setProperty ("name", juce::String (juce::CharPointer_UTF8 ("Caf\xc3\xa9")));
              presetAt (l, 2)["meta"].getDynamicObject()->setProperty ("name", "");
          }); }, juce::String (juce::CharPointer_UTF8 ("preset name not usable: Caf\xc3\xa9")) },
        { "fourth tone without gate", [&] { return setlist ([] (juce::var& l)
          {
              presetAt (l, 3)["tone"].getDynamicObject()->removeProperty ("THRGroupGate");
          }); }, "group THRGroupGate missing" },
    };

    const auto before = t.amp->state();
    t.amp->clearLogs();

    for (auto const& c : cases)
    {
        SCOPED_TRACE (c.what);
        Completions done;
        ASSERT_TRUE (t.sync().restore (c.file(), done.record()));
        ASSERT_TRUE (done.wait());
        testwait::pump (30);
        ASSERT_EQ (done.count(), 1u);
        EXPECT_TRUE (matchesText (done.last(), c.text));
        ASSERT_TRUE (waitIdle (t));
    }

    // Nothing reached the amplifier's presets or sound.
    EXPECT_EQ (amplifierWrites (*t.amp), 0);
    const auto after = t.amp->state();
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ (after.presets[i].name, before.presets[i].name);
}

TEST_F (BackupRestore, RestoreWhenTheAmpFails)
{
    auto& t = connected();
    const auto file = temp.file ("good.thrl6a");
    ASSERT_TRUE (thr::writeBackupFile (file, fixturePresets()).wasOk());

    struct Case
    {
        const char* what;
        Fault fault;
        const char* text;
        int replaced;   // presets already replaced when it failed
    };

    const Case cases[] {
        { "current preset refused", { Action::Refuse, Req::AskSystem, 1, 0 }, "current preset: refused by the THR30II", 0 },
        { "type refused", { Action::Refuse, Req::SetUnitType, 1, 0 }, "unit type: refused by the THR30II", 0 },
        { "setting refused", { Action::Refuse, Req::SetParam, 7, 0 }, "setting: refused by the THR30II", 0 },
        { "second upload refused", { Action::Refuse, Req::Upload, 2, 0 }, "preset upload: refused by the THR30II", 1 },
        { "third name not taken", { Action::Refuse, Req::AskPresetName, 3, 0 }, "preset name not taken by the THR30II", 3 },
        { "reselection refused", { Action::Refuse, Req::SelectPreset, 1, 0 }, "preset selection: refused by the THR30II", 5 },
        { "dump not answered", { Action::Silence, Req::Dump, 4, 0 }, "THR30II did not answer", 3 },
    };

    for (auto const& c : cases)
    {
        SCOPED_TRACE (c.what);
        ASSERT_TRUE (testwait::pumpUntil ([&] { return t.sync().isConnected(); }));
        ASSERT_TRUE (waitIdle (t));
        t.amp->modify ([] (thr::Thr30State& st) { for (auto& p : st.presets) p.name = "Old"; });

        t.amp->addFault (c.fault);
        Completions done;
        ASSERT_TRUE (t.sync().restore (file, done.record()));
        expectOnce (done, c.text);
        t.amp->clearFaults();

        // The presets already uploaded stay replaced, the others unchanged.
        const auto amp = t.amp->state();
        const char* names[] { "One", "Two", "Three", "Four", "Five" };
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ (amp.presets[(size_t) i].name, i < c.replaced ? juce::String (names[i]) : juce::String ("Old")) << i;
    }

    // The amplifier still works: the next restore goes through.
    ASSERT_TRUE (testwait::pumpUntil ([&] { return t.sync().isConnected(); }));
    ASSERT_TRUE (waitIdle (t));
    Completions done;
    ASSERT_TRUE (t.sync().restore (file, done.record()));
    expectOnce (done, "ok");
    EXPECT_EQ (t.amp->state().presets[4].name, "Five");
}

TEST_F (BackupRestore, BackupWhenTheAmpFailsLeavesTheFileAsItWas)
{
    auto& t = connected();
    const auto file = temp.file ("kept.thrl6a");
    ASSERT_TRUE (file.replaceWithText ("the old backup"));

    const FaultCase cases[] {
        { "selection refused", { Action::Refuse, Req::SelectPreset, 2, 0 }, "preset selection: refused by the THR30II" },
        { "name refused", { Action::Refuse, Req::AskPresetName, 4, 0 }, "preset name: refused by the THR30II" },
        { "tone refused", { Action::Refuse, Req::AskParam, 40, 0 }, "setting: refused by the THR30II" },
        { "selection not answered", { Action::Silence, Req::SelectPreset, 3, 0 }, "THR30II did not answer" },
    };

    for (auto const& c : cases)
    {
        SCOPED_TRACE (c.what);
        ASSERT_TRUE (testwait::pumpUntil ([&] { return t.sync().isConnected(); }));
        ASSERT_TRUE (waitIdle (t));

        t.amp->addFault (c.fault);
        Completions done;
        ASSERT_TRUE (t.sync().backUp (file, done.record()));
        expectOnce (done, c.text);
        t.amp->clearFaults();
        EXPECT_EQ (file.loadFileAsString(), "the old backup");
    }

    // A file that cannot be written: the amplifier is read, then writing fails.
    ASSERT_TRUE (testwait::pumpUntil ([&] { return t.sync().isConnected(); }));
    ASSERT_TRUE (waitIdle (t));
    const auto unwritable = temp.file ("no such folder").getChildFile ("backup");
    Completions done;
    ASSERT_TRUE (t.sync().backUp (unwritable, done.record()));
    expectOnce (done, "could not write " + unwritable.withFileExtension ("thrl6a").getFullPathName() + ": no such folder");
}

//==============================================================================
TEST_F (BackupRestore, UnpluggedWhileRunning)
{
    auto& t = connected();
    const auto file = temp.file ("b.thrl6a");

    // Unplugged while the amplifier works on a request: the answer never comes.
    t.amp->addFault ({ Action::Hold, Req::SelectPreset, 3, 0 });
    Completions waiting;
    ASSERT_TRUE (t.sync().backUp (file, waiting.record()));
    ASSERT_TRUE (testwait::pumpUntil ([&] { return t.amp->held() == 1; }));
    t.amp->unplug();
    expectOnce (waiting, "THR30II did not answer");
    EXPECT_FALSE (file.exists());

    t.amp->clearFaults();
    t.amp->replug();
    ASSERT_TRUE (testwait::pumpUntil ([&] { return t.sync().isConnected(); }));
    ASSERT_TRUE (waitIdle (t));

    // A cable that fails between two requests.
    Completions failing;
    ASSERT_TRUE (t.sync().backUp (file, failing.record()));
    ASSERT_TRUE (testwait::pumpUntil ([&] { return received (*t.amp, Req::AskPresetName) >= 2; }));
    t.amp->setSendsFail (true);
    expectOnce (failing, "THR30II not connected");
    EXPECT_FALSE (file.exists());
    t.amp->setSendsFail (false);
}

TEST_F (BackupRestore, UnpluggedWhileSettling)
{
    auto& t = connected();
    auto& sync = t.sync();
    const auto file = temp.file ("b.thrl6a");

    // The backup's work is done; the project's sound is on its way back when the cable goes. The
    // sixth selection (the first after the five of the work) is held, so that settling lasts.
    t.amp->addFault ({ Action::Hold, Req::SelectPreset, 6, 0 });
    Completions backedUp;
    ASSERT_TRUE (sync.backUp (file, backedUp.record()));
    progressOf (sync, backedUp, [&] (juce::String const& text)
    {
        if (text.startsWith ("Sending"))
            t.amp->unplug();
    });
    expectOnce (backedUp, "THR30II disconnected");
    EXPECT_TRUE (file.existsAsFile());   // the work itself succeeded

    t.amp->clearFaults();
    t.amp->replug();
    ASSERT_TRUE (testwait::pumpUntil ([&] { return sync.isConnected(); }));
    ASSERT_TRUE (waitIdle (t));

    // The restore reads the amplifier back; its first question (after the work's twenty) is held.
    t.amp->addFault ({ Action::Hold, Req::AskUnitType, 21, 0 });
    Completions restored;
    ASSERT_TRUE (sync.restore (file, restored.record()));
    progressOf (sync, restored, [&] (juce::String const& text)
    {
        if (text.startsWith ("Reading"))
            t.amp->unplug();
    });
    expectOnce (restored, "THR30II disconnected");
    {
        const std::lock_guard<std::mutex> g (sync.lock);
        EXPECT_FALSE (sync.progress.has_value());
    }
}

TEST_F (BackupRestore, RefusedTypeQuestionInTheClosingReadEndsTheSettling)
{
    auto& t = connected();
    auto& sync = t.sync();
    const auto file = temp.file ("r.thrl6a");
    ASSERT_TRUE (thr::writeBackupFile (file, fixturePresets()).wasOk());
    const auto activations = received (*t.amp, Req::Activate);

    struct Case
    {
        const char* what;
        int typeQuestion;   // the closing read's first: after the work's, and the backup's push's
        std::function<bool (AmpSync::Completion)> start;
    };
    const Case cases[] {
        { "back up", 25, [&] (AmpSync::Completion done) { return sync.backUp (temp.file ("b.thrl6a"), std::move (done)); } },
        { "restore", 21, [&] (AmpSync::Completion done) { return sync.restore (file, std::move (done)); } },
    };

    for (auto const& c : cases)
    {
        SCOPED_TRACE (c.what);
        ASSERT_TRUE (waitIdle (t));
        const auto typesBefore = received (*t.amp, Req::AskUnitType);
        t.amp->addFault ({ Action::Refuse, Req::AskUnitType, c.typeQuestion, 0 });
        Completions done;
        ASSERT_TRUE (c.start (done.record()));
        expectOnce (done, "unit type: refused by the THR30II");
        t.amp->clearFaults();

        // The refusal came from the closing read (whose four type questions were all asked; the
        // failed read is then tried again once, with four more), the link stayed up, and the
        // progress is gone.
        EXPECT_EQ (received (*t.amp, Req::AskUnitType) - typesBefore, c.typeQuestion + 3 + 4);
        EXPECT_EQ (received (*t.amp, Req::Activate), activations);
        EXPECT_FALSE (sync.operationInProgress());
        EXPECT_EQ (progressText (sync), "");
    }
    EXPECT_TRUE (waitIdle (t));
}

TEST_F (BackupRestore, SettlingEndsAtItsTimeLimit)
{
    // The link waits for ever: only the settling's own limit ends the wait for the closing read,
    // whose first type question the amplifier keeps.
    auto& t = connected (-1);
    auto& sync = t.sync();
    sync.settleLimitMs = 300;
    const auto file = temp.file ("r.thrl6a");
    ASSERT_TRUE (thr::writeBackupFile (file, fixturePresets()).wasOk());

    t.amp->addFault ({ Action::Hold, Req::AskUnitType, 21, 0 });
    Completions done;
    ASSERT_TRUE (sync.restore (file, done.record()));
    expectOnce (done, "THR30II did not answer");
    EXPECT_EQ (t.amp->held(), 1);
    EXPECT_FALSE (sync.operationInProgress());
    EXPECT_EQ (progressText (sync), "");

    // The amplifier answers after all: the read completes and nothing completes twice.
    t.amp->releaseHeld();
    EXPECT_TRUE (waitIdle (t));
    EXPECT_EQ (done.count(), 1u);
}

TEST_F (BackupRestore, CommandsWaitWhileAnOperationSettles)
{
    auto& t = connected();
    auto& sync = t.sync();
    const auto file = temp.file ("c.thrl6a");

    // The backup's work is done and the project's sound is on its way back (its selection held):
    // the operation settles. Every command is refused meanwhile, and nothing completes twice.
    t.amp->addFault ({ Action::Hold, Req::SelectPreset, 6, 0 });
    Completions backedUp, refused;
    ASSERT_TRUE (sync.backUp (file, backedUp.record()));
    bool triedWhileSettling = false;
    progressOf (sync, backedUp, [&] (juce::String const& text)
    {
        if (! text.startsWith ("Sending") || triedWhileSettling)
            return;
        triedWhileSettling = true;
        EXPECT_TRUE (sync.operationInProgress());
        EXPECT_FALSE (sync.backUp (temp.file ("d.thrl6a"), refused.record()));
        EXPECT_FALSE (sync.restore (file, refused.record()));
        sync.saveToAmp (2, "Other", refused.record());
        sync.savePresetFile (temp.file ("e.thrl6p"), "Other", refused.record());
        EXPECT_EQ (sync.openPresetFile (temp.file ("e.thrl6p")).getErrorMessage(), "busy");

        // The selection may still be on its way to the amplifier.
        ASSERT_TRUE (testwait::waitUntil ([&] { return t.amp->held() == 1; }));
        t.amp->releaseHeld();
    });
    ASSERT_TRUE (triedWhileSettling);
    expectOnce (backedUp, "ok");
    ASSERT_TRUE (waitIdle (t));
    testwait::pump (100);
    EXPECT_TRUE (refused.results.empty());
    EXPECT_FALSE (temp.file ("d.thrl6a").exists());
    EXPECT_FALSE (temp.file ("e.thrl6p").exists());
}
