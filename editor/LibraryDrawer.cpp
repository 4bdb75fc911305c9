/*
 * Shows the sound library as a searchable list, plays the chosen sound on the amp and runs the
 * commands that add, move, delete, store and restore sounds. A timer calls refresh() while the
 * drawer is open; updateRows() then takes the watcher's latest snapshot, and rows holds positions
 * in that snapshot's entries, so the two must be replaced together. File commands do not edit the
 * list: they change the disk, ask for a rescan and leave selectAfterScan and movedHere for the
 * next updateRows(). Dialogs and amp work finish later, so their callbacks check that the drawer
 * still exists.
 */
#include "editor/LibraryDrawer.h"

#include "corla/Fonts.h"
#include "corla/Palette.h"
#include "editor/SectionStyle.h"
#include "library/LibraryFolder.h"
#include "plugin/AmbyControlProcessor.h"
#include "library/ShowFolder.h"
#include "library/SoundNames.h"
#include "library/SoundSearch.h"
#include "library/Trash.h"
#include "sync/AmpSync.h"
#include "ui/Colours.h"
#include "ui/Quoted.h"

#include <algorithm>
#include <array>
#include <unordered_map>

namespace
{
constexpr int watchIntervalMs = 1000;

// The bytes are UTF-8, which juce::String has to be told: its plain char constructor is meant for
// ASCII.
juce::String utf8 (const char* text) { return juce::String (juce::CharPointer_UTF8 (text)); }
juce::String ellipsis() { return utf8 ("\xe2\x80\xa6"); }
juce::String arrow() { return utf8 (" \xe2\x86\x92 "); }

juce::String soundsText (int n)
{
    return n == 1 ? juce::String ("1 sound") : juce::String (n) + " sounds";
}
} // namespace

std::function<juce::File()>& LibraryDrawer::folderOverride()
{
    return library::libraryFolderOverride();   // the set lists' player reads the same folder
}

// The library sits behind a shared pointer because ampToLibrary() gives a copy of it to work that
// may outlast the drawer. The folder override is consulted once, here, so setting it later does
// not move a drawer that already exists.
LibraryDrawer::LibraryDrawer (Host& h)
    : sharedLibrary (std::make_shared<library::SoundLibrary> (folderOverride() != nullptr ? folderOverride()()
                                                                                          : library::SoundLibrary::userFolder())),
      soundLibrary (*sharedLibrary),
      watcher (soundLibrary, watchIntervalMs),
      host (h),
      sync (h.engine())
{
    searchField.setComponentID ("librarySearch");
    list.setComponentID ("soundList");
    addButton.setComponentID ("addSoundButton");
    storeButton.setComponentID ("storeSoundButton");
    moreButton.setComponentID ("libraryMoreButton");

    searchField.setFont (corla::Fonts::regular (14.0f));
    searchField.setIndents (32, 7);
    searchField.setTextToShowWhenEmpty ("Search sounds, groups, amps, effects", corla::Palette::muted);
    searchField.setSelectAllWhenFocused (false);
    searchField.setTitle ("Search the library");
    searchField.onTextChange = [this] { updateRows(); };
    searchField.onKey = [this] (const juce::KeyPress& key)
    {
        // The list answers the keys that move through it, while the search field keeps the text.
        if (key.isKeyCode (juce::KeyPress::upKey) || key.isKeyCode (juce::KeyPress::downKey)
            || key.isKeyCode (juce::KeyPress::pageUpKey) || key.isKeyCode (juce::KeyPress::pageDownKey))
        {
            // With nothing selected there is no row to move from: the up key starts at the last
            // row, the other three keys at the first. Later presses go to the list itself.
            if (list.getNumSelectedRows() == 0 && list.getRowCount() > 0)
            {
                list.selectRow (key.isKeyCode (juce::KeyPress::upKey) ? list.getRowCount() - 1 : 0);
                return true;
            }
            return list.keyPressed (key);
        }
        if (key.isKeyCode (juce::KeyPress::returnKey))
        {
            if (onClose != nullptr)
                onClose();
            return true;
        }
        // Escape works in two steps: the first press empties a search, and the next, with the
        // field empty, closes the drawer.
        if (key.isKeyCode (juce::KeyPress::escapeKey) && searchField.getText().isNotEmpty())
        {
            searchField.clear();
            // Called directly so that the full list is back at once, whether or not clear()
            // reports a text change.
            updateRows();
            return true;
        }
        if (key.isKeyCode (juce::KeyPress::escapeKey))
        {
            if (onClose != nullptr)
                onClose();
            return true;
        }
        return false;
    };

    list.onSelectionChanged = [this] (bool byUser) { selectionChanged (byUser); };
    list.onReturn = [this] { if (onClose != nullptr) onClose(); };
    list.onChosenAgain = [this] (int)
    {
        // After the amp was away, or knobs were turned: the file's sound once more.
        message.clear();
        if (const auto* entry = selectedEntry())
            audition (*entry);
        repaint();
    };
    list.onMenu = [this] (int, juce::Point<int>)
    {
        // The list has chosen the row under the pointer, without playing it.
        showMenu (juce::PopupMenu::Options().withTargetComponent (&list).withMousePosition());
    };

    addButton.setTooltip ("Keep the amp's current sound in the library");
    storeButton.setTooltip ("Store the chosen sound in one of the amp's five presets");
    for (auto* b : { &addButton, &storeButton })
        b->setMouseCursor (juce::MouseCursor::PointingHandCursor);
    addButton.onClick = [this] { addCurrentSound(); };
    storeButton.onClick = [this] { storeSelected(); };
    moreButton.onClick = [this]
    {
        showMenu (juce::PopupMenu::Options().withTargetComponent (&moreButton));
    };

    for (auto* c : std::initializer_list<juce::Component*> { &searchField, &list, &addButton, &storeButton, &moreButton })
        addAndMakeVisible (c);
    setListButton.setComponentID ("setListButton");
    setListButton.onClick = [this] { showSetLists (! setListButton.getToggleState()); };
    addAndMakeVisible (setListButton);

    setWantsKeyboardFocus (false);
    // Gives the methods that read the snapshot one to work on before the first refresh.
    snapshot = soundLibrary.latest();
}

