// The set lists in the library drawer, on the real processor and the simulated THR30II, driven by
// clicks and keys: a new set list, the chosen sounds added, an entry labelled, moved and removed,
// an entry played as the library plays a sound, and a missing sound shown as missing. Also a
// picture of the drawer with a set list.

#include "editor/AmbyControlEditor.h"
#include "editor/AmbyControlPanel.h"
#include "library/LibraryFolder.h"
#include "plugin/SetListPlayer.h"
#include "tests/gui/WidgetHarness.h"
#include "tests/library/LibraryFixture.h"
#include "tests/plugin/OperationSupport.h"

#include <gtest/gtest.h>

using namespace lookprobe;
using namespace widgettest;
using librarytest::writeSound;

namespace
{
struct SetListDrawer : optest::OperationFixture
{
    void SetUp() override
    {
        const auto dir = sounds.folder;
        LibraryDrawer::folderOverride() = [dir] { return dir; };
        clean = writeSound (dir, "Clean.thrl6p", "Clean", librarytest::tone ("THR30_Carmen"));
        crunch = writeSound (dir, "Crunch.thrl6p", "Crunch", librarytest::tone ("THR10C_Mini", "L6Flanger"));
        lead = writeSound (dir.getChildFile ("Rock"), "Lead.thrl6p", "Lead", librarytest::tone ("THR10_Brit", "Phaser", "LargePlate1"));

        auto& harness = connected();
        editor = std::make_unique<AmbyControlEditor> (*harness.processor);
        screen = std::make_unique<OnScreen> (*editor);
        auto& p = editor->panel;
        EXPECT_TRUE (testwait::pumpUntil ([&] { return p.connected; }));
        EXPECT_TRUE (harness.settle());
        click (p.libraryButton);
        EXPECT_TRUE (testwait::pumpUntil ([&] { return drawer().list.getRowCount() == 3; }));
    }

    void TearDown() override
    {
        screen.reset();
        editor.reset();
        LibraryDrawer::folderOverride() = nullptr;
        OperationFixture::TearDown();
    }

    LibraryDrawer& drawer() { return editor->panel.libraryDrawer; }
    SetListPanel& setLists() { return *drawer().setListPanel; }

    void click (juce::Component& c) { screen->click (editor->getLocalPoint (&c, c.getLocalBounds().getCentre())); testwait::pump (20); }

    void clickEntry (int row)
    {
        auto& list = setLists().entries;
        screen->click (editor->getLocalPoint (&list, list.getRowPosition (row, true).getCentre()));
        testwait::pump (20);
    }

    void press (juce::KeyPress const& key)
    {
        editor->getPeer()->handleKeyPress (key);
        testwait::pump (10);
    }

    void type (juce::String const& text)
    {
        for (auto c : text)
            press (juce::KeyPress (0, {}, c));
    }

    /** The titles of the set list shown, in order, "|" between them. */
    juce::String titles()
    {
        juce::StringArray out;
        if (const auto* s = setLists().shown())
            for (auto const& e : s->list.entries)
                out.add (e.title());
        return out.joinIntoString ("|");
    }

    librarytest::TestFolder sounds;
    juce::File clean, crunch, lead;
    std::unique_ptr<AmbyControlEditor> editor;
    std::unique_ptr<OnScreen> screen;
};

juce::String dot (const char* before, const char* after)
{
    return juce::String (before) + juce::String (juce::CharPointer_UTF8 (" \xc2\xb7 ")) + after;
}
} // namespace

