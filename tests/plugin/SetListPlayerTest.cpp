// Set lists played by program change, bank select and the step controllers, on the simulated
// THR30II: MIDI fed to processBlock as a host feeds it, the host's program setter, the project's
// state, and the amp away.

#include "OperationSupport.h"

#include "library/LibraryFolder.h"
#include "library/SetLists.h"
#include "plugin/SetListPlayer.h"
#include "tests/core/ToneFixtures.h"
#include "thr/PresetFile.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace optest;
namespace s = ambyc;

namespace
{
/** A sound whose gain (the amp's Drive) tells it apart. */
juce::File writeSound (juce::File const& file, juce::String const& name, double drive)
{
    auto tone = tonefixtures::makeTone();
    tonefixtures::group (tone, "THRGroupAmp").setProperty ("Drive", drive);
    // "Texas Crunch" goes into a "Blues" subfolder, so the parent folder has to exist before the
    // preset is written.
    file.getParentDirectory().createDirectory();
    // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function
    // returning void; a failed write is reported and the file is still returned.
    EXPECT_TRUE (thr::writePresetFile (file, name, tone).wasOk());
    return file;
}

// Puts the messages at sample positions 0, 1, 2 and so on, so the processor meets them in the
// order of the list. Up to 64 messages fit within the 64-sample blocks used here.
juce::MidiBuffer midiOf (std::initializer_list<juce::MidiMessage> messages)
{
    juce::MidiBuffer midi;
    int at = 0;
    for (auto const& m : messages)
        midi.addEvent (m, at++);
    return midi;
}

struct SetListPlayback : OperationFixture
{
    SetListPlayback()
    {
        const auto folder = library();
        // The override is in place before a test body calls connected() or make(). The lambda
        // holds its own copy of the folder and does not refer back to the fixture.
        library::libraryFolderOverride() = [folder] { return folder; };
        clean = writeSound (folder.getChildFile ("Clean.thrl6p"), "Clean", 0.1);
        crunch = writeSound (folder.getChildFile ("Blues/Texas Crunch.thrl6p"), "Texas Crunch", 0.5);
        lead = writeSound (folder.getChildFile ("Lead.thrl6p"), "Lead", 0.9);

        library::SetLists lists (folder);
        juce::File made;
        // The third argument of entryFor is the entry's label, which comes before the sound's name
        // in titles, as in "Verse · Texas Crunch". The Sunday entries have none.
        EXPECT_TRUE (lists.create ("1 Friday", { lists.entryFor (clean, "Clean", "Intro"), lists.entryFor (crunch, "Texas Crunch", "Verse"),
                                                 lists.entryFor (lead, "Lead", "Solo") }, friday).wasOk());
        EXPECT_TRUE (lists.create ("2 Sunday", { lists.entryFor (lead, "Lead"), lists.entryFor (clean, "Clean") }, sunday).wasOk());
    }
    // The override outlives the fixture unless it is cleared, and a later test would then look in
    // this test's temporary folder.
    ~SetListPlayback() override { library::libraryFolderOverride() = nullptr; }

    juce::File library() const { return temp.file ("Sounds"); }

    /** Feeds one block of audio with this MIDI, as the host's audio thread does. */
    void feed (juce::MidiBuffer midi)
    {
        juce::AudioBuffer<float> audio (2, 64);
        audio.clear();
        // processBlock takes the MIDI by non-const reference, so it gets this function's own copy
        // and the tests' const case tables stay as they are.
        h->processor->processBlock (audio, midi);
    }

    SetListPlayer& player() { return h->processor->getSetListPlayer(); }

    /** Takes what was handed over and lets the engine send it. */
    bool apply()
    {
        // The order matters: processBlock only leaves a request behind, handleRequests turns it
        // into parameter changes, and settle then waits for the engine. Settling first would leave
        // the request unplayed.
        player().handleRequests();
        return h->settle();
    }

    juce::File clean, crunch, lead, friday, sunday;
};

using juce::MidiMessage;
} // namespace