LibraryDrawer::~LibraryDrawer()
{
    stopTimer();
    watcher.setRunning (false);
}

//==============================================================================
void LibraryDrawer::opened()
{
    // A failure is reported but does not stop the opening: the watcher and the timer start all the
    // same.
    if (auto r = soundLibrary.createFolder(); r.failed())
        tell (r.getErrorMessage(), true);
    watcher.setRunning (true);
    startTimerHz (10);
    refresh();
    // Focus can only be given to a component that is on screen, so a hidden drawer skips this.
    if (isShowing())
        searchField.grabKeyboardFocus();
}

void LibraryDrawer::closed()
{
    stopTimer();
    watcher.setRunning (false);
}

void LibraryDrawer::timerCallback()
{
    refresh();
}

void LibraryDrawer::refresh()
{
    // Runs first so that the button states and the status line below are worked out from the
    // current rows.
    updateRows();

    // A dialog of the drawer's has gone: the keys move through the list again.
    const bool dialogOpen = host.dialogBox().isVisible();
    // Focus is taken only if nothing in the drawer has it, so someone typing in the search field
    // is not interrupted.
    if (dialogWasOpen && ! dialogOpen && isShowing())
        if (auto* focused = juce::Component::getCurrentlyFocusedComponent(); focused == nullptr || ! isParentOf (focused))
            list.grabKeyboardFocus();
    dialogWasOpen = dialogOpen;

    // The amp gone, back or taken by another instance is news: it takes the place of what the
    // last command said. An operation starting or settling is not (it comes and goes around every
    // command that reaches the amp, and would wipe what the command did).
    if (const auto why = whyNotConnected(); why != shownWhy)
    {
        shownWhy = why;
        message.clear();
    }

    // The mark of the sound on the amp goes once the amp plays something else.
    if (onAmp != juce::File())
    {
        juce::String current;
        {
            // The lock covers just the copy of the name; comparing and repainting happen after it
            // is released.
            const std::lock_guard<std::mutex> guard (sync.lock);
            current = sync.currentPresetName;
        }
        if (current != onAmpName)
        {
            onAmp = juce::File();
            // A repaint is enough: the row source set in updateRows() compares with onAmp each
            // time it is asked for a row.
            list.repaint();
        }
    }

    updateCommands();
    // paintedStatus is the text paint() drew last, so a tick that changes nothing costs no
    // repaint.
    if (statusText() != paintedStatus)
        repaint (0, getHeight() - 86, getWidth(), 24);   // the status line, only when it changes
}

//==============================================================================
std::vector<library::Entry const*> LibraryDrawer::shownEntries() const
{
    // The pointers lead into the current snapshot's entries. Don't keep them past the next
    // updateRows(), which may replace it.
    std::vector<library::Entry const*> out;
    for (auto i : rows)
        out.push_back (&snapshot->entries[(size_t) i]);
    return out;
}

std::vector<juce::File> LibraryDrawer::selectedFiles() const
{
    // By ranges: indexing the set row by row costs a walk of its ranges for each.
    std::vector<juce::File> files;
    const auto selected = list.getSelectedRows();
    for (int r = 0; r < selected.getNumRanges(); ++r)
    {
        const auto range = selected.getRange (r);
        // The selection is cut to the rows that exist: a range from 2 up to 9 with five rows gives
        // rows 2, 3 and 4.
        for (auto row = juce::jmax (0, range.getStart()); row < juce::jmin (range.getEnd(), (int) rows.size()); ++row)
            files.push_back (snapshot->entries[(size_t) rows[(size_t) row]].file);
    }
    return files;
}

