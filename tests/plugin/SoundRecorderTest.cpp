// The undo history as the processor keeps it, on the simulated THR30II: which changes become steps
// (the editor's gestures, the amp's own knobs, whole new sounds) and which do not (the host's
// automation, a compare), what undo and redo send to the amp, the edited mark a renamed sound or a
// sound changed since its file shows, and the compare with the stored sound.

#include "OperationSupport.h"

#include "sync/SoundRecorder.h"
#include "thr/PresetFile.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace synctest;
namespace s = ambyc;

namespace
{
// Where the simulated amp keeps gain and master. Reading them there shows what reached the amp,
// which the plugin's own parameters cannot prove.
constexpr uint32_t ampUnit = 0x10C, gainParam = 0x58, masterParam = 0x4C;

// A setting the amp does not hold reads as -1000, far from every value compared here, so a missing
// setting fails the check instead of passing as 0.
float ampValue (thr::SimulatedThr30 const& amp, uint32_t unit, uint32_t param)
{
    return (float) amp.state().value (unit, param).value_or (-1000.0);
}

// An absolute tolerance for float noise. The sound values these tests must tell apart lie much
// further apart, such as 0.5 and 0.55.
bool near (float a, float b) { return std::abs (a - b) < 1.0e-4f; }

struct SoundRecorderTest : optest::OperationFixture
{
    // Fetched through h on each call, because one test destroys the harness and builds another; a
    // stored reference would then dangle.
    SoundRecorder& recorder() { return h->processor->getRecorder(); }

    /** One gesture of an editor control through the given plain values. */
    void gesture (int slot, std::initializer_list<float> plains)
    {
        auto& p = h->param (slot);
        // The begin and end calls are what tell an editor's edit from host automation. Every value
        // set between them belongs to one step, so { 0.35, 0.42, 0.5 } leaves a single step ending
        // at 0.5.
        p.beginChangeGesture();
        for (auto v : plains)
            h->setPlain (slot, v);
        p.endChangeGesture();
    }

    /** Waits until the engine and the history have taken in everything. */
    bool settled()
    {
        // The order matters: the engine comes to rest first, then the recorder takes in what
        // changed, and the last settle covers any engine work that came up meanwhile. A timeout at
        // any stage gives false.
        return h->settle() && testwait::pumpUntil ([this] { return ! recorder().isWaiting(); }) && h->settle();
    }

    juce::String name()
    {
        // The name is shared with the engine and guarded by its lock, so it is copied out while
        // the lock is held.
        const std::lock_guard<std::mutex> g (h->sync().lock);
        return h->sync().currentPresetName;
    }

    // With no step to describe this gives "(none)", so a failed comparison prints readable text
    // and no null pointer is followed.
    juce::String undoText() { auto* step = recorder().nextUndo(); return step ? recorder().describe (*step) : "(none)"; }
    juce::String redoText() { auto* step = recorder().nextRedo(); return step ? recorder().describe (*step) : "(none)"; }

    // Time for the recorder, in milliseconds. It stands still unless a test advances it, so
    // whether two moves merge does not depend on how fast the test runs.
    double clockMs = 0.0;

    SyncHarness& start()
    {
        auto& t = connected();
        // The lambda reads clockMs at each call, so later additions to it take effect without
        // installing the clock again.
        recorder().clock = [this] { return clockMs; };
        // EXPECT rather than ASSERT, because GoogleTest's fatal assertions need a function that
        // returns void.
        EXPECT_TRUE (settled());
        return t;
    }
};
} // namespace

