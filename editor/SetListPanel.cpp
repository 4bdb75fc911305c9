/*
 * Shows one set list out of those scanned from the library folder and turns buttons, menu, keys
 * and drags into edits of it. An edit works on a copy of the list, which saveShown() writes to the
 * file before everything is scanned again. shownIndex selects the list in the scanned vector, and
 * shown() hands out a pointer into that vector, so the pointer is dead after refresh(). Commands
 * that ask for text or a confirmation finish in a callback, which holds a SafePointer and the file
 * instead of that pointer. A timer follows the player, whose active entry can change without the
 * panel.
 */
#include "editor/SetListPanel.h"

#include "corla/Fonts.h"
#include "corla/Palette.h"
#include "editor/SectionStyle.h"
#include "library/LibraryFolder.h"
#include "plugin/SetListPlayer.h"
#include "ui/Dialog.h"
#include "ui/Quoted.h"

namespace
{
const juce::Colour missingColour { 0xffd7a675 };

juce::String ellipsis() { return juce::String (juce::CharPointer_UTF8 ("\xe2\x80\xa6")); }
} // namespace

SetListPanel::SetListPanel (SetListPlayer& p, ambyui::Dialog& d) : player (p), dialog (d)
{
    setListBox.setComponentID ("setListBox");
    entries.setComponentID ("setListEntries");
    addButton.setComponentID ("setListAdd");
    moreButton.setComponentID ("setListMore");
    styleMenu (setListBox);
    setListBox.setTextWhenNothingSelected ("No set list");
    setListBox.onChange = [this]
    {
        const auto index = setListBox.getSelectedItemIndex();
        // Choosing the list already shown does nothing, so the selected row survives. For another
        // list the row selection is dropped, as a row number means a different entry there.
        if (index >= 0 && index < (int) lists.size() && index != shownIndex)
        {
            shownIndex = index;
            entries.updateContent();
            entries.deselectAllRows();
            repaint();
        }
    };
    entries.setRowHeight (26);
    entries.setMultipleSelectionEnabled (false);
    entries.setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    entries.setWantsKeyboardFocus (true);
    entries.addKeyListener (&moveKeys);
    addButton.onClick = [this] { addChosen(); };
    moreButton.onClick = [this] { commandMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&moreButton)); };

    addAndMakeVisible (setListBox);
    addAndMakeVisible (entries);
    addAndMakeVisible (addButton);
    addAndMakeVisible (moreButton);
    refresh();
    startTimerHz (4);
}

SetListPanel::~SetListPanel()
{
    stopTimer();
    // moveKeys is declared after entries and so is destroyed before it; the list must not keep a
    // pointer to it.
    entries.removeKeyListener (&moveKeys);
}

juce::File SetListPanel::folder() const
{
    // The player's folder function is optional; without one the default library folder is used.
    return player.folder != nullptr ? player.folder() : library::libraryFolder();
}

void SetListPanel::refresh()
{
    // The file is copied before the scan replaces lists, because shown() points into them. An
    // index could not serve to find the list again, since the new scan may place it elsewhere.
    const auto before = shown() != nullptr ? shown()->file : juce::File();
    lists = library::SetLists (folder()).scan();

    shownIndex = -1;
    const auto playing = player.active().setList;
    // The list shown before wins. The playing one is looked for, by file name, only when nothing
    // was shown, as on the first call or after a delete.
    for (size_t i = 0; i < lists.size(); ++i)
        if (lists[i].file == before || (before == juce::File() && lists[i].file.getFileName() == playing))
            shownIndex = (int) i;
    // The earlier list is gone or nothing matched: fall back to the first one. With no lists at
    // all the index stays -1 and shown() gives null.
    if (shownIndex < 0 && ! lists.empty())
        shownIndex = 0;

    setListBox.clear (juce::dontSendNotification);
    // Item IDs are the index plus one, because a ComboBox keeps ID 0 for "nothing selected".
    for (size_t i = 0; i < lists.size(); ++i)
        setListBox.addItem (lists[i].list.name + (lists[i].damaged() ? " (damaged)" : ""), (int) i + 1);
    if (shownIndex >= 0)
        setListBox.setSelectedItemIndex (shownIndex, juce::dontSendNotification);
    entries.updateContent();
    repaint();
}

library::SetLists::Listed const* SetListPanel::shown() const
{
    return shownIndex >= 0 && shownIndex < (int) lists.size() ? &lists[(size_t) shownIndex] : nullptr;
}

