#pragma once
// The set lists in the library drawer: the set list shown (a menu of every set list of the library,
// with new, rename, duplicate and delete), its entries in playing order, and the commands that
// change it: add the sounds chosen in the library, remove an entry, move one up or down, give one a
// label ("Verse"), or drag one to another place. Clicking an entry (or Enter on it) plays it as
// choosing the sound in the library does; the entry that plays is marked, a missing sound is shown
// as missing. Keys on the list: Delete removes, Alt+Up and Alt+Down move, Enter plays.
//
// The files are the library's (library::SetLists); the player (SetListPlayer) plays the entries
// and is told when the set list it plays changed, so its program names follow.

#include "library/SetLists.h"
#include "ui/IconButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

class SetListPlayer;
namespace ambyui { class Dialog; }

class SetListPanel : public juce::Component,
                     public juce::DragAndDropContainer,
                     public juce::DragAndDropTarget,
                     private juce::ListBoxModel,
                     private juce::Timer
{
public:
    SetListPanel (SetListPlayer& player, ambyui::Dialog& dialog);
    ~SetListPanel() override;

    /** The sounds chosen in the library now: each file with its name. */
    std::function<std::vector<std::pair<juce::File, juce::String>>()> chosenSounds;

    /** Reads the library's set lists again; the one shown stays (or the one that plays). */
    void refresh();

    //==============================================================================
    // The commands, as the buttons, the menu and the keys start them.
    void newSetList();
    void renameSetList();
    void duplicateSetList();
    void deleteSetList();
    void addChosen();
    void removeEntry (int row);
    bool moveEntry (int row, int delta);
    void labelEntry (int row);
    void playEntry (int row);
    juce::PopupMenu commandMenu();

    /** The set list shown, or null. */
    library::SetLists::Listed const* shown() const;
    /** Shows the set list of this file. */
    void show (juce::File const& file);

    /** What the line under the entries says. */
    juce::String statusText() const { return message; }

    void paint (juce::Graphics&) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress&) override;

    // An entry dragged to another place in the list.
    bool isInterestedInDragSource (const SourceDetails&) override;
    void itemDragMove (const SourceDetails&) override;
    void itemDragExit (const SourceDetails&) override;
    void itemDropped (const SourceDetails&) override;
    void paintOverChildren (juce::Graphics&) override;
    /** The place an entry dropped at this point of the panel goes to. */
    int dropRowAt (juce::Point<int> inPanel) const;

    juce::ComboBox setListBox;
    juce::ListBox entries { "entries", this };
    juce::TextButton addButton { "ADD CHOSEN" };
    ambyui::IconButton moreButton { ambyui::IconButton::Icon::more, "More set list commands" };

private:
    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent&) override;
    juce::var getDragSourceDescription (const juce::SparseSet<int>& rows) override;
    void returnKeyPressed (int row) override;
    void deleteKeyPressed (int row) override;
    void timerCallback() override;

    /** Writes the changed set list shown, tells the player, and reads again. */
    void saveShown (library::SetList const& changed, int selectRow);
    void tell (juce::String const& text);
    juce::File folder() const;

    /** Alt+Up and Alt+Down on the entries, before the list takes them as moving the selection. */
    struct MoveKeys : juce::KeyListener
    {
        explicit MoveKeys (SetListPanel& p) : owner (p) {}
        bool keyPressed (const juce::KeyPress& key, juce::Component*) override { return owner.keyPressed (key); }
        SetListPanel& owner;
    };

    SetListPlayer& player;
    ambyui::Dialog& dialog;
    MoveKeys moveKeys { *this };
    std::vector<library::SetLists::Listed> lists;
    int shownIndex = -1;
    juce::String message;
    juce::String playingSeen;   // the player's state when last painted, to repaint on a change
    int dropRow = -1;           // where a dragged entry would go, while one is dragged over

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SetListPanel)
};