TEST_F (SetListPlayback, MidiChoosesTheSetListAndEntryAndTheAmpTakesItsSound)
{
    auto& t = connected();
    player().hostGuardMs = 0;

    // The cases run in order on one player, and each starts from the state the one before left.
    // "The bank holds" needs bank 1 from the case above it, and the case after the missing bank 3
    // has to choose bank 0 again. "Previous twice" goes from entry 2 to entry 0. In the last case
    // the step is discarded: program 1 gives entry 1, not 2.
    const struct { const char* what; juce::MidiBuffer midi; float gain; const char* setList; int entry; } cases[] = {
        { "program 1: the first set list's first entry", midiOf ({ MidiMessage::programChange (1, 0) }), 0.1f, "1 Friday.ambyset", 0 },
        { "program 2 on another channel", midiOf ({ MidiMessage::programChange (7, 1) }), 0.5f, "1 Friday.ambyset", 1 },
        { "bank 0/1 chooses the second set list", midiOf ({ MidiMessage::controllerEvent (1, 0, 0), MidiMessage::controllerEvent (1, 32, 1),
                                                            MidiMessage::programChange (1, 1) }), 0.1f, "2 Sunday.ambyset", 1 },
        { "the bank holds for the next program", midiOf ({ MidiMessage::programChange (1, 0) }), 0.9f, "2 Sunday.ambyset", 0 },
        { "past the set list's end: nothing", midiOf ({ MidiMessage::programChange (1, 5) }), 0.9f, "2 Sunday.ambyset", 0 },
        { "no set list at bank 3: nothing", midiOf ({ MidiMessage::controllerEvent (1, 32, 3), MidiMessage::programChange (1, 0) }),
          0.9f, "2 Sunday.ambyset", 0 },
        { "two in one block: the last one", midiOf ({ MidiMessage::controllerEvent (1, 32, 0), MidiMessage::programChange (1, 2),
                                                       MidiMessage::programChange (1, 1) }), 0.5f, "1 Friday.ambyset", 1 },
        { "next controller, pressed", midiOf ({ MidiMessage::controllerEvent (1, 81, 127) }), 0.9f, "1 Friday.ambyset", 2 },
        { "next at the end stays", midiOf ({ MidiMessage::controllerEvent (1, 81, 127) }), 0.9f, "1 Friday.ambyset", 2 },
        { "a released switch does nothing", midiOf ({ MidiMessage::controllerEvent (1, 80, 0) }), 0.9f, "1 Friday.ambyset", 2 },
        { "previous twice", midiOf ({ MidiMessage::controllerEvent (1, 80, 127), MidiMessage::controllerEvent (1, 80, 100) }),
          0.1f, "1 Friday.ambyset", 0 },
        { "a program drops the steps before it", midiOf ({ MidiMessage::controllerEvent (1, 81, 127), MidiMessage::programChange (1, 1) }),
          0.5f, "1 Friday.ambyset", 1 },
    };
    for (auto const& c : cases)
    {
        SCOPED_TRACE (c.what);
        feed (c.midi);
        ASSERT_TRUE (apply());
        // The parameter is compared with a tolerance, but the value that reached the amp must be
        // the exact float stored in the sound.
        EXPECT_NEAR (t.plain (s::gain), c.gain, 1.0e-6);
        EXPECT_EQ (thr::bitsToFloat (*t.amp->state().rawValue (0x10C, 0x58)), c.gain);
        EXPECT_EQ (player().active().setList, c.setList);
        EXPECT_EQ (player().active().entry, c.entry);
        // The host's current program follows the active entry, also after a request that was
        // ignored.
        EXPECT_EQ (t.processor->getCurrentProgram(), c.entry);
    }
    // The last case left entry 1 of "1 Friday" active. The bytes c2 b7 are the UTF-8 form of the
    // middle dot between label and sound name.
    EXPECT_EQ (player().active().title, juce::String (juce::CharPointer_UTF8 ("Verse \xc2\xb7 Texas Crunch")));
    EXPECT_EQ (player().active().count, 3);
}

TEST_F (SetListPlayback, ARepeatedProgramKeepsTheUsersTweaksAndNamesFollowTheSetList)
{
    auto& t = connected();
    feed (midiOf ({ MidiMessage::programChange (1, 1) }));
    ASSERT_TRUE (apply());
    EXPECT_EQ (t.processor->getProgramName (0), "Intro " + juce::String (juce::CharPointer_UTF8 ("\xc2\xb7")) + " Clean");
    EXPECT_EQ (t.processor->getProgramName (2), "Solo " + juce::String (juce::CharPointer_UTF8 ("\xc2\xb7")) + " Lead");
    // The set list has three entries, so program names from index 3 up to 127 have nothing to show
    // and read "(empty)".
    EXPECT_EQ (t.processor->getProgramName (3), "(empty)");
    EXPECT_EQ (t.processor->getProgramName (127), "(empty)");

    // The user turns the gain; the host plays its loop again, with the same program at its start.
    t.setPlain (s::gain, 0.33f);
    // The tweak has to reach the amp before the log is cleared; otherwise its own write would be
    // counted against the repeated program below.
    ASSERT_TRUE (t.settle());
    t.amp->clearLogs();
    feed (midiOf ({ MidiMessage::programChange (1, 1) }));
    ASSERT_TRUE (apply());
    EXPECT_NEAR (t.plain (s::gain), 0.33f, 1.0e-6);
    // Choosing the entry that is already active sends nothing, so the tweak survives on the amp as
    // well as in the parameter.
    EXPECT_TRUE (synctest::settingWrites (*t.amp).empty());
}

