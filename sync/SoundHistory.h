#pragma once
// The undo history of the current sound: a bounded list of steps, each the sound before and after
// one change (a control moved, a rename, a whole new sound), and where the user stands in it.
// Steps in, sounds out: the history knows nothing of parameters, the amplifier or the editor
// (SoundRecorder feeds it and plays its sounds back). Message thread only.

#include "sync/StoredSound.h"
#include "thr/Slots.h"

#include <juce_core/juce_core.h>

#include <array>
#include <deque>
#include <optional>

/** One whole sound as the plug-in holds it. */
struct HeldSound
{
    std::array<float, ambyc::numSlots> values {};   // the parameters' normalised values
    juce::String name;
    StoredSound stored;                              // what the sound is compared with (the edited mark)

    /** Whether the values (to within float noise) and the names are the same; stored is not compared. */
    bool sameAs (HeldSound const& other) const noexcept;
    /** Whether slot s holds the same value in both. */
    bool sameValue (HeldSound const& other, int s) const noexcept;
};

class SoundHistory
{
public:
    static constexpr size_t maxSteps = 100;
    /** Changes of one control that follow each other more closely than this are one step. */
    static constexpr double mergeMs = 1000.0;

    enum class Kind
    {
        setting,   // one control (from the editor or on the amplifier)
        rename,    // the sound's name
        whole      // a whole new sound: a preset, a file, a library sound, a restore
    };

    struct Step
    {
        Kind kind = Kind::setting;
        int slot = -1;    // setting: the control's slot
        HeldSound before, after;
        double timeMs = 0.0;   // of its latest change
    };

    /** Adds a step at nowMs: the steps undone before are gone, the oldest goes beyond maxSteps. A
        setting of the slot the last step changed, within mergeMs of it and with nothing undone
        since, extends that step instead. A step that changes nothing is not added. */
    void record (Kind kind, int slot, HeldSound const& before, HeldSound const& after, double nowMs);

    /** Extends the last step to end at after (what followed from it, such as the settings a new
        effect type brings); nothing when there is no step to extend or one was undone. */
    void amendLast (HeldSound const& after);

    /** The step undo or redo would take back or do again; null when there is none. */
    Step const* nextUndo() const noexcept;
    Step const* nextRedo() const noexcept;

    /** Steps back over one step or forward again: the step, whose before (undo) or after (redo) is
        the sound to bring back; none when there is nothing to undo or redo. */
    std::optional<Step> undo();
    std::optional<Step> redo();

    size_t size() const noexcept { return steps.size(); }

private:
    std::deque<Step> steps;
    size_t done = 0;          // steps[0, done) are done, the rest undone
    bool canMerge = false;    // the last step may still grow (no undo or redo since)
};