library::Entry const* LibraryDrawer::selectedEntry() const
{
    // Null means "not exactly one", so commands on a single sound do nothing when several are
    // selected. The pointer leads into the snapshot, so code that waits for a dialog copies what
    // it needs first.
    if (list.getNumSelectedRows() != 1)
        return nullptr;
    const auto row = list.getSelectedRow (0);
    return row >= 0 && row < (int) rows.size() ? &snapshot->entries[(size_t) rows[(size_t) row]] : nullptr;
}

bool LibraryDrawer::choose (juce::File const& file)
{
    // Looks only at the rows of the current search: a file that the search leaves out gives false,
    // and the selection stays as it was.
    for (size_t i = 0; i < rows.size(); ++i)
        if (snapshot->entries[(size_t) rows[i]].file == file)
        {
            list.selectRow ((int) i);
            return true;
        }
    return false;
}

void LibraryDrawer::updateRows()
{
    const auto latest = watcher.latest();
    const auto query = searchField.getText();
    // The timer and every change of the search text come through here, so the usual case, with
    // nothing new, has to end early.
    if (latest == snapshot && latest->generation == rowsGeneration && query == rowsQuery)
        return;

    // The rows chosen, by path: every look below is one lookup, so that choosing all of ten
    // thousand costs ten thousand lookups, not their square.
    std::unordered_map<juce::String, juce::String> chosen;   // path, name
    // Must run before rows and snapshot are replaced below, since selectedFiles() reads both to
    // turn row numbers into files.
    for (auto const& f : selectedFiles())
        chosen.emplace (f.getFullPathName(), juce::String());
    juce::String lostName;
    if (latest != snapshot && ! chosen.empty())
    {
        // The names come from the old snapshot, because a sound that has vanished is no longer in
        // the new one.
        for (auto const& e : snapshot->entries)
            if (auto c = chosen.find (e.file.getFullPathName()); c != chosen.end())
                c->second = e.name;
        // What stays in gone was selected and is missing from the new snapshot. If several sounds
        // vanished, the message names one of them.
        auto gone = chosen;
        for (auto const& e : latest->entries)
            gone.erase (e.file.getFullPathName());
        for (auto const& [path, name] : gone)
        {
            // Renamed, moved or deleted here: the command has said what happened.
            const juce::File f (path);
            // The entry is used up here: if a file at the same path is lost again later, that is
            // reported.
            if (movedHere.contains (f))
                movedHere.removeFirstMatchingValue (f);
            else
                lostName = name;
        }
    }

    // A longer search looks only at what the shorter one found.
    const bool narrowing = latest == snapshot && latest->generation == rowsGeneration && library::narrows (query, rowsQuery);
    // Old rows can be searched again only within the same snapshot, since they are positions in
    // its entries; after a rescan the same number may mean another sound.
    rows = narrowing ? library::searchWithin (*latest, query, rows) : library::search (*latest, query);
    snapshot = latest;
    rowsGeneration = latest->generation;
    rowsQuery = query;

    juce::SparseSet<int> selection;
    bool madeIsShown = false;
    for (size_t i = 0; i < rows.size(); ++i)
    {
        const auto& file = snapshot->entries[(size_t) rows[i]].file;
        // A file just made replaces the kept selection and ends the loop. If it is not among the
        // rows yet, the old selection is restored and selectAfterScan waits for a later call.
        if (selectAfterScan != juce::File() && file == selectAfterScan)
        {
            selection.clear();
            selection.addRange ({ (int) i, (int) i + 1 });
            madeIsShown = true;
            break;
        }
        if (chosen.count (file.getFullPathName()) != 0)
            selection.addRange ({ (int) i, (int) i + 1 });
    }
    if (madeIsShown)
        selectAfterScan = juce::File();

    // The source carries its own copies of the snapshot pointer and the rows, so row numbers and
    // entries still match after the members change. onAmp is read through this instead, so the
    // mark follows the amp without new rows.
    auto source = [snap = snapshot, shown = rows, this] (int row)
    {
        ambyui::SoundList::Row r;
        auto const& e = snap->entries[(size_t) shown[(size_t) row]];
        r.name = e.name;
        r.fileName = e.fileName;
        r.group = e.group;
        r.description = e.description;
        r.damaged = e.damaged();
        r.onAmp = e.file == onAmp;
        return r;
    };
    list.setRows ((int) rows.size(), std::move (source), selection);
    if (madeIsShown)
        list.scrollToEnsureRowIsOnscreen (selection[0]);

    if (lostName.isNotEmpty())
        tell (ambyui::quoted (lostName) + " is no longer in the library", true);

    list.setEmptyText (snapshot->problem.isNotEmpty() ? snapshot->problem
                       : snapshot->entries.empty()    ? juce::String ("No sounds yet. ADD CURRENT SOUND keeps the amp's sound here; "
                                                                      "files copied into the folder appear too.")
                                                      : juce::String ("No sound matches the search."));
    updateCommands();
}