TEST_F (SetListPlayback, AMissingSoundMovesTheEntryButLeavesTheSound)
{
    auto& t = connected();
    // Starting on Clean gives a known gain of 0.1 and entry 0, so the entry moving to 1 and the
    // gain staying put can be seen separately.
    feed (midiOf ({ MidiMessage::programChange (1, 0) }));
    ASSERT_TRUE (apply());
    // Deleted only after the set list was written, so the entry still refers to the file.
    ASSERT_TRUE (crunch.deleteFile());

    feed (midiOf ({ MidiMessage::programChange (1, 1) }));
    ASSERT_TRUE (apply());
    EXPECT_NEAR (t.plain (s::gain), 0.1f, 1.0e-6);
    EXPECT_EQ (player().active().entry, 1);
    EXPECT_TRUE (player().active().missing);
    EXPECT_TRUE (player().lastMessage().contains ("Texas Crunch")) << player().lastMessage();
    EXPECT_TRUE (player().lastMessage().endsWith ("is missing")) << player().lastMessage();
}

TEST_F (SetListPlayback, WithoutTheAmpTheParametersTakeTheSoundAndTheAmpGetsItWhenItComesBack)
{
    // The amp was there once (the project's sound belongs on it) and is unplugged now.
    auto& t = connected();
    t.amp->unplug();
    // The engine notices the unplugging some time later; the program must arrive when it already
    // counts the amp as gone.
    ASSERT_TRUE (testwait::pumpUntil ([&] { return ! t.sync().isConnected(); }));
    feed (midiOf ({ MidiMessage::programChange (1, 2) }));
    player().handleRequests();
    EXPECT_NEAR (t.plain (s::gain), 0.9f, 1.0e-6);
    {
        // The preset name is shared under this lock. The inner scope releases it before the
        // message loop is pumped again.
        const std::lock_guard<std::mutex> g (t.sync().lock);
        EXPECT_EQ (t.sync().currentPresetName, "Lead");
    }

    t.amp->replug();
    ASSERT_TRUE (testwait::pumpUntil ([&] { return t.sync().isConnected(); }));
    // Being connected does not yet mean that the sound was sent, so the amp's value is polled as
    // well. It may be absent at first, hence the check before it is converted.
    ASSERT_TRUE (testwait::pumpUntil ([&]
    {
        const auto raw = t.amp->state().rawValue (0x10C, 0x58);
        return raw && thr::bitsToFloat (*raw) == 0.9f;
    }));
}