// Searches only what the last scan found, so a file just made needs refresh() first. An unknown
// file leaves the shown list as it is.
void SetListPanel::show (juce::File const& file)
{
    for (size_t i = 0; i < lists.size(); ++i)
        if (lists[i].file == file)
        {
            shownIndex = (int) i;
            setListBox.setSelectedItemIndex (shownIndex, juce::dontSendNotification);
            entries.updateContent();
            repaint();
        }
}

void SetListPanel::tell (juce::String const& text)
{
    message = text;
    repaint();
}

// The common end of every edit to the entries. The caller passes its changed copy, so when saving
// fails the lists in memory still match the last scan. A selectRow of -1 leaves the row selection
// alone.
void SetListPanel::saveShown (library::SetList const& changed, int selectRow)
{
    const auto* s = shown();
    if (s == nullptr)
        return;
    // Copied because refresh() below replaces the vector that s points into.
    const auto file = s->file;
    if (auto r = library::SetLists (folder()).save (file, changed); r.failed())
    {
        dialog.showMessage ("SET LIST", r.getErrorMessage());
        return;
    }
    // Only the file name is compared, as that is how the player names its active set list.
    if (player.active().setList == file.getFileName())
        player.refresh();
    refresh();
    show (file);
    if (selectRow >= 0)
        entries.selectRow (selectRow);
}

//==============================================================================
void SetListPanel::newSetList()
{
    // The dialog answers later, when the panel may already be gone; the SafePointer is then null
    // and the callback does nothing.
    juce::Component::SafePointer<SetListPanel> safe (this);
    dialog.showTextEntry ("NEW SET LIST", "Name of the new set list", "Set list", "CREATE", [safe] (const juce::String& name)
    {
        if (safe == nullptr)
            return;
        juce::File made;
        if (auto r = library::SetLists (safe->folder()).create (name, made); r.failed())
        {
            safe->dialog.showMessage ("NEW SET LIST", r.getErrorMessage());
            return;
        }
        safe->refresh();
        safe->show (made);
        safe->tell ("Made " + ambyui::quoted (made.getFileNameWithoutExtension()));
    });
}

void SetListPanel::renameSetList()
{
    const auto* s = shown();
    if (s == nullptr || s->damaged())
        return;
    const auto file = s->file;
    juce::Component::SafePointer<SetListPanel> safe (this);
    dialog.showTextEntry ("RENAME", "New name for " + ambyui::quoted (s->list.name), s->list.name, "RENAME",
                          [safe, file] (const juce::String& name)
    {
        if (safe == nullptr)
            return;
        juce::File made;
        if (auto r = library::SetLists (safe->folder()).rename (file, name, made); r.failed())
        {
            safe->dialog.showMessage ("RENAME", r.getErrorMessage());
            return;
        }
        // The player learns of the new file first. refresh() then looks for the old file, no
        // longer finds it and falls back to another list, so show (made) is needed to bring the
        // renamed one back.
        safe->player.setListMoved (file, made);
        safe->refresh();
        safe->show (made);
    });
}

void SetListPanel::duplicateSetList()
{
    const auto* s = shown();
    if (s == nullptr)
        return;
    juce::File made;
    if (auto r = library::SetLists (folder()).duplicate (s->file, made); r.failed())
    {
        dialog.showMessage ("DUPLICATE", r.getErrorMessage());
        return;
    }
    // refresh() keeps the original on show; show (made) then switches to the copy.
    refresh();
    show (made);
}

void SetListPanel::deleteSetList()
{
    const auto* s = shown();
    if (s == nullptr)
        return;
    const auto file = s->file;
    juce::Component::SafePointer<SetListPanel> safe (this);
    dialog.showConfirm ("DELETE", "Delete the set list " + ambyui::quoted (s->list.name) + "? Its sounds stay in the library.",
                        "DELETE", [safe, file]
    {
        if (safe == nullptr)
            return;
        // Tried first with true and, if that fails, once more with false. Only the second failure
        // is reported, and it leaves the player and the panel unchanged.
        if (auto r = library::SetLists (safe->folder()).remove (file, true); r.failed())
            if (auto again = library::SetLists (safe->folder()).remove (file, false); again.failed())
            {
                safe->dialog.showMessage ("DELETE", again.getErrorMessage());
                return;
            }
        safe->player.setListMoved (file, {});
        // With no list shown, refresh() picks the one that plays, or else the first, instead of
        // searching for the deleted file.
        safe->shownIndex = -1;
        safe->refresh();
    });
}