TEST_F (SoundRecorderTest, EditorGesturesAreStepsAndUndoAndRedoReachTheAmp)
{
    auto& t = start();
    ASSERT_EQ (recorder().nextUndo(), nullptr);   // the first read is where the history starts

    gesture (s::gain, { 0.35f, 0.42f, 0.5f });
    // Short enough to merge: the history's own test joins moves of one control 900 ms apart and
    // separates them at 1100 ms.
    clockMs += 300.0;
    gesture (s::gain, { 0.55f });                 // a second touch soon after: the same step
    clockMs += 2000.0;
    gesture (s::master, { 0.7f });
    ASSERT_TRUE (settled());
    ASSERT_TRUE (near (ampValue (*t.amp, ampUnit, masterParam), 0.7f));

    EXPECT_EQ (undoText(), "Master");
    recorder().undo();
    ASSERT_TRUE (settled());
    EXPECT_TRUE (near (t.plain (s::master), 0.6f));
    EXPECT_TRUE (near (ampValue (*t.amp, ampUnit, masterParam), 0.6f));
    // Undoing the master step must not touch the gain.
    EXPECT_TRUE (near (t.plain (s::gain), 0.55f));

    EXPECT_EQ (undoText(), "Gain");
    recorder().undo();
    ASSERT_TRUE (settled());
    // Both gain gestures became one step, so a single undo passes over 0.5 and returns to 0.3, the
    // value before the first touch.
    EXPECT_TRUE (near (t.plain (s::gain), 0.3f));
    EXPECT_TRUE (near (ampValue (*t.amp, ampUnit, gainParam), 0.3f));
    EXPECT_FALSE (recorder().canUndo());

    EXPECT_EQ (redoText(), "Gain");
    recorder().redo();
    ASSERT_TRUE (settled());
    EXPECT_TRUE (near (ampValue (*t.amp, ampUnit, gainParam), 0.55f));
    EXPECT_TRUE (near (ampValue (*t.amp, ampUnit, masterParam), 0.6f));   // the master step stays undone
    EXPECT_EQ (redoText(), "Master");
}

TEST_F (SoundRecorderTest, TheHostsAutomationIsNoStepAndUndoLeavesItAlone)
{
    auto& t = start();
    t.setPlain (s::treble, 0.9f);   // automation: no gesture
    ASSERT_TRUE (settled());
    EXPECT_EQ (recorder().nextUndo(), nullptr);

    gesture (s::gain, { 0.6f });
    // Automation that arrives after the gesture. The sound from before the gain step still had
    // treble at 0.9, so putting that whole sound back would lose this 0.2; undo may change the
    // gain alone.
    t.setPlain (s::treble, 0.2f);
    ASSERT_TRUE (settled());
    recorder().undo();
    ASSERT_TRUE (settled());
    EXPECT_TRUE (near (t.plain (s::gain), 0.3f));
    EXPECT_TRUE (near (t.plain (s::treble), 0.2f));
}

TEST_F (SoundRecorderTest, AKnobTurnedOnTheAmpIsAStepThatUndoTurnsBack)
{
    auto& t = start();
    ASSERT_TRUE (t.amp->turnKnob (ampUnit, gainParam, 0.77f));
    // The amp's report arrives on its own time. Settling at once could find nothing to do yet, so
    // the test first waits until the parameter has moved.
    ASSERT_TRUE (testwait::pumpUntil ([&] { return near (t.plain (s::gain), 0.77f); }));
    ASSERT_TRUE (settled());
    EXPECT_EQ (undoText(), "Gain");

    recorder().undo();
    ASSERT_TRUE (settled());
    EXPECT_TRUE (near (ampValue (*t.amp, ampUnit, gainParam), 0.3f));
    EXPECT_TRUE (near (t.plain (s::gain), 0.3f));
}

TEST_F (SoundRecorderTest, UndoingAPresetChoiceBringsBackTheEditedSoundWithItsNameAndMark)
{
    auto& t = start();
    gesture (s::gain, { 0.5f });
    recorder().rename ("My Clean");
    ASSERT_TRUE (settled());
    EXPECT_TRUE (t.sync().modified.load());   // changed and renamed
    EXPECT_EQ (undoText(), "rename");

    gesture (s::preset, { 3.0f });   // the preset selector's click
    ASSERT_TRUE (settled());
    ASSERT_EQ (name(), "Lead");
    ASSERT_TRUE (near (t.plain (s::gain), 0.75f));
    EXPECT_EQ (undoText(), "Lead");

    recorder().undo();
    ASSERT_TRUE (settled());
    EXPECT_EQ (t.plain (s::preset), 1.0f);
    EXPECT_TRUE (near (t.plain (s::gain), 0.5f));
    EXPECT_EQ (name(), "My Clean");
    EXPECT_TRUE (t.sync().modified.load());
    // The preset slot counts from 1 and the amp's selection from 0, so preset 1 is selected 0.
    // Undo has to go back to that preset and also put the edited 0.5 over its stored 0.3.
    EXPECT_EQ (t.amp->state().selected, 0);
    EXPECT_TRUE (near (ampValue (*t.amp, ampUnit, gainParam), 0.5f));

    recorder().redo();
    ASSERT_TRUE (settled());
    EXPECT_EQ (t.plain (s::preset), 3.0f);
    EXPECT_EQ (name(), "Lead");
    // Lead comes back as stored, so the edited mark goes off again.
    EXPECT_FALSE (t.sync().modified.load());
    EXPECT_TRUE (near (ampValue (*t.amp, ampUnit, gainParam), 0.75f));

    // Undo the rename itself: the name alone goes back.
    recorder().undo();
    ASSERT_TRUE (settled());
    // The first undo went back over the preset choice; this one takes back the rename. The gain
    // step lies further down, so 0.5 stays.
    recorder().undo();
    ASSERT_TRUE (settled());
    EXPECT_EQ (name(), "Clean");
    EXPECT_TRUE (near (t.plain (s::gain), 0.5f));
}

