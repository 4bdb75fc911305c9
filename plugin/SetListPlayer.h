#pragma once
// Plays the library's set lists: a program change n from the host or a foot controller plays
// entry n + 1 of the active set list, bank select chooses the set list by its place, the next and
// previous controllers step through it, and the editor chooses entries the same way. Playing an
// entry is opening its sound file, exactly as choosing the sound in the library does: the 36
// parameters take the sound (so the project holds it, with or without the amp) and the engine
// sends it to the amp. A request for the entry that plays already does nothing, so a host that
// repeats its program change at every loop keeps the user's tweaks; a host's program call just
// after a project was opened (or the plug-in made) is not taken for a choice, so it never
// replaces the project's sound.
//
// Requests arrive through ProgramRequests and are taken by this object's timer on the message
// thread, where every file is read. The active set list, its entry and the 128 program names are
// read from any thread (the host asks for them where it likes), under a lock held only to copy.

#include "library/SetList.h"
#include "plugin/ProgramRequests.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <functional>
#include <mutex>

class AmpSync;

class SetListPlayer : private juce::Timer
{
public:
    static constexpr int numPrograms = 128;
    /** How long after a restore (or the start) a call of the host's program setter is ignored. */
    static constexpr int restoreGuardMs = 2000;

    SetListPlayer (AmpSync& sync, ProgramRequests& requests);
    ~SetListPlayer() override;

    /** The library folder; the shared one (library::libraryFolder) unless set. */
    std::function<juce::File()> folder;
    /** How long after a restore (or the start) a call of the host's program setter is ignored;
        restoreGuardMs unless a test says otherwise. */
    std::atomic<int> hostGuardMs { restoreGuardMs };

    /** After the active entry or the program names changed (message thread): the processor tells
        the host. */
    std::function<void()> onProgramChanged;

    //==============================================================================
    // Message thread.

    /** Takes the waiting requests now, as the timer does every 10 ms. */
    void handleRequests();

    /** Plays entry (from 0) of the set list file. Playing the entry that plays already does
        nothing. A missing or damaged sound makes the entry the active one but leaves the sound
        as it is, and says so. */
    juce::Result play (juce::File const& setListFile, int entry);

    /** The entry delta places from the active one (no further than either end). */
    juce::Result step (int delta);

    /** Reads the active set list again (after the editor changed it). */
    void refresh();

    /** A set list file renamed (to its new file) or deleted (to none) by the editor: when it is the
        active one, the active entry follows it, or there is none. The sound stays either way. */
    void setListMoved (juce::File const& from, juce::File const& to);

    //==============================================================================
    // Any thread.

    struct Active
    {
        juce::String setList;        // the set list's file name in the library folder; empty for none
        juce::String setListName;    // its name as shown
        int entry = -1;              // the active entry, from 0; -1 for none
        int count = 0;               // its number of entries
        juce::String title;          // the entry's "Verse · Texas Crunch"
        bool missing = false;        // the entry's sound is not where it names it
    };
    Active active() const;

    /** The active entry, as the host's current program; 0 when none is active. */
    int currentProgram() const noexcept;
    /** The title of the active set list's entry index; "(empty)" past its end, since hosts and the
        VST3 validator refuse a program without a name. */
    juce::String programName (int index) const;

    /** The outcome of the last request, for the editor. */
    juce::String lastMessage() const;

    /** The state properties: "setList", "setListEntry", "previousController", "nextController". */
    void saveState (juce::ValueTree& state) const;
    /** Takes the properties out of a restored state (defaults where absent), without playing
        anything: the project's own sound stays. */
    void restoreState (juce::ValueTree& state);

private:
    void timerCallback() override;
    juce::File libraryFolder() const;
    /** The set list at a place in the folder's order, or the active one for -1 (the first one
        when none is active). */
    juce::File setListAt (int place) const;
    void setActive (juce::File const& file, library::SetList const& list, int entry);
    void tell (juce::String const& text);

    AmpSync& sync;
    ProgramRequests& requests;
    std::atomic<uint32_t> restoredAt;       // juce::Time::getMillisecondCounter() at the last restore or the start
    std::optional<ProgramRequests::Program> waiting;   // message thread: a request the engine was too busy for
    int waitingSteps = 0;

    mutable std::mutex lock;                // held only to copy
    Active current;                         // lock
    std::array<juce::String, numPrograms> names;   // lock
    juce::String message;                   // lock
    std::atomic<int> program { 0 };

    JUCE_DECLARE_NON_COPYABLE (SetListPlayer)
};