void SetListPanel::addChosen()
{
    const auto* s = shown();
    if (s == nullptr)
    {
        tell ("Make a set list first");
        return;
    }
    if (s->damaged())
    {
        tell (ambyui::quoted (s->list.name) + " is damaged: " + s->failure);
        return;
    }
    // chosenSounds is set from outside and may be empty; that counts as nothing chosen.
    const auto chosen = chosenSounds != nullptr ? chosenSounds() : std::vector<std::pair<juce::File, juce::String>>();
    if (chosen.empty())
    {
        tell ("Choose sounds in the library first");
        return;
    }

    // After the selected entry, or at the end.
    auto list = s->list;
    const library::SetLists store (folder());
    // With row 1 selected and three sounds chosen, at starts at 2, the sounds go to rows 2, 3 and
    // 4 in their given order, and at ends at 5. Row 4, the last one added, is then selected, and
    // the message says "at 3", counted from one.
    auto at = entries.getSelectedRow() >= 0 ? entries.getSelectedRow() + 1 : (int) list.entries.size();
    const auto first = at;
    for (auto const& c : chosen)
        list.entries.insert (list.entries.begin() + at++, store.entryFor (c.first, c.second));
    saveShown (list, at - 1);
    tell (chosen.size() == 1 ? "Added " + ambyui::quoted (chosen[0].second)
                             : "Added " + juce::String ((int) chosen.size()) + " sounds at " + juce::String (first + 1));
}

void SetListPanel::removeEntry (int row)
{
    const auto* s = shown();
    if (s == nullptr || s->damaged() || row < 0 || row >= (int) s->list.entries.size())
        return;
    auto list = s->list;
    list.entries.erase (list.entries.begin() + row);
    // Selects the entry that moved up into the gap, or the new last one: removing row 2 of three
    // selects row 1. Removing the only entry gives -1, which selects nothing.
    saveShown (list, juce::jmin (row, (int) list.entries.size() - 1));
}

// Moves an entry by delta rows, with the target held inside the list: row 3 of five with a delta
// of 4 goes to row 4. Returns false, without saving, for a row out of range, a damaged list or a
// move the list refuses. The menu, the keys and drag and drop all come through here.
bool SetListPanel::moveEntry (int row, int delta)
{
    const auto* s = shown();
    if (s == nullptr || s->damaged() || row < 0 || row >= (int) s->list.entries.size())
        return false;
    auto list = s->list;
    const auto to = juce::jlimit (0, (int) list.entries.size() - 1, row + delta);
    if (! list.moveEntry (row, to))
        return false;
    saveShown (list, to);
    return true;
}

void SetListPanel::labelEntry (int row)
{
    const auto* s = shown();
    if (s == nullptr || s->damaged() || row < 0 || row >= (int) s->list.entries.size())
        return;
    const auto file = s->file;
    const auto entry = s->list.entries[(size_t) row];
    juce::Component::SafePointer<SetListPanel> safe (this);
    dialog.showTextEntry ("LABEL", "Song part for " + ambyui::quoted (entry.soundName) + " (\"Verse\", \"Solo\")",
                          entry.label.isNotEmpty() ? entry.label : juce::String ("Verse"), "SET",
                          [safe, file, row] (const juce::String& label)
    {
        // Another set list may be on show by the time the dialog answers, and the label must not
        // land in it. The row is checked again below, as the list may have become shorter.
        if (safe == nullptr || safe->shown() == nullptr || safe->shown()->file != file)
            return;
        auto list = safe->shown()->list;
        if (row >= (int) list.entries.size())
            return;
        list.entries[(size_t) row].label = label;
        safe->saveShown (list, row);
    });
}

void SetListPanel::playEntry (int row)
{
    const auto* s = shown();
    if (s == nullptr || row < 0)
        return;
    const auto r = player.play (s->file, row);
    // The player's own message goes first, then the error of a failed play. When both are absent
    // the text is empty, and paint() shows the entry count again.
    tell (player.lastMessage().isNotEmpty() ? player.lastMessage() : (r.wasOk() ? juce::String() : r.getErrorMessage()));
    entries.repaint();
}