TEST_F (SoundRecorderTest, APresetRecalledOnTheAmpIsOneStep)
{
    auto& t = start();
    ASSERT_TRUE (t.amp->recallPreset (2));
    ASSERT_TRUE (testwait::pumpUntil ([&] { return t.plain (s::preset) == 2.0f; }));
    ASSERT_TRUE (settled());
    EXPECT_EQ (undoText(), "Crunch");
    recorder().undo();
    ASSERT_TRUE (settled());
    EXPECT_EQ (t.amp->state().selected, 0);
    EXPECT_EQ (name(), "Clean");
    // A recall changes many settings at once. An empty history after one undo shows that they were
    // all recorded as a single step.
    EXPECT_EQ (recorder().nextUndo(), nullptr) << undoText();
}

TEST_F (SoundRecorderTest, AnOpenedFileIsOneStepAndTheMarkComparesWithTheFile)
{
    auto& t = start();
    gesture (s::gain, { 0.62f });
    ASSERT_TRUE (settled());
    const auto file = temp.file ("Texas Crunch.thrl6p");
    optest::Completions saved;
    t.sync().savePresetFile (file, "Texas Crunch", saved.record());
    expectOnce (saved, "ok");

    // Changed after saving, so the file holds 0.62 and the sound before opening has 0.2. There is
    // no settle before the file is opened, yet the step must still remember this last edit, as the
    // end of the test checks.
    gesture (s::gain, { 0.2f });
    ASSERT_TRUE (t.sync().openPresetFile (file).wasOk());
    ASSERT_TRUE (settled());
    EXPECT_EQ (undoText(), "Texas Crunch");
    // The mark is now measured against the file's 0.62, not against the 0.3 of the preset selected
    // before.
    EXPECT_FALSE (t.sync().modified.load());

    // Changed since its file, or renamed: edited.
    gesture (s::gain, { 0.4f });
    ASSERT_TRUE (settled());
    EXPECT_TRUE (t.sync().modified.load());
    recorder().undo();
    ASSERT_TRUE (settled());
    EXPECT_FALSE (t.sync().modified.load());
    recorder().rename ("Texas Crunch 2");
    ASSERT_TRUE (settled());
    EXPECT_TRUE (t.sync().modified.load());

    // Back over the rename and the file: the sound before it, edited as it was.
    recorder().undo();
    ASSERT_TRUE (settled());
    recorder().undo();
    ASSERT_TRUE (settled());
    EXPECT_EQ (name(), "Clean");
    EXPECT_EQ (t.plain (s::preset), 1.0f);
    EXPECT_TRUE (near (ampValue (*t.amp, ampUnit, gainParam), 0.2f));
    // Preset 1 is the reference again, and 0.2 differs from its stored 0.3.
    EXPECT_TRUE (t.sync().modified.load());
}

TEST_F (SoundRecorderTest, CompareLetsTheAmpPlayTheStoredSoundAndLosesNothing)
{
    auto& t = start();
    gesture (s::gain, { 0.5f });
    ASSERT_TRUE (settled());
    ASSERT_TRUE (recorder().canCompare());
    // Kept only to compare addresses later: the same pointer and the same count show that a
    // compare neither adds, drops nor replaces steps.
    auto* before = recorder().nextUndo();
    const auto steps = recorder().history.size();

    recorder().setComparing (true);
    ASSERT_TRUE (settled());
    EXPECT_TRUE (near (ampValue (*t.amp, ampUnit, gainParam), 0.3f));
    // The parameters follow the stored sound during a compare, so the editor shows what is being
    // played.
    EXPECT_TRUE (near (t.plain (s::gain), 0.3f));
    EXPECT_FALSE (recorder().canUndo());

    recorder().setComparing (false);
    ASSERT_TRUE (settled());
    EXPECT_TRUE (near (ampValue (*t.amp, ampUnit, gainParam), 0.5f));
    EXPECT_TRUE (t.sync().modified.load());
    EXPECT_EQ (recorder().history.size(), steps);
    EXPECT_EQ (recorder().nextUndo(), before);

    // The next edit ends a compare too: the edited sound comes back with the new edit on top.
    recorder().setComparing (true);
    ASSERT_TRUE (settled());
    // Made while the stored gain of 0.3 is playing. The result must combine the edited gain of 0.5
    // with the new master of 0.8, and only the master may become a new step.
    gesture (s::master, { 0.8f });
    ASSERT_TRUE (settled());
    EXPECT_FALSE (recorder().isComparing());
    EXPECT_TRUE (near (ampValue (*t.amp, ampUnit, gainParam), 0.5f));
    EXPECT_TRUE (near (ampValue (*t.amp, ampUnit, masterParam), 0.8f));
    EXPECT_EQ (undoText(), "Master");
}