TEST_F (SetListPlayback, TheProjectKeepsItsEntryAndItsSoundAgainstTheHostsProgramCall)
{
    auto& t = connected();
    // With the guard at 0 the host's call below plays its program at once. The second instance
    // keeps its default guard, since there the calls come right after loading and must not replace
    // the sound.
    player().hostGuardMs = 0;
    t.processor->setCurrentProgram (1);   // the host's program menu
    ASSERT_TRUE (apply());
    EXPECT_NEAR (t.plain (s::gain), 0.5f, 1.0e-6);
    // 0.42 belongs to none of the library's sounds, so finding it later proves that the sound came
    // from the saved state and not from a reloaded preset.
    t.setPlain (s::gain, 0.42f);          // the user's own sound for the song
    t.processor->programRequests.nextController = 20;
    ASSERT_TRUE (t.settle());
    juce::MemoryBlock chunk;
    t.processor->getStateInformation (chunk);
    // Destroys the first processor, after which t must not be used. The chunk is a separate block
    // and stays valid.
    h.reset();

    // Another instance opens the project; its host calls the program setter at once, with program 1
    // (it did not keep the program) and then with the one it kept.
    auto& other = connected();
    other.processor->setStateInformation (chunk.getData(), (int) chunk.getSize());
    auto& otherPlayer = other.processor->getSetListPlayer();
    EXPECT_EQ (other.processor->getCurrentProgram(), 1);
    // Playing program 0 would bring Clean's gain of 0.1, and playing program 1 afresh would bring
    // Texas Crunch's 0.5. Requests are handled after each call because a newer one replaces one
    // still waiting, and the first would never be put to the test.
    other.processor->setCurrentProgram (0);
    otherPlayer.handleRequests();
    other.processor->setCurrentProgram (1);
    otherPlayer.handleRequests();
    ASSERT_TRUE (other.settle());
    EXPECT_NEAR (other.plain (s::gain), 0.42f, 1.0e-6);
    EXPECT_EQ (otherPlayer.active().setList, "1 Friday.ambyset");
    EXPECT_EQ (otherPlayer.active().entry, 1);
    EXPECT_EQ (other.processor->getProgramName (1), "Verse " + juce::String (juce::CharPointer_UTF8 ("\xc2\xb7")) + " Texas Crunch");
    EXPECT_EQ (other.processor->programRequests.nextController.load(), 20);
    EXPECT_EQ (other.processor->programRequests.previousController.load(), ProgramRequests::defaultPreviousController);

    // The live tree does not keep the player's properties; the next saved chunk has them again.
    for (auto const* id : { "setList", "setListEntry", "previousController", "nextController" })
        EXPECT_FALSE (other.processor->parameters.state.hasProperty (id)) << id;
    juce::MemoryBlock again;
    other.processor->getStateInformation (again);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (again.getData(), (int) again.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("setList"), "1 Friday.ambyset");
    EXPECT_EQ (xml->getIntAttribute ("setListEntry"), 1);
    EXPECT_EQ (xml->getDoubleAttribute ("tunerReference"), 440.0);
}

TEST_F (SetListPlayback, StateValuesThatNameNothingFallBackToNone)
{
    auto& t = make ([] (thr::SimulatedThr30& amp) { amp.unplug(); });
    // Values are given as text to control exactly what the chunk says. A controller of -1 is kept
    // as "off", while -3, 500 and text that is no number give the default. The tuner reference
    // takes 432, 441.5 and 450 but turns 429.9, -440 and 4e2 into 440. An unusable entry becomes 0
    // while its set list stays.
    const struct { const char* setList; const char* entry; const char* controller; const char* reference;
                   const char* active; int program; int next; double tuner; } cases[] = {
        { nullptr, nullptr, nullptr, nullptr, "", 0, ProgramRequests::defaultNextController, 440.0 },   // a project from before set lists
        { "1 Friday.ambyset", "2", "7", "432", "1 Friday.ambyset", 2, 7, 432.0 },
        { "../Friday.ambyset", "1", "500", "429.9", "", 0, ProgramRequests::defaultNextController, 440.0 },
        { "/tmp/x.ambyset", "1", "-3", "450", "", 0, ProgramRequests::defaultNextController, 450.0 },
        { "Clean.thrl6p", "1", "nan", "nan", "", 0, ProgramRequests::defaultNextController, 440.0 },
        { "1 Friday.ambyset", "-1", "-1", "-440", "1 Friday.ambyset", 0, -1, 440.0 },   // the step switched off
        { "1 Friday.ambyset", "nan", "12.0", "441.5", "1 Friday.ambyset", 0, 12, 441.5 },
        { "1 Friday.ambyset", "900", "x", "4e2", "1 Friday.ambyset", 0, ProgramRequests::defaultNextController, 440.0 },
    };
    // One processor takes all the states in turn, so a fallback must also replace what the
    // previous state set. After entry 2, controller 7 and 432 Hz, the "../Friday.ambyset" state
    // has to bring back no set list, program 0, the default controller and 440 Hz.
    for (auto const& c : cases)
    {
        SCOPED_TRACE (c.setList != nullptr ? c.setList : "(none)");
        juce::ValueTree tree ("PARAMETERS");
        // A null set list leaves out all three properties, as opposed to writing them empty.
        if (c.setList != nullptr)
        {
            tree.setProperty ("setList", c.setList, nullptr);
            tree.setProperty ("setListEntry", c.entry, nullptr);
            tree.setProperty ("nextController", c.controller, nullptr);
        }
        if (c.reference != nullptr)
            tree.setProperty ("tunerReference", c.reference, nullptr);
        auto xml = tree.createXml();
        juce::MemoryBlock chunk;
        juce::AudioProcessor::copyXmlToBinary (*xml, chunk);
        t.processor->setStateInformation (chunk.getData(), (int) chunk.getSize());
        EXPECT_EQ (player().active().setList, c.active);
        EXPECT_EQ (t.processor->getCurrentProgram(), c.program);
        EXPECT_EQ (t.processor->programRequests.nextController.load(), c.next);
        EXPECT_EQ (t.processor->tunerReference.load(), c.tuner);
        EXPECT_FALSE (t.processor->parameters.state.hasProperty ("tunerReference"));
    }
}