//==============================================================================
bool LibraryDrawer::canReachAmp() const
{
    return sync.isConnected() && ! sync.operationInProgress();
}

juce::String LibraryDrawer::whyNotConnected() const
{
    // The state is read once, so both tests below judge the same value even if the link changes in
    // between.
    const auto state = sync.getLink().state.load();
    if (state == thr::ThrLink::State::InUseElsewhere)
        return "THR30II used by another Amby Control: choosing a sound does not play it";
    if (state != thr::ThrLink::State::Connected)
        return "THR30II not connected: choosing a sound does not play it";
    return {};
}

juce::String LibraryDrawer::whyNotAmp() const
{
    // Adds the running operation to the connection reasons. refresh() compares whyNotConnected()
    // alone, so an operation that comes and goes does not clear the message.
    if (auto why = whyNotConnected(); why.isNotEmpty())
        return why;
    if (sync.operationInProgress())
        return "An operation runs: choosing a sound does not play it";
    return {};
}

void LibraryDrawer::showLiveState()
{
    // The amp's state is shown as it is now, not as a message that would outlive it.
    message.clear();
    repaint (0, getHeight() - 86, getWidth(), 24);
}

void LibraryDrawer::tell (juce::String const& text, bool outcome)
{
    message = text;
    // An outcome stays on show even when the amp cannot be reached; any other message gives way to
    // the reason in statusText().
    messageIsOutcome = outcome;
    repaint (0, getHeight() - 86, getWidth(), 24);
}

juce::String LibraryDrawer::statusText() const
{
    // What a command here did wins, then the amp's state as it is now, then a note on the choice.
    const auto why = whyNotAmp();
    // With the amp away, "Added ..." is still shown because it is an outcome, while "3 sounds
    // chosen" is replaced by the reason.
    if (message.isNotEmpty() && (messageIsOutcome || why.isEmpty()))
        return message;
    if (why.isNotEmpty())
        return why;
    if (snapshot->problem.isNotEmpty())
        return snapshot->problem;

    const auto total = (int) snapshot->entries.size();
    // A search that leaves 3 of 120 sounds reads "3 of 120 sounds"; one of blanks only counts as
    // no search.
    if (rowsQuery.trim().isNotEmpty())
        return juce::String ((int) rows.size()) + " of " + soundsText (total);
    return soundsText (total);
}

void LibraryDrawer::updateCommands()
{
    const auto* entry = selectedEntry();
    addButton.setEnabled (canReachAmp());
    storeButton.setEnabled (canReachAmp() && entry != nullptr && ! entry->damaged());
}

void LibraryDrawer::selectionChanged (bool byUser)
{
    // The buttons follow every change of selection, but playing is kept for the user's own: a
    // selection made by the program must not send a sound to the amp.
    updateCommands();
    if (! byUser)
        return;

    message.clear();
    if (const auto* entry = selectedEntry())
        audition (*entry);
    else if (list.getNumSelectedRows() > 1)
        tell (juce::String (list.getNumSelectedRows()) + " sounds chosen");
    repaint();
}

void LibraryDrawer::audition (library::Entry const& entry)
{
    // Checked before the amp, so a damaged file is reported as such even when nothing is
    // connected.
    if (entry.damaged())
    {
        tell (ambyui::quoted (entry.name) + " is damaged: " + entry.failure, true);
        return;
    }
    if (! canReachAmp())
    {
        showLiveState();
        return;
    }

    // The file as it is now, read as the scan reads: without blocking (a pipe put in its place
    // since the scan would hold up the window) and only up to a preset's size.
    {
        // name and tone are not used afterwards: this read only decides whether the file may go on
        // to openPresetFile().
        juce::String name;
        juce::var tone;
        if (const auto r = library::SoundLibrary::readSound (entry.file, name, tone); r.failed())
        {
            tell (ambyui::quoted (entry.name) + ": " + r.getErrorMessage(), true);
            return;
        }
    }

    // Exactly what opening the file does: the parameters as edits the host hears of, preset 0, the
    // sound's name, and the amp read back once the edits are out. Nothing is stored on the amp.
    if (const auto r = sync.openPresetFile (entry.file); r.failed())
    {
        tell (ambyui::quoted (entry.name) + ": " + r.getErrorMessage(), true);
        return;
    }

    // Reached only after the sound was opened, so a failure leaves the mark where it was. The name
    // is taken back from the engine, not from the entry, because refresh() compares it with that
    // same field and would drop the mark if the two were spelled differently.
    onAmp = entry.file;
    {
        const std::lock_guard<std::mutex> guard (sync.lock);
        onAmpName = sync.currentPresetName;
    }
    tell ("On the amp: " + ambyui::quoted (entry.name));
    list.repaint();
}

void LibraryDrawer::afterFileWork (juce::Result const& result, juce::String const& title, juce::File const& select)
{
    // A failure goes to a dialog and starts no rescan, so the list stays as it is.
    if (result.failed())
    {
        host.dialogBox().showMessage (title, result.getErrorMessage());
        return;
    }
    // Set before the rescan is asked for, so that the rows built from it can select the file. An
    // empty file, as after a delete, asks for no new selection.
    selectAfterScan = select;
    watcher.rescanNow();
}

