#pragma once
// Keeps the undo history of the current sound (SoundHistory) and plays its steps back; also runs
// the compare with the stored sound. Owned by the processor, so the history lives as long as the
// instance, with or without an editor.
//
// What becomes a step: every gesture of the editor's controls (their attachments begin and end a
// gesture; the host's automation never does, so it is not recorded), every change the amplifier
// reports for one of its own controls, a rename, and every whole new sound (a preset chosen on
// either side or reloaded, a file or library sound opened, a restore, the host's state) as one step
// once the amplifier has been read back. Undo and redo reach the amplifier the way every change
// does: single settings as parameter changes that the engine's tick writes, whole sounds through
// the engine's push (preset selection, then the settings that differ from it).
//
// Message thread only.

#include "sync/SoundHistory.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <functional>
#include <vector>

class AmpSync;

class SoundRecorder : private juce::AudioProcessorParameter::Listener,
                      private juce::Timer,
                      private juce::AsyncUpdater
{
public:
    explicit SoundRecorder (AmpSync& sync);
    ~SoundRecorder() override;

    /** Whether undo or redo can run now: a step to take, the amplifier connected, no operation
        running, no change still coming in, no gesture held and no compare on. */
    bool canUndo() const;
    bool canRedo() const;
    void undo();
    void redo();

    /** Whether a whole sound, or the amp's answer to a step played back, is still on its way. */
    bool isWaiting() const noexcept { return pending != Pending::none; }

    SoundHistory::Step const* nextUndo() const noexcept { return history.nextUndo(); }
    SoundHistory::Step const* nextRedo() const noexcept { return history.nextRedo(); }

    /** What a step changed, for "Undo …": the control's name, "rename", the sound's name for a
        whole sound (the caller quotes it), or "changes on the amp" for several controls at once. */
    juce::String describe (SoundHistory::Step const& step) const;

    /** Renames the current sound as one step (the editor's name field). */
    void rename (juce::String const& name);

    /** A whole new sound is on its way (a reload, a restore): the step is taken once the amplifier
        has been read back. */
    void wholeSoundComing();

    /** The current sound is being stored in a preset slot: the preset number and name it takes
        are no step (undo cannot take a store back). */
    void soundStored();

    /** The host restored a state (any thread): the restored sound becomes one step. */
    void hostRestored();

    /** Compare: while on, the amplifier plays the stored sound (the preset as stored, or the file
        the sound came from); off, or the next edit, brings the edited sound back. Adds no step. */
    bool canCompare() const;
    bool isComparing() const noexcept { return comparing; }
    void setComparing (bool shouldCompare);

    /** The clock steps are timed by, in milliseconds (tests set their own). */
    std::function<double()> clock;

    SoundHistory history;

private:
    enum class Pending { none, whole, quiet };

    HeldSound sample() const;
    void setNormalised (int slot, float value);
    void play (SoundHistory::Step const& step, HeldSound const& target);
    void restoreWhole (HeldSound const& target);
    void openPending (Pending kind);
    void closePending();
    bool settled() const;
    bool heldGesture() const noexcept;
    double now() const { return clock ? clock() : juce::Time::getMillisecondCounterHiRes(); }

    void ampApplied (std::vector<int> const& slots);

    void parameterValueChanged (int, float) override {}
    void parameterGestureChanged (int parameterIndex, bool starting) override;
    void timerCallback() override;
    void handleAsyncUpdate() override;

    AmpSync& sync;
    HeldSound known;   // the sound as the history last saw it: the next step's before
    std::array<int, ambyc::numSlots> gestures {};
    Pending pending = Pending::none;
    int pendingReads = 0;
    double pendingSince = 0.0;
    bool opening = false;     // a file is being opened: its parameter gestures are the whole step's
    bool applying = false;    // a step is being played back: nothing it does is recorded
    bool comparing = false;
    bool started = false;     // a sound of the user's is known: whole sounds from now on are steps
    HeldSound edited;         // while comparing: the sound to come back to
    int amendReads = -1;      // a new type's settings read back until this many reads are done
    double amendUntil = 0.0;
    std::atomic<bool> restoredByHost { false };

    JUCE_DECLARE_NON_COPYABLE (SoundRecorder)
};