// The audio thread and a host thread hand programs over while the message thread plays them and
// the host reads the program names: nothing waits for a lock held elsewhere (a data race would
// show in the thread sanitizer's build), and the last program sent is the one that plays.
TEST_F (SetListPlayback, ProgramsHandedOverFromOtherThreadsWhileTheMessageThreadPlays)
{
    auto& t = connected();
    player().hostGuardMs = 0;
    std::atomic<bool> done { false };
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 64);
        for (int i = 0; i < 300; ++i)
        {
            buffer.clear();
            auto midi = midiOf ({ MidiMessage::programChange (1, i % 3) });
            t.processor->processBlock (buffer, midi);
            // Every seventh round a host request follows the MIDI one, so both kinds compete for
            // the same handover.
            if (i % 7 == 0)
                t.processor->setCurrentProgram ((i / 7) % 3);
            (void) t.processor->getProgramName (i % 128);
            (void) t.processor->getCurrentProgram();
            std::this_thread::yield();
        }
        // Sent after all other requests, so entry 2 with gain 0.9 must win whatever the message
        // thread has already played.
        auto last = midiOf ({ MidiMessage::programChange (1, 2) });
        t.processor->processBlock (buffer, last);
        done = true;
    });
    // Pumping here keeps the message thread running while the other thread hands programs over.
    const bool finished = testwait::pumpUntil ([&] { return done.load(); });
    // Joined before the assertion, because a failed ASSERT returns at once and destroying a thread
    // that is still joinable ends the whole program.
    audio.join();
    ASSERT_TRUE (finished);
    // Plays whatever was still waiting when the thread ended.
    ASSERT_TRUE (apply());
    EXPECT_EQ (player().active().entry, 2);
    EXPECT_NEAR (t.plain (s::gain), 0.9f, 1.0e-6);
}

TEST (ProgramRequests, HandsOverTheNewestProgramOnceAndStepsAsACount)
{
    ProgramRequests r;
    EXPECT_FALSE (r.takeProgram().has_value());
    EXPECT_EQ (r.takeSteps(), 0);

    // Controllers 0 and 32 are the high and low parts of the bank, giving 2 * 128 + 5 = 261. Of
    // the two programs the newer one, 127, is kept, and taking it empties the handover.
    r.handleMidi (midiOf ({ MidiMessage::controllerEvent (3, 0, 2), MidiMessage::controllerEvent (3, 32, 5),
                            MidiMessage::programChange (3, 9), MidiMessage::programChange (3, 127) }));
    auto p = r.takeProgram();
    ASSERT_TRUE (p.has_value());
    EXPECT_EQ (p->bank, 2 * 128 + 5);
    EXPECT_EQ (p->program, 127);
    EXPECT_EQ (p->source, ProgramRequests::Source::midi);
    EXPECT_FALSE (r.takeProgram().has_value());

    r.requestProgram (4);
    r.requestProgram (128);   // no such program: the one before stays
    p = r.takeProgram();
    ASSERT_TRUE (p.has_value());
    // A host's request carries no bank, which reads as -1, even though a MIDI bank was chosen
    // earlier.
    EXPECT_EQ (p->bank, -1);
    EXPECT_EQ (p->program, 4);
    EXPECT_EQ (p->source, ProgramRequests::Source::host);

    r.nextController = 64;
    // With the next controller moved to 64, the two presses count +2, the former default 81 counts
    // nothing, controller 80 at value 64 is a press and counts -1, and the note is no controller.
    // That leaves 1, and taking it resets the count to 0.
    r.handleMidi (midiOf ({ MidiMessage::controllerEvent (1, 64, 127), MidiMessage::controllerEvent (1, 64, 127),
                            MidiMessage::controllerEvent (1, 81, 127), MidiMessage::controllerEvent (1, 80, 64),
                            MidiMessage::noteOn (1, 81, 1.0f) }));
    EXPECT_EQ (r.takeSteps(), 1);
    EXPECT_EQ (r.takeSteps(), 0);
}