//==============================================================================
void LibraryDrawer::addCurrentSound()
{
    if (! canReachAmp())
    {
        showLiveState();
        return;
    }

    // The name and the sound of the moment of the click, as the save-file button takes them.
    juce::Component::SafePointer<LibraryDrawer> safe (this);
    sync.readCurrentSound ([safe] (juce::Result const& read, AmpSync::NamedSound const& sound)
    {
        if (safe == nullptr)
            return;
        if (read.failed())
        {
            safe->host.dialogBox().showMessage ("ADD TO LIBRARY", read.getErrorMessage());
            return;
        }
        // Copied because sound is a reference parameter of this callback, while the text entry
        // answers after the callback has returned.
        const auto tone = sound.tone;
        safe->host.dialogBox().showTextEntry ("ADD TO LIBRARY", "Keep the amp's sound as", sound.name.isNotEmpty() ? sound.name : "New sound",
                                          "ADD", [safe, tone] (const juce::String& name)
        {
            if (safe == nullptr)
                return;
            juce::File made;
            const auto r = safe->soundLibrary.addSound ({}, name, tone, made);
            if (r.wasOk())
                safe->tell ("Added " + ambyui::quoted (made.getFileNameWithoutExtension()), true);
            safe->afterFileWork (r, "ADD TO LIBRARY", made);
        });
    });
}

void LibraryDrawer::storeSelected()
{
    const auto* entry = selectedEntry();
    // The button's state may be up to a tick old, and the menu may have stood open for a while, so
    // the conditions are tested again here.
    if (entry == nullptr || entry->damaged() || ! canReachAmp())
        return;

    juce::String name;
    juce::var tone;
    // The tone is read from the file now, so what is stored is the file as it stands and not as it
    // was at the last scan.
    if (const auto r = library::SoundLibrary::readSound (entry->file, name, tone); r.failed())
    {
        host.dialogBox().showMessage ("SAVE TO AMP", r.getErrorMessage());
        return;
    }
    host.askSaveToAmp (library::ampNameFor (name), tone);
}

void LibraryDrawer::ampToLibrary()
{
    if (! canReachAmp())
    {
        showLiveState();
        return;
    }

    // Shared by two callbacks: keep() fills in the name of the group it wrote, and the completion
    // reads it for the message. Both hold the pointer, so the string lives as long as either needs
    // it.
    auto made = std::make_shared<juce::String>();
    juce::Component::SafePointer<LibraryDrawer> safe (this);
    host.runWithProgress ("AMP" + arrow() + "LIBRARY", [this, made, safe, lib = sharedLibrary] (Host::Completion done)
    {
        // The group is written on the worker, once all five are read: all of it or nothing. The
        // work holds the library itself: closing the window must not take it away.
        auto keep = [lib, made] (std::vector<thr::SetlistPreset> const& presets)
        {
            return lib->addGroup (library::SoundLibrary::nameForAmpGroup(), presets, *made);
        };
        return sync.readPresets (std::move (keep), [safe, made, done] (juce::Result const& r)
        {
            // Comes first and without a condition, so the progress display is told of the end even
            // when the drawer has gone.
            done (r);
            if (safe != nullptr && r.wasOk())
            {
                safe->tell ("Added the group " + ambyui::quoted (*made), true);
                safe->watcher.rescanNow();
            }
        });
    });
}

void LibraryDrawer::backupToLibrary()
{
    juce::Component::SafePointer<LibraryDrawer> safe (this);
    host.chooseFile (false, "Add a backup to the library", "*.thrl6a", {}, [safe] (const juce::File& file)
    {
        if (safe == nullptr)
            return;
        juce::String made;
        const auto r = safe->soundLibrary.addBackup (file, made);
        if (r.wasOk())
            safe->tell ("Added the group " + ambyui::quoted (made), true);
        // No file is passed to select: the command adds a group, not a single row.
        safe->afterFileWork (r, "BACKUP" + arrow() + "LIBRARY", {});
    });
}

std::vector<juce::File> LibraryDrawer::fiveForAmp() const
{
    std::vector<juce::File> five;
    // A file the current snapshot does not know counts as not good, just like a damaged one.
    const auto isGood = [this] (juce::File const& f)
    {
        const auto i = snapshot->indexOf (f);
        return i >= 0 && ! snapshot->entries[(size_t) i].damaged();
    };

    const auto chosen = selectedFiles();
    // Five selected sounds are taken in list order, and one bad file among them gives an empty
    // result; their group is not tried instead.
    if (chosen.size() == (size_t) thr::backupPresetCount)
    {
        for (auto const& f : chosen)
            if (isGood (f))
                five.push_back (f);
        return five.size() == (size_t) thr::backupPresetCount ? five : std::vector<juce::File>();
    }

    // One selected sound stands for its whole group, but only if the group has exactly five sounds
    // and all are good. A group of six gives an empty result, since nothing says which one to
    // leave out.
    if (const auto* entry = selectedEntry(); entry != nullptr && entry->group.isNotEmpty())
    {
        for (auto const& e : snapshot->entries)
            if (e.group == entry->group)
                five.push_back (e.file);
        if (five.size() == (size_t) thr::backupPresetCount && std::all_of (five.begin(), five.end(), isGood))
            return five;
    }
    return {};
}

