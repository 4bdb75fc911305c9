/*
 * Turns waiting program changes, steps and the editor's choices into opened sound files, and keeps
 * a record of the active entry for other threads to copy. The timer runs handleRequests, which
 * holds a request back until the engine is free and then calls play or step. play makes the entry
 * active through setActive before it opens the sound, and tell leaves the outcome as text.
 * refresh, setListMoved and restoreState go through setActive too, but open no sound.
 */
#include "plugin/SetListPlayer.h"

#include "library/LibraryFolder.h"
#include "library/SetLists.h"
#include "sync/AmpSync.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

namespace
{
const juce::Identifier setListId { "setList" };
const juce::Identifier setListEntryId { "setListEntry" };
const juce::Identifier previousControllerId { "previousController" };
const juce::Identifier nextControllerId { "nextController" };

juce::String quoted (juce::String const& name)
{
    // The marks are multi-byte UTF-8, so they go through CharPointer_UTF8: juce::String's plain
    // char constructor expects ASCII.
    return juce::String (juce::CharPointer_UTF8 ("\xe2\x80\x9c")) + name + juce::String (juce::CharPointer_UTF8 ("\xe2\x80\x9d"));
}

uint32_t now() noexcept
{
    return juce::Time::getMillisecondCounter();
}

/** A whole number from 0 to 127 in the state (XML gives every value back as text), or none. */
std::optional<int> numberOf (juce::ValueTree const& state, juce::Identifier const& id)
{
    if (! state.hasProperty (id))
        return std::nullopt;
    const auto text = state[id].toString().trim().toStdString();
    if (text.empty())
        return std::nullopt;
    char* end = nullptr;
    const auto number = std::strtod (text.c_str(), &end);
    // The number must use up the whole text: "12x" gives none, "12.0" gives 12. -1 passes too, as
    // a controller's "off" and an entry's "none".
    if (end != text.c_str() + text.size() || ! std::isfinite (number) || number != std::floor (number)
        || number < -1 || number > 127)
        return std::nullopt;
    return (int) number;
}

/** A controller number from the state: 0 to 127, or -1 (that step off); the default otherwise. */
int controllerOf (juce::ValueTree const& state, juce::Identifier const& id, int fallback)
{
    // A stored -1 is a value, so it is kept; only an absent or unusable one falls back.
    return numberOf (state, id).value_or (fallback);
}
} // namespace

SetListPlayer::SetListPlayer (AmpSync& s, ProgramRequests& r)
    : sync (s), requests (r), restoredAt (now())
{
    // A host may ask for names before any set list is active, and they must not be empty then.
    names.fill ("(empty)");
    startTimer (10);
}

SetListPlayer::~SetListPlayer()
{
    // Stopped while the members the callback uses still exist; the Timer base is destroyed only
    // after them.
    stopTimer();
}

juce::File SetListPlayer::libraryFolder() const
{
    return folder != nullptr ? folder() : library::libraryFolder();
}

void SetListPlayer::timerCallback()
{
    handleRequests();
}

void SetListPlayer::handleRequests()
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (auto p = requests.takeProgram())
    {
        // The host's own call just after a restore (or the start) restores nothing of the user's.
        const bool guarded = (juce::int64) (uint32_t) (now() - restoredAt.load()) < (juce::int64) hostGuardMs.load();
        // The unsigned difference survives the counter's wrap: a restore at 4294967000 and a call
        // at 704 are 1000 ms apart, inside the default 2000. An ignored call leaves a request that
        // already waits in place.
        if (p->source == ProgramRequests::Source::host && guarded)
            tell ("Program " + juce::String (p->program + 1) + " from the host ignored: the project's sound stays");
        else
        {
            // The latest program replaces one still waiting, and steps gathered before it are
            // dropped, since they counted from an entry that is being left.
            waiting = p;
            waitingSteps = 0;
        }
    }
    // Steps add up while the engine is busy: next, next, previous becomes one step of +1, and the
    // entries between are not opened.
    waitingSteps += requests.takeSteps();

    // The engine takes no sound while an operation runs: the request waits for it.
    if (sync.operationInProgress())
        return;

    if (waiting)
    {
        const auto p = *waiting;
        // Cleared before playing, so a request that fails is not tried again at every tick.
        waiting.reset();
        const auto file = setListAt (p.bank);
        if (file == juce::File())
            tell (p.bank >= 0 ? "No set list at place " + juce::String (p.bank + 1) : juce::String ("No set list"));
        else
            play (file, p.program);
    }
    // Steps come after the program, so they count from the entry it has just made active.
    if (waitingSteps != 0)
    {
        const auto delta = waitingSteps;
        waitingSteps = 0;
        step (delta);
    }
}