juce::PopupMenu SetListPanel::commandMenu()
{
    // Rows and enabled states are fixed when the menu is built, so a later selection change does
    // not redirect a command.
    const bool any = shown() != nullptr;
    const auto row = entries.getSelectedRow();
    const bool entry = any && row >= 0 && row < (int) shown()->list.entries.size();
    juce::PopupMenu menu;
    juce::Component::SafePointer<SetListPanel> safe (this);
    // Wraps each command so that choosing an item after the panel is gone does nothing; the menu
    // runs asynchronously.
    auto run = [safe] (std::function<void (SetListPanel&)> f) { return [safe, f] { if (safe != nullptr) f (*safe); }; };
    menu.addItem ("New set list" + ellipsis(), true, false, run ([] (SetListPanel& p) { p.newSetList(); }));
    menu.addItem ("Rename set list" + ellipsis(), any, false, run ([] (SetListPanel& p) { p.renameSetList(); }));
    menu.addItem ("Duplicate set list", any, false, run ([] (SetListPanel& p) { p.duplicateSetList(); }));
    menu.addItem ("Delete set list" + ellipsis(), any, false, run ([] (SetListPanel& p) { p.deleteSetList(); }));
    menu.addSeparator();
    menu.addItem ("Label entry" + ellipsis(), entry, false, run ([row] (SetListPanel& p) { p.labelEntry (row); }));
    menu.addItem ("Move up", entry && row > 0, false, run ([row] (SetListPanel& p) { p.moveEntry (row, -1); }));
    menu.addItem ("Move down", entry && row + 1 < (int) shown()->list.entries.size(), false,
                  run ([row] (SetListPanel& p) { p.moveEntry (row, 1); }));
    menu.addItem ("Remove entry", entry, false, run ([row] (SetListPanel& p) { p.removeEntry (row); }));
    return menu;
}

//==============================================================================
int SetListPanel::getNumRows()
{
    const auto* s = shown();
    return s != nullptr ? (int) s->list.entries.size() : 0;
}

void SetListPanel::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    const auto* s = shown();
    // A ListBox may ask for rows past the last entry to fill its height, so the row is checked
    // here.
    if (s == nullptr || row < 0 || row >= (int) s->list.entries.size())
        return;
    const auto& e = s->list.entries[(size_t) row];
    const auto active = player.active();
    const bool playing = active.setList == s->file.getFileName() && active.entry == row;
    const bool missing = library::SetLists (folder()).isMissing (e);

    if (selected)
    {
        g.setColour (corla::Palette::surface.brighter (0.12f));
        g.fillRoundedRectangle (2.0f, 1.0f, (float) width - 4.0f, (float) height - 2.0f, 4.0f);
    }
    g.setFont (corla::Fonts::regular (13.0f));
    g.setColour (corla::Palette::muted);
    g.drawText (juce::String (row + 1), juce::Rectangle<int> (6, 0, 26, height), juce::Justification::centredRight, false);
    // Missing takes precedence over playing for the colour; an entry that is both still gets the
    // medium font and the triangle.
    g.setColour (missing ? missingColour : playing ? corla::Palette::strong : corla::Palette::text);
    g.setFont (playing ? corla::Fonts::medium (13.0f) : corla::Fonts::regular (13.0f));
    g.drawText (e.title() + (missing ? " (missing)" : ""), juce::Rectangle<int> (42, 0, width - 70, height),
                juce::Justification::centredLeft, true);
    if (playing)
    {
        g.setColour (corla::Palette::strong);
        juce::Path mark;
        mark.addTriangle ((float) width - 20.0f, (float) height / 2.0f - 5.0f, (float) width - 20.0f, (float) height / 2.0f + 5.0f,
                          (float) width - 11.0f, (float) height / 2.0f);
        g.fillPath (mark);
    }
}

void SetListPanel::listBoxItemClicked (int row, const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu())
    {
        // Select first: commandMenu() takes its entry from the selected row, not from the click.
        entries.selectRow (row);
        commandMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&entries).withMousePosition());
        return;
    }
    playEntry (row);
}

juce::var SetListPanel::getDragSourceDescription (const juce::SparseSet<int>& rows)
{
    // An empty value keeps the ListBox from starting a drag. A valid drag carries the row in its
    // text, as in "setListEntry:3", which itemDropped() reads back.
    if (rows.size() != 1 || shown() == nullptr || shown()->damaged())
        return {};
    return juce::String ("setListEntry:") + juce::String (rows[0]);
}