void LibraryDrawer::libraryToAmp()
{
    const auto five = fiveForAmp();
    // The menu worked this out when it was built; the selection or the amp may have changed by the
    // time the item is chosen.
    if (five.empty() || ! canReachAmp())
        return;

    std::vector<thr::SetlistPreset> presets;
    if (const auto r = library::SoundLibrary::presetsOf (five, presets); r.failed())
    {
        host.dialogBox().showMessage ("RESTORE", r.getErrorMessage());
        return;
    }

    const auto group = soundLibrary.groupOf (five.front());
    // fiveForAmp() gives five files either for five selected rows or for a single one, so a
    // differing count means that a group was taken through one of its sounds.
    const bool wholeGroup = selectedFiles().size() != five.size();

    // The panel's restore question lists which sound goes where, in place of what.
    host.askRestorePresets (wholeGroup ? ambyui::quoted (group) : juce::String ("the five sounds chosen"), std::move (presets));
}

void LibraryDrawer::renameSelected()
{
    const auto* entry = selectedEntry();
    if (entry == nullptr)
        return;

    // The file is copied because the timer goes on while the dialog is open, and a new snapshot
    // would leave entry pointing at nothing.
    const auto file = entry->file;
    juce::Component::SafePointer<LibraryDrawer> safe (this);
    host.dialogBox().showTextEntry ("RENAME", "New name for " + ambyui::quoted (entry->name), entry->name, "RENAME",
                                [safe, file] (const juce::String& name)
    {
        if (safe == nullptr)
            return;
        juce::File made;
        const auto r = safe->soundLibrary.rename (file, name, made);
        if (r.wasOk())
        {
            const auto stem = made.getFileNameWithoutExtension(), typed = library::fileNameFor (name.trim());
            // With "Clean" typed, a result of "Clean" or "01 Clean" counts as the name asked for,
            // since the second ends in " Clean". A result of "Clean 2" does not, and the message
            // then says that the name was taken.
            const bool taken = stem != typed && ! stem.endsWith (" " + typed);
            safe->tell ("Renamed to " + ambyui::quoted (stem) + (taken ? ": the name was taken" : ""), true);
            // Noted only if the path changed. Otherwise the file is still there, and the leftover
            // note would silence the message if it really vanished later.
            if (made != file)
                safe->movedHere.add (file);
        }
        safe->afterFileWork (r, "RENAME", made);
    });
}

void LibraryDrawer::duplicateSelected()
{
    const auto* entry = selectedEntry();
    if (entry == nullptr)
        return;
    juce::File made;
    const auto r = soundLibrary.duplicate (entry->file, made);
    if (r.wasOk())
        tell ("Added " + ambyui::quoted (made.getFileNameWithoutExtension()), true);
    afterFileWork (r, "DUPLICATE", made);
}

void LibraryDrawer::moveSelected (juce::String const& group)
{
    const auto* entry = selectedEntry();
    if (entry == nullptr)
        return;
    juce::File made;
    const auto file = entry->file;
    const auto r = soundLibrary.moveToGroup (file, group, made);
    if (r.wasOk())
    {
        // Only the folder should change in a move, so a different file name means that the library
        // had to choose another one.
        const bool taken = made.getFileName() != file.getFileName();
        // entry can still be used after the move: the snapshot is replaced in updateRows(), which
        // has not run since.
        tell ("Moved " + ambyui::quoted (entry->name) + (group.isEmpty() ? juce::String (" to the top of the library")
                                                                        : " to " + ambyui::quoted (group))
              + (taken ? " as " + ambyui::quoted (made.getFileNameWithoutExtension()) + ": the name was taken" : juce::String()),
              true);
        if (made != file)
            movedHere.add (file);
    }
    afterFileWork (r, "MOVE", made);
}

void LibraryDrawer::moveSelectedToNewGroup()
{
    const auto* entry = selectedEntry();
    if (entry == nullptr)
        return;

    const auto file = entry->file;
    juce::Component::SafePointer<LibraryDrawer> safe (this);
    host.dialogBox().showTextEntry ("NEW GROUP", "Name of the new group", "New group", "MOVE", [safe, file] (const juce::String& name)
    {
        if (safe == nullptr)
            return;
        juce::String group;
        auto r = safe->soundLibrary.createGroup (name, group);
        juce::File made;
        // The move is tried only when the group was made; either failure stays in r and reaches
        // the dialog through afterFileWork().
        if (r.wasOk())
            r = safe->soundLibrary.moveToGroup (file, group, made);
        if (r.wasOk())
            safe->movedHere.add (file);
        if (r.wasOk())
            safe->tell ("Moved to the new group " + ambyui::quoted (group), true);
        safe->afterFileWork (r, "MOVE", made);
    });
}