juce::File SetListPlayer::setListAt (int place) const
{
    const library::SetLists lists (libraryFolder());
    if (place < 0)
    {
        juce::String name;
        {
            const std::lock_guard<std::mutex> guard (lock);
            name = current.setList;
        }
        // Not checked for existence here: play reports a file it cannot read.
        if (name.isNotEmpty())
            return lists.getFolder().getChildFile (name);
        place = 0;
    }
    const auto all = lists.scan();
    return place < (int) all.size() ? all[(size_t) place].file : juce::File();
}

juce::Result SetListPlayer::play (juce::File const& setListFile, int entry)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (sync.operationInProgress())
        return juce::Result::fail ("busy");

    // Read anew for each request, so the entry is checked against the file as it is now, not
    // against the count kept in the record.
    library::SetList list;
    if (auto r = library::SetList::read (setListFile, list); r.failed())
    {
        tell (setListFile.getFileNameWithoutExtension() + ": " + r.getErrorMessage());
        return r;
    }
    if (entry < 0 || entry >= (int) list.entries.size())
    {
        const auto text = quoted (list.name) + " has no entry " + juce::String (entry + 1);
        tell (text);
        return juce::Result::fail (text);
    }

    {
        const std::lock_guard<std::mutex> guard (lock);
        if (current.setList == setListFile.getFileName() && current.entry == entry)
            return juce::Result::ok();   // plays already: the user's tweaks stay
    }

    // Active before the sound is opened, so a missing sound still moves the place in the list and
    // the next step goes on from there.
    setActive (setListFile, list, entry);

    const auto& e = list.entries[(size_t) entry];
    const auto sound = library::SetList::resolve (libraryFolder(), e.sound);
    juce::Result r = juce::Result::ok();
    if (! sound.existsAsFile())
        r = juce::Result::fail (quoted (e.soundName) + " is missing");
    else if (r = sync.openPresetFile (sound); r.failed())
        r = juce::Result::fail (quoted (e.soundName) + ": " + r.getErrorMessage());

    tell (r.wasOk() ? "On the amp: " + quoted (e.title()) : r.getErrorMessage());
    return r;
}

juce::Result SetListPlayer::step (int delta)
{
    const auto a = active();
    if (a.setList.isEmpty() || a.entry < 0)
    {
        // With no active entry the step's size and direction do not matter: the first entry plays.
        const auto file = setListAt (-1);
        if (file == juce::File())
        {
            tell ("No set list");
            return juce::Result::fail ("No set list");
        }
        return play (file, 0);
    }
    // Clamped to the list: entry 2 of 3 plus 5 stays 2, which play finds already active. The inner
    // max keeps the bounds in order when the count is 0.
    const auto target = std::clamp (a.entry + delta, 0, std::max (0, a.count - 1));
    return play (library::SetLists (libraryFolder()).getFolder().getChildFile (a.setList), target);
}