TEST_F (SoundRecorderTest, CompareWithTheFileASoundCameFrom)
{
    auto& t = start();
    const auto file = temp.file ("Loud.thrl6p");
    optest::Completions saved;
    t.sync().savePresetFile (file, "Loud", saved.record());
    expectOnce (saved, "ok");
    ASSERT_TRUE (t.sync().openPresetFile (file).wasOk());
    ASSERT_TRUE (settled());
    gesture (s::gain, { 0.9f });
    ASSERT_TRUE (settled());

    recorder().setComparing (true);
    ASSERT_TRUE (settled());
    // The file was saved before the gain was raised, so it holds 0.3.
    EXPECT_TRUE (near (ampValue (*t.amp, ampUnit, gainParam), 0.3f));
    recorder().setComparing (false);
    ASSERT_TRUE (settled());
    EXPECT_TRUE (near (ampValue (*t.amp, ampUnit, gainParam), 0.9f));
    EXPECT_EQ (name(), "Loud");
    EXPECT_TRUE (t.sync().modified.load());
}

TEST_F (SoundRecorderTest, UndoWaitsWhileTheAmpIsAway)
{
    auto& t = start();
    gesture (s::gain, { 0.5f });
    ASSERT_TRUE (settled());
    ASSERT_TRUE (recorder().canUndo());

    t.amp->unplug();
    ASSERT_TRUE (testwait::pumpUntil ([&] { return ! t.sync().isConnected(); }));
    EXPECT_FALSE (recorder().canUndo());
    EXPECT_FALSE (recorder().canCompare());
    // Called although canUndo() is false: it must leave the gain at 0.5.
    recorder().undo();
    EXPECT_TRUE (near (t.plain (s::gain), 0.5f));
}

TEST_F (SoundRecorderTest, AStateTheHostRestoresIsOneStepButNotTheFirstOne)
{
    juce::MemoryBlock project;
    {
        // The inner scope ends this reference before h.reset() destroys the harness behind it.
        // Only the project's bytes live on.
        auto& saved = start();
        saved.setPlain (s::gain, 0.45f);
        ASSERT_TRUE (settled());
        saved.processor->getStateInformation (project);
    }
    h.reset();

    // A project loaded before the amp was ever read is where the history starts.
    auto& t = make();
    // Restored before connecting, so no sound has been read from an amp yet. This harness did not
    // go through start(), so clockMs does not drive its recorder.
    t.processor->setStateInformation (project.getData(), (int) project.getSize());
    ASSERT_TRUE (t.connect());
    ASSERT_TRUE (settled());
    EXPECT_EQ (recorder().nextUndo(), nullptr) << undoText();

    // Later restores are steps: undo brings back the sound played before.
    gesture (s::gain, { 0.7f });
    ASSERT_TRUE (settled());
    t.processor->setStateInformation (project.getData(), (int) project.getSize());
    ASSERT_TRUE (settled());
    ASSERT_TRUE (near (t.plain (s::gain), 0.45f));
    // Fatal on purpose, since the next check follows the pointer.
    ASSERT_NE (recorder().nextUndo(), nullptr);
    EXPECT_EQ (recorder().nextUndo()->kind, SoundHistory::Kind::whole);

    // The whole step holds the sound from just before the restore, so undo returns to 0.7 and
    // sends it to the amp as well.
    recorder().undo();
    ASSERT_TRUE (settled());
    EXPECT_TRUE (near (t.plain (s::gain), 0.7f));
    EXPECT_TRUE (near (ampValue (*t.amp, ampUnit, gainParam), 0.7f));
}