void LibraryDrawer::deleteSelected()
{
    const auto* entry = selectedEntry();
    if (entry == nullptr)
        return;

    const auto file = entry->file;
    const auto name = entry->name;
    if (library::hasTrash())
    {
        // Success ends the command here. A failure shows no error and goes on to the question
        // below, which offers to delete the file for good.
        if (soundLibrary.remove (file, true).wasOk())
        {
            // Without this note the next updateRows() would find the selected sound missing and
            // put "is no longer in the library" over the message below.
            movedHere.add (file);
            tell ("Moved " + ambyui::quoted (name) + " to the trash", true);
            afterFileWork (juce::Result::ok(), "DELETE", {});
            return;
        }
        // The trash could not take it (a folder on another disk, say): only after asking.
    }

    // No trash to take it back from: only after asking.
    juce::Component::SafePointer<LibraryDrawer> safe (this);
    host.dialogBox().showConfirm ("DELETE", "Delete " + ambyui::quoted (name) + " for good?\nThere is no trash to take it back from.",
                              "DELETE", [safe, file, name]
    {
        if (safe == nullptr)
            return;
        const auto r = safe->soundLibrary.remove (file, false);
        if (r.wasOk())
            safe->movedHere.add (file);
        if (r.wasOk())
            safe->tell ("Deleted " + ambyui::quoted (name), true);
        safe->afterFileWork (r, "DELETE", {});
    });
}

void LibraryDrawer::showFolder()
{
    // The folder may not exist yet, so it is created before it is shown; if that fails there is
    // nothing to open.
    if (auto r = soundLibrary.createFolder(); r.failed())
    {
        tell (r.getErrorMessage(), true);
        return;
    }
    // Done before the folder opens, while this window still has the focus to give.
    list.grabKeyboardFocus();   // where the keys are when the window is back in front
    if (! library::showFolder (soundLibrary.getFolder()))
        tell ("Could not open the folder " + soundLibrary.getFolder().getFullPathName(), true);
}

juce::PopupMenu LibraryDrawer::commandMenu()
{
    // The items are enabled for the selection and the amp as they are when the menu is built. The
    // commands test again what they need, because the menu stays open while the timer runs on.
    const auto* entry = selectedEntry();
    const bool one = entry != nullptr;
    const bool good = one && ! entry->damaged();
    const auto amp = canReachAmp();
    juce::Component::SafePointer<LibraryDrawer> safe (this);
    // Turns a command into a menu action that does nothing once the drawer has gone, which can
    // happen while the menu is open.
    const auto run = [safe] (void (LibraryDrawer::*command)())
    {
        return [safe, command] { if (safe != nullptr) (safe.getComponent()->*command)(); };
    };

    juce::PopupMenu menu;
    menu.addItem ("Rename" + ellipsis(), one, false, run (&LibraryDrawer::renameSelected));
    menu.addItem ("Duplicate", good, false, run (&LibraryDrawer::duplicateSelected));

    juce::PopupMenu groups;
    // The place where the sound already is stays disabled, here and in the loop below. Testing one
    // first keeps a null entry from being read.
    groups.addItem ("Top of the library", one && entry->group.isNotEmpty(), false, [safe] { if (safe != nullptr) safe->moveSelected ({}); });
    for (auto const& g : snapshot->groups)
        groups.addItem (g, one && g != entry->group, false, [safe, g] { if (safe != nullptr) safe->moveSelected (g); });
    groups.addSeparator();
    groups.addItem ("New group" + ellipsis(), one, false, run (&LibraryDrawer::moveSelectedToNewGroup));
    menu.addSubMenu ("Move to group", groups, one);

    menu.addItem (library::hasTrash() ? juce::String ("Move to trash") : "Delete" + ellipsis(), one, false,
                  run (&LibraryDrawer::deleteSelected));
    menu.addSeparator();
    menu.addItem ("Store to amp" + ellipsis(), good && amp, false, run (&LibraryDrawer::storeSelected));
    menu.addItem ("Add current sound", amp, false, run (&LibraryDrawer::addCurrentSound));
    menu.addSeparator();
    menu.addItem ("Amp" + arrow() + "library", amp, false, run (&LibraryDrawer::ampToLibrary));
    menu.addItem ("Backup" + arrow() + "library" + ellipsis(), true, false, run (&LibraryDrawer::backupToLibrary));
    menu.addItem ("Library" + arrow() + "amp" + ellipsis(), amp && ! fiveForAmp().empty(), false,
                  run (&LibraryDrawer::libraryToAmp));
    menu.addSeparator();
    menu.addItem ("Show folder", true, false, run (&LibraryDrawer::showFolder));
    return menu;
}