void SetListPlayer::setActive (juce::File const& file, library::SetList const& list, int entry)
{
    Active next;
    next.setList = file.getFileName();
    next.setListName = list.name;
    next.entry = entry;
    next.count = (int) list.entries.size();
    // An entry outside the list keeps its number but gets no title, as after a list was shortened
    // or could not be read.
    if (entry >= 0 && entry < next.count)
    {
        next.title = list.entries[(size_t) entry].title();
        next.missing = library::SetLists (libraryFolder()).isMissing (list.entries[(size_t) entry]);
    }

    std::array<juce::String, numPrograms> nextNames;
    for (size_t i = 0; i < nextNames.size(); ++i)
        nextNames[i] = i < list.entries.size() ? list.entries[i].title() : juce::String ("(empty)");

    {
        const std::lock_guard<std::mutex> guard (lock);
        current = std::move (next);
        // Swapped, not assigned, so the old strings are released after the lock.
        names.swap (nextNames);
    }
    program.store (std::max (0, entry));

    // Called with the lock free, because the listener may read active() or programName(), which
    // take it. On another thread the call is left out.
    if (juce::MessageManager::existsAndIsCurrentThread() && onProgramChanged != nullptr)
        onProgramChanged();
}

void SetListPlayer::refresh()
{
    const auto a = active();
    if (a.setList.isEmpty())
        return;
    const auto file = libraryFolder().getChildFile (a.setList);
    library::SetList list;
    // An unreadable file keeps the name shown so far.
    if (library::SetList::read (file, list).failed())
        list.name = a.setListName;
    setActive (file, list, a.entry);
}

void SetListPlayer::setListMoved (juce::File const& from, juce::File const& to)
{
    const auto a = active();
    // Only the file name is compared, as the record holds no path.
    if (a.setList.isEmpty() || a.setList != from.getFileName())
        return;
    if (to == juce::File())
    {
        // The empty file has an empty name, which is how the record says that no set list is
        // active.
        setActive ({}, {}, -1);
        return;
    }
    library::SetList list;
    if (library::SetList::read (to, list).failed())
        list.name = to.getFileNameWithoutExtension();
    setActive (to, list, a.entry);
}

SetListPlayer::Active SetListPlayer::active() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return current;
}

int SetListPlayer::currentProgram() const noexcept
{
    return program.load();
}

juce::String SetListPlayer::programName (int index) const
{
    if (index < 0 || index >= numPrograms)
        return {};
    const std::lock_guard<std::mutex> guard (lock);
    return names[(size_t) index];
}

juce::String SetListPlayer::lastMessage() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return message;
}

void SetListPlayer::tell (juce::String const& text)
{
    const std::lock_guard<std::mutex> guard (lock);
    message = text;
}

void SetListPlayer::saveState (juce::ValueTree& state) const
{
    const auto a = active();
    if (a.setList.isNotEmpty())
    {
        state.setProperty (setListId, a.setList, nullptr);
        state.setProperty (setListEntryId, a.entry, nullptr);
    }
    // The controllers are saved even without a set list.
    state.setProperty (previousControllerId, requests.previousController.load(), nullptr);
    state.setProperty (nextControllerId, requests.nextController.load(), nullptr);
}

void SetListPlayer::restoreState (juce::ValueTree& state)
{
    // A host's program call that follows the restore is the host's echo of it, not a choice.
    restoredAt.store (now());
    (void) requests.takeProgram();
    (void) requests.takeSteps();

    requests.previousController.store (controllerOf (state, previousControllerId, ProgramRequests::defaultPreviousController));
    requests.nextController.store (controllerOf (state, nextControllerId, ProgramRequests::defaultNextController));

    // Only a plain file name of the library folder names a set list.
    auto name = state[setListId].toString();
    // "../Live" is refused for its slash and its leading dot, so the name cannot lead out of the
    // folder.
    if (name.containsAnyOf ("/\\:") || name.startsWithChar ('.') || ! name.endsWithIgnoreCase (library::SetList::extension))
        name.clear();
    const int entry = numberOf (state, setListEntryId).value_or (-1);

    for (auto const* id : { &setListId, &setListEntryId, &previousControllerId, &nextControllerId })
        state.removeProperty (*id, nullptr);

    if (name.isEmpty())
    {
        setActive ({}, {}, -1);
        return;
    }

    const auto file = libraryFolder().getChildFile (name);
    library::SetList list;
    // An unreadable list still becomes the active one under its file name, so the next saveState
    // does not lose it.
    if (library::SetList::read (file, list).failed())
        list.name = file.getFileNameWithoutExtension();
    setActive (file, list, entry);
}