bool SetListPanel::isInterestedInDragSource (const SourceDetails& details)
{
    // Only this list's own entries: nothing dragged in from elsewhere.
    return details.sourceComponent != nullptr && isParentOf (details.sourceComponent.get())
           && details.description.toString().startsWith ("setListEntry:");
}

int SetListPanel::dropRowAt (juce::Point<int> inPanel) const
{
    const auto at = entries.getLocalPoint (this, inPanel);
    const auto count = shown() != nullptr ? (int) shown()->list.entries.size() : 0;
    const auto row = entries.getRowContainingPosition (at.x, at.y);
    // A point with no row under it, such as the space below the entries, means the last row; an
    // empty list gives 0.
    return row < 0 ? juce::jmax (0, count - 1) : row;
}

void SetListPanel::itemDragMove (const SourceDetails& details)
{
    if (const auto row = dropRowAt (details.localPosition); row != dropRow)
    {
        // Repaints only when the target row changes, not on each mouse move.
        dropRow = row;
        repaint();
    }
}

void SetListPanel::itemDragExit (const SourceDetails&)
{
    dropRow = -1;
    repaint();
}

void SetListPanel::itemDropped (const SourceDetails& details)
{
    // Dragging "setListEntry:3" onto row 1 gives a delta of -2, and moveEntry() takes row 3 to 1.
    // Dropping an entry on its own row gives 0.
    const auto from = details.description.toString().fromFirstOccurrenceOf (":", false, false).getIntValue();
    const auto to = dropRowAt (details.localPosition);
    dropRow = -1;
    moveEntry (from, to - from);
    repaint();
}

// Painted over the children because the list covers this area and would hide a line drawn in
// paint().
void SetListPanel::paintOverChildren (juce::Graphics& g)
{
    if (dropRow < 0)
        return;
    // A line where the dragged entry would go.
    const auto row = entries.getRowPosition (dropRow, true);
    const auto r = getLocalArea (&entries, row);
    g.setColour (corla::Palette::strong);
    g.fillRect (r.getX() + 6, r.getCentreY() - 1, r.getWidth() - 12, 2);
}

void SetListPanel::returnKeyPressed (int row) { playEntry (row); }
void SetListPanel::deleteKeyPressed (int row) { removeEntry (row); }

bool SetListPanel::keyPressed (const juce::KeyPress& key)
{
    const auto row = entries.getSelectedRow();
    // Without Alt the key is left to the ListBox, which uses the arrows to move its selection.
    // Alt+Up and Alt+Down count as handled even when nothing can move, so the selection stays put
    // at either end.
    if (! key.getModifiers().isAltDown())
        return false;
    if (key.isKeyCode (juce::KeyPress::upKey))
        moveEntry (row, -1);
    else if (key.isKeyCode (juce::KeyPress::downKey))
        moveEntry (row, 1);
    else
        return false;
    return true;
}

void SetListPanel::timerCallback()
{
    // The entry that plays may change from a program change: its mark follows.
    const auto a = player.active();
    // File name and entry number in one string make a single comparison enough; the rows are
    // repainted only when it differs, not four times a second.
    const auto seen = a.setList + "/" + juce::String (a.entry);
    if (seen != playingSeen)
    {
        playingSeen = seen;
        entries.repaint();
    }
}

void SetListPanel::resized()
{
    const auto w = getWidth(), h = getHeight();
    setListBox.setBounds (8, 0, w - 168, 28);
    addButton.setBounds (w - 152, 0, 102, 28);
    moreButton.setBounds (w - 42, 0, 34, 28);
    // The list starts 6 pixels under the 28-pixel controls and leaves 24 at the bottom for the
    // status line that paint() draws.
    entries.setBounds (0, 34, w, juce::jmax (0, h - 34 - 24));
}

void SetListPanel::paint (juce::Graphics& g)
{
    g.setFont (corla::Fonts::regular (12.5f));
    g.setColour (corla::Palette::text);
    // A message stays until the next tell(). Only while it is empty does the line describe the
    // list: none, its failure, or its number of entries.
    auto text = message;
    if (text.isEmpty())
    {
        const auto* s = shown();
        text = s == nullptr ? juce::String ("No set list: make one from the menu")
             : s->damaged() ? s->failure
             : juce::String ((int) s->list.entries.size()) + (s->list.entries.size() == 1 ? " entry" : " entries");
    }
    g.drawText (text, juce::Rectangle<int> (8, getHeight() - 22, getWidth() - 16, 22), juce::Justification::centredLeft, true);
}