void LibraryDrawer::showMenu (juce::PopupMenu::Options const& options)
{
    auto menu = commandMenu();
    menu.setLookAndFeel (&getLookAndFeel());   // the editor's look, not the framework's
    juce::Component::SafePointer<LibraryDrawer> safe (this);
    // Returns at once, and the callback runs when the menu closes, with or without a choice. A
    // command may have opened a dialog by then, which keeps the focus; refresh() gives it to the
    // list when the dialog goes.
    menu.showMenuAsync (options, [safe] (int)
    {
        // The keys move through the list again once the menu has gone.
        if (safe != nullptr && safe->isShowing() && ! safe->host.dialogBox().isVisible())
            safe->list.grabKeyboardFocus();
    });
}

//==============================================================================
bool LibraryDrawer::keyPressed (const juce::KeyPress& key)
{
    if (key.isKeyCode (juce::KeyPress::escapeKey))
    {
        if (onClose != nullptr)
            onClose();
        return true;
    }
    return false;
}

void LibraryDrawer::showSetLists (bool shouldShow)
{
    // The panel is made the first time this runs and then kept, so hiding it does not throw it
    // away.
    if (setListPanel == nullptr)
    {
        setListPanel = std::make_unique<SetListPanel> (host.setListPlayer(), host.dialogBox());
        setListPanel->setComponentID ("setListPanel");
        setListPanel->chosenSounds = [this]
        {
            std::vector<std::pair<juce::File, juce::String>> out;
            // Files are looked up in the current snapshot for their names; one it no longer holds
            // is left out.
            for (auto const& file : selectedFiles())
                if (snapshot != nullptr)
                    if (const auto i = snapshot->indexOf (file); i >= 0)
                        out.emplace_back (file, snapshot->entries[(size_t) i].name);
            return out;
        };
        addChildComponent (*setListPanel);
    }
    // Only the look of the button is to change: this method runs from its click, and a
    // notification could set it off again.
    setListButton.setToggleState (shouldShow, juce::dontSendNotification);
    setListPanel->setVisible (shouldShow);
    if (shouldShow)
        setListPanel->refresh();
    // The list and the panel share one area, so it is divided anew. Visibility has to be set
    // before this, since resized() goes by it.
    resized();
}

void LibraryDrawer::resized()
{
    const auto w = getWidth(), h = getHeight();
    searchField.setBounds (20, 46, w - 40, 30);
    setListButton.setBounds (w - 100, 8, 88, 22);
    // At a height of 600 the shared area is 600 - 178 = 422. With the set lists shown, the list
    // takes 168 and the panel starts at 86 + 168 + 8 = 262 with a height of 246, ending at 508,
    // which is 92 above the bottom. In a very low window the limit keeps the area from going
    // negative.
    const auto listHeight = juce::jmax (0, h - 86 - 92);
    const bool setLists = setListPanel != nullptr && setListPanel->isVisible();
    list.setBounds (12, 86, w - 24, setLists ? listHeight * 2 / 5 : listHeight);
    if (setLists)
        setListPanel->setBounds (12, 86 + listHeight * 2 / 5 + 8, w - 24, listHeight - listHeight * 2 / 5 - 8);
    addButton.setBounds (20, h - 50, 150, 30);
    storeButton.setBounds (178, h - 50, 136, 30);
    moreButton.setBounds (w - 54, h - 50, 34, 30);
}

void LibraryDrawer::paintOverChildren (juce::Graphics& g)
{
    // The magnifier inside the search field.
    auto glass = ambyui::IconButton::iconPath (ambyui::IconButton::Icon::search);
    // Drawn after the children, because the search field would cover it in paint(). The field's
    // left indent of 32 keeps the text clear of it.
    glass.applyTransform (juce::AffineTransform::scale (0.85f).translated ((float) searchField.getX() + 9.0f,
                                                                           (float) searchField.getY() + 7.5f));
    g.setColour (corla::Palette::muted);
    g.strokePath (glass, juce::PathStrokeType (1.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void LibraryDrawer::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    g.setColour (ambyui::Colours::zone);
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 8.0f);
    paintSectionTitle (g, "SOUND LIBRARY", w / 2.0f, 18.0f);

    g.setFont (corla::Fonts::regular (12.5f));
    // Kept for refresh(), which repaints the status line when the text no longer matches what was
    // drawn here.
    paintedStatus = statusText();
    const auto why = whyNotAmp();
    // The amber is for the reason why the amp cannot be used. An outcome shown while the amp is
    // away differs from that reason and keeps the normal text colour.
    g.setColour (why.isNotEmpty() && paintedStatus == why ? juce::Colour (0xffd7a675) : corla::Palette::text);
    g.drawText (paintedStatus, juce::Rectangle<float> (20.0f, h - 84.0f, w - 40.0f, 20.0f), juce::Justification::centredLeft, true);
}
