#pragma once
// The sound library in the editor: a drawer right of the sections (where the scopes open), with a
// search field, the list of every sound of the library folder, and the library's commands. Choosing
// a sound (a click, or the arrow keys) makes it the amp's current sound at once, exactly as opening
// its file does; Enter keeps it and closes the drawer, as Escape does. The commands that reach the
// amp are off while it is not connected or an operation runs, and the drawer's status line says
// why. It binds the library's model (library/) to the sync engine's open, save, store, backup and
// restore paths and to the panel's dialog; it never talks to the amp itself.
//
// The folder is read on a thread of the library's own while the drawer is shown; the drawer polls
// what it found ten times a second, so sounds another program adds, changes or removes appear.

#include "editor/SetListPanel.h"
#include "library/LibraryWatcher.h"
#include "library/SoundLibrary.h"
#include "thr/BackupFile.h"
#include "ui/Dialog.h"
#include "ui/IconButton.h"
#include "ui/SoundList.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

class AmpSync;
class SetListPlayer;

class LibraryDrawer : public juce::Component,
                      public juce::Timer
{
public:
    /** What the drawer needs of the editor around it: the engine, the dialog, and the flows of
        the editor's own commands it reuses (the panel implements it). */
    struct Host
    {
        using Completion = std::function<void (juce::Result const&)>;
        using FileCompletion = std::function<void (const juce::File&)>;

        virtual ~Host() = default;
        virtual AmpSync& engine() = 0;
        virtual ambyui::Dialog& dialogBox() = 0;
        /** What plays the set lists (program changes, the strip's steps). */
        virtual SetListPlayer& setListPlayer() = 0;
        /** Runs a long operation behind the progress box; start returns whether it started. */
        virtual void runWithProgress (const juce::String& title, std::function<bool (Completion)> start) = 0;
        /** The save-to-amp dialog for a sound under a name. */
        virtual void askSaveToAmp (const juce::String& name, const juce::var& tone) = 0;
        /** The restore's confirmation and progress box for five presets ("with <what>?"). */
        virtual void askRestorePresets (const juce::String& what, std::vector<thr::SetlistPreset> presets) = 0;
        /** One file dialog; onChosen only when a file was chosen. */
        virtual void chooseFile (bool save, const juce::String& title, const juce::String& patterns,
                                 const juce::String& defaultName, FileCompletion onChosen) = 0;
    };

    explicit LibraryDrawer (Host& host);
    ~LibraryDrawer() override;

    /** The library folder of every drawer made from now on: the user's (SoundLibrary::userFolder)
        unless set. The demo and the tests set folders of their own. */
    static std::function<juce::File()>& folderOverride();

    /** Shown by the panel: the folder is made when missing and read, the search field gets the
        keyboard. */
    void opened();
    /** Hidden by the panel: the folder is no longer watched. */
    void closed();

    /** Enter or Escape: the panel closes the drawer. */
    std::function<void()> onClose;

    //==============================================================================
    // The commands, as the buttons and the menu start them.

    void addCurrentSound();
    void storeSelected();
    void ampToLibrary();
    void backupToLibrary();
    void libraryToAmp();
    void renameSelected();
    void duplicateSelected();
    void moveSelected (juce::String const& group);
    void moveSelectedToNewGroup();
    void deleteSelected();
    void showFolder();

    /** The menu of the "more" button, or of a row clicked with the right button. */
    juce::PopupMenu commandMenu();
    /** Shows that menu in the editor's look; the list has the keys again when it goes. */
    void showMenu (juce::PopupMenu::Options const& options);

    /** The five sounds "Library → amp" would restore, in order: the five chosen, or the group of
        the one chosen when it holds exactly five; empty when neither. */
    std::vector<juce::File> fiveForAmp() const;

    //==============================================================================
    /** The entries shown, in order (the search applied). */
    std::vector<library::Entry const*> shownEntries() const;
    /** The files of the rows chosen, in order. */
    std::vector<juce::File> selectedFiles() const;
    /** Chooses the row of this file as a click would (so it plays), when it is shown. */
    bool choose (juce::File const& file);

    /** Takes the latest snapshot and the engine's state now, instead of at the next tick. */
    void refresh();

    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;
    bool keyPressed (const juce::KeyPress&) override;

    /** The search field: up, down, Enter and Escape act on the list. */
    struct SearchField : public juce::TextEditor
    {
        std::function<bool (const juce::KeyPress&)> onKey;
        bool keyPressed (const juce::KeyPress& key) override
        {
            return (onKey != nullptr && onKey (key)) || juce::TextEditor::keyPressed (key);
        }
    };

    // Shared with the work that outlives the drawer: the group "Amp → library" writes on the
    // engine's worker, after the window may have closed.
    std::shared_ptr<library::SoundLibrary> sharedLibrary;
    library::SoundLibrary& soundLibrary;
    library::LibraryWatcher watcher;
    SearchField searchField;
    ambyui::SoundList list;
    juce::TextButton addButton { "ADD CURRENT SOUND" };
    juce::TextButton storeButton { juce::String (juce::CharPointer_UTF8 ("STORE TO AMP\xe2\x80\xa6")) };
    ambyui::IconButton moreButton { ambyui::IconButton::Icon::more, "More library commands" };

    /** What the status line says now. */
    juce::String statusText() const;

    /** The set lists below the sounds, shown while setListButton is on. */
    juce::TextButton setListButton { "SET LISTS" };
    std::unique_ptr<SetListPanel> setListPanel;
    void showSetLists (bool shouldShow);

private:
    void updateRows();
    void updateCommands();
    void selectionChanged (bool byUser);
    void audition (library::Entry const& entry);
    /** Says what happened: outcome for what a command did (it wins over the amp's state until
        that changes), otherwise a note on the choice (which the amp's state wins over). */
    void tell (juce::String const& text, bool outcome = false);
    void showLiveState();
    void afterFileWork (juce::Result const& result, juce::String const& title, juce::File const& select);
    bool canReachAmp() const;
    library::Entry const* selectedEntry() const;
    juce::String whyNotAmp() const;
    juce::String whyNotConnected() const;

    Host& host;
    AmpSync& sync;
    std::shared_ptr<const library::Snapshot> snapshot;   // what the list shows
    std::vector<int> rows;                               // the snapshot's entries shown, in order
    juce::String rowsQuery;                              // the search that made rows
    int rowsGeneration = -1;
    juce::File onAmp;                                    // the sound chosen here that the amp plays
    juce::String onAmpName;
    juce::String message;                                // the last command's outcome, or a note
    bool messageIsOutcome = false;
    bool dialogWasOpen = false;
    juce::String shownWhy;                               // the amp's connection when last looked at
    juce::Array<juce::File> movedHere;                   // renamed, moved or deleted by a command here
    juce::String paintedStatus;                          // what the status line showed when last painted
    juce::File selectAfterScan;                          // made by a command: chosen once it is listed

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LibraryDrawer)
};