TEST_F (SetListDrawer, MakeASetListOfTheChosenSoundsAndPlayItsEntries)
{
    auto& p = editor->panel;
    click (drawer().setListButton);
    ASSERT_NE (drawer().setListPanel, nullptr);
    EXPECT_TRUE (setLists().isShowing());
    EXPECT_EQ (setLists().shown(), nullptr);

    // A new set list, named in the dialog.
    setLists().newSetList();
    ASSERT_TRUE (p.dialog.isVisible() && p.dialog.entryMode);
    type ("Friday");
    press (juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_NE (setLists().shown(), nullptr);
    EXPECT_EQ (setLists().shown()->list.name, "Friday");
    EXPECT_TRUE (sounds.folder.getChildFile ("Friday.ambyset").existsAsFile());

    // Two sounds chosen in the library, added; then one more after the first entry.
    drawer().list.selectRangeOfRows (0, 1);   // Clean and Crunch
    click (setLists().addButton);
    EXPECT_EQ (titles(), "Clean|Crunch");
    drawer().choose (lead);
    setLists().entries.selectRow (0);
    click (setLists().addButton);
    EXPECT_EQ (titles(), "Clean|Lead|Crunch");

    // A label, through the dialog.
    setLists().labelEntry (1);
    ASSERT_TRUE (p.dialog.isVisible() && p.dialog.entryMode);
    type ("Solo");
    press (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_EQ (titles(), "Clean|" + dot ("Solo", "Lead") + "|Crunch");

    // Keys on the list: Alt+Down moves the entry, Delete removes one.
    setLists().entries.selectRow (0);
    setLists().entries.grabKeyboardFocus();
    press (juce::KeyPress (juce::KeyPress::downKey, juce::ModifierKeys::altModifier, 0));
    EXPECT_EQ (titles(), dot ("Solo", "Lead") + "|Clean|Crunch");
    EXPECT_EQ (setLists().entries.getSelectedRow(), 1);
    setLists().entries.selectRow (2);
    press (juce::KeyPress (juce::KeyPress::deleteKey));
    EXPECT_EQ (titles(), dot ("Solo", "Lead") + "|Clean");

    // The file holds what is shown.
    library::SetList onDisk;
    ASSERT_TRUE (library::SetList::read (sounds.folder.getChildFile ("Friday.ambyset"), onDisk).wasOk());
    EXPECT_EQ (onDisk.entries.size(), 2u);
    EXPECT_EQ (onDisk.entries[0].sound, "Rock/Lead.thrl6p");

    // A click plays the entry as the library plays the sound; the processor's programs follow.
    clickEntry (0);
    auto& player = h->processor->getSetListPlayer();
    EXPECT_EQ (player.active().entry, 0);
    ASSERT_TRUE (h->settle());
    {
        const std::lock_guard<std::mutex> g (h->sync().lock);
        EXPECT_EQ (h->sync().currentPresetName, "Lead");
    }
    EXPECT_EQ (h->processor->getProgramName (0), dot ("Solo", "Lead"));
    EXPECT_EQ (h->processor->getProgramName (1), "Clean");

    // A sound gone by another program's hand is shown as missing and plays nothing.
    ASSERT_TRUE (clean.deleteFile());
    clickEntry (1);
    EXPECT_TRUE (setLists().statusText().endsWith ("is missing")) << setLists().statusText();
    {
        const std::lock_guard<std::mutex> g (h->sync().lock);
        EXPECT_EQ (h->sync().currentPresetName, "Lead");
    }
    editor->repaint();
    saveArtefact (snapshot (*editor, 1.0f, corla::Palette::background), "library-set-list");

    // Closing the set lists gives the sounds their room back.
    const auto listHeight = drawer().list.getHeight();
    click (drawer().setListButton);
    EXPECT_FALSE (setLists().isVisible());
    EXPECT_GT (drawer().list.getHeight(), listHeight);
}

TEST_F (SetListDrawer, TheHeaderShowsTheEntryThatPlaysAndStepsThroughTheSetList)
{
    auto& p = editor->panel;
    auto& strip = p.setListStrip;
    EXPECT_FALSE (strip.isVisible()) << "no set list plays yet";

    juce::File gig;
    library::SetLists lists (sounds.folder);
    ASSERT_TRUE (lists.create ("Gig", { lists.entryFor (clean, "Clean", "Intro"), lists.entryFor (crunch, "Crunch", "Verse"),
                                        lists.entryFor (lead, "Lead", "Solo") }, gig).wasOk());
    auto& player = h->processor->getSetListPlayer();
    ASSERT_TRUE (player.play (gig, 1).wasOk());
    strip.update();
    EXPECT_TRUE (strip.isVisible());
    EXPECT_EQ (strip.text(), "2/3 " + dot ("Verse", "Crunch"));

    click (strip.nextButton);
    EXPECT_EQ (strip.text(), "3/3 " + dot ("Solo", "Lead"));
    click (strip.nextButton);   // the end: it stays
    EXPECT_EQ (strip.text(), "3/3 " + dot ("Solo", "Lead"));
    click (strip.previousButton);
    EXPECT_EQ (strip.text(), "2/3 " + dot ("Verse", "Crunch"));

    // The keys, while the panel has the keyboard.
    p.grabKeyboardFocus();
    press (juce::KeyPress (juce::KeyPress::pageUpKey));
    EXPECT_EQ (strip.text(), "1/3 " + dot ("Intro", "Clean"));
    press (juce::KeyPress (juce::KeyPress::pageDownKey));
    press (juce::KeyPress (juce::KeyPress::pageDownKey));
    EXPECT_EQ (player.active().entry, 2);
    ASSERT_TRUE (h->settle());
    {
        const std::lock_guard<std::mutex> g (h->sync().lock);
        EXPECT_EQ (h->sync().currentPresetName, "Lead");
    }
    EXPECT_FALSE (strip.getBounds().intersects (p.presetGroup.getBounds()));
    saveArtefact (snapshot (*editor, 1.0f, corla::Palette::background), "header-set-list");

    // The set list renamed in the drawer: the entry that plays follows it, the programs too.
    click (drawer().setListButton);
    setLists().show (gig);
    setLists().renameSetList();
    ASSERT_TRUE (p.dialog.isVisible() && p.dialog.entryMode);
    type ("Big gig");
    press (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_EQ (player.active().setList, "Big gig.ambyset");
    EXPECT_EQ (player.active().entry, 2);
    p.grabKeyboardFocus();
    press (juce::KeyPress (juce::KeyPress::pageUpKey));   // still steps: the renamed file is found
    EXPECT_EQ (player.active().entry, 1);
    ASSERT_TRUE (h->settle());

    // Deleted: no set list plays any more, the header shows none, the sound stays.
    setLists().deleteSetList();
    ASSERT_TRUE (p.dialog.isVisible());
    p.dialog.confirmButton.triggerClick();
    testwait::pump (50);
    EXPECT_EQ (player.active().setList, "");
    strip.update();
    EXPECT_FALSE (strip.isVisible());
    {
        const std::lock_guard<std::mutex> g (h->sync().lock);
        EXPECT_EQ (h->sync().currentPresetName, "Crunch");
    }
}

TEST_F (SetListDrawer, AnEntryDraggedToAnotherPlaceMovesThere)
{
    juce::File gig;
    library::SetLists lists (sounds.folder);
    ASSERT_TRUE (lists.create ("Gig", { lists.entryFor (clean, "Clean"), lists.entryFor (crunch, "Crunch"),
                                        lists.entryFor (lead, "Lead") }, gig).wasOk());
    click (drawer().setListButton);
    ASSERT_EQ (titles(), "Clean|Crunch|Lead");

    // The first entry, dragged onto the last one's row.
    auto& list = setLists().entries;
    const auto from = editor->getLocalPoint (&list, list.getRowPosition (0, true).getCentre());
    const auto to = editor->getLocalPoint (&list, list.getRowPosition (2, true).getCentre());
    screen->move (from);
    screen->press (from);
    for (int step = 1; step <= 8; ++step)
        screen->drag (from + (to - from) * step / 8);
    testwait::pump (50);
    screen->release (to);
    testwait::pump (50);
    EXPECT_EQ (titles(), "Crunch|Lead|Clean");

    library::SetList onDisk;
    ASSERT_TRUE (library::SetList::read (gig, onDisk).wasOk());
    EXPECT_EQ (onDisk.entries[2].sound, "Clean.thrl6p");
}
