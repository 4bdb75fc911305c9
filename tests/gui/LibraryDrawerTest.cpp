// The sound library in the editor, on the real processor and the simulated THR30II, driven as a
// user drives it: clicks and keys on the list, typing in the search field, the buttons, the menu's
// commands and the dialog. Also pictures of the drawer at 100 % and 150 %.

#include "corla/Fonts.h"
#include "editor/AmbyControlEditor.h"
#include "editor/AmbyControlPanel.h"
#include "tests/gui/WidgetHarness.h"
#include "tests/library/LibraryFixture.h"
#include "tests/plugin/OperationSupport.h"
#include "tests/plugin/ToneOnAmp.h"
#include "thr/Sysex.h"
#include "thr/ToneModel.h"

#include <gtest/gtest.h>

#include <csignal>

#include <atomic>
#include <thread>
#if ! JUCE_WINDOWS
 #include <fcntl.h>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

using namespace lookprobe;
using namespace widgettest;
using librarytest::writeSound;
using synctest::SyncHarness;

namespace
{
juce::String utf8 (const char* text) { return juce::String (juce::CharPointer_UTF8 (text)); }

/** Whether the amp's current sound holds exactly the values of the sound file. */
::testing::AssertionResult playsFile (thr::SimulatedThr30 const& amp, juce::File const& file)
{
    juce::String name;
    juce::var tone;
    if (auto r = library::SoundLibrary::readSound (file, name, tone); r.failed())
        return ::testing::AssertionFailure() << r.getErrorMessage();
    const auto difference = toneonamp::differenceFrom (amp.state().current, tone);
    return difference.empty() ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << difference;
}

struct LibraryDrawerFixture : optest::OperationFixture
{
    void SetUp() override
    {
        const auto dir = sounds.folder;
        LibraryDrawer::folderOverride() = [dir] { return dir; };
        AmbyControlPanel::fileDialogOverride() = [this] (const AmbyControlPanel::FileRequest& request,
                                                         AmbyControlPanel::FileCompletion done)
        {
            requests.push_back (request);
            done (chosen);
        };

        clean = writeSound (dir, "Clean.thrl6p", "Clean", librarytest::tone ("THR30_Carmen"));
        crunch = writeSound (dir, "Crunch.thrl6p", "Crunch", librarytest::tone ("THR10C_Mini", "L6Flanger"));
        lead = writeSound (dir.getChildFile ("Rock"), "Lead.thrl6p", "Lead", librarytest::tone ("THR10_Brit", "Phaser", "LargePlate1"));
        heavy = writeSound (dir.getChildFile ("Rock"), "Heavy.thrl6p", "Heavy", librarytest::tone ("THR10X_Brown2", "BiasTremolo", "SmallRoom1"));
        dir.getChildFile ("Broken.thrl6p").replaceWithText ("{ \"schema\"");
        for (int i = 1; i <= 5; ++i)
            gig.push_back (writeSound (dir.getChildFile ("Gig"), juce::String (i) + " Song " + juce::String (i) + ".thrl6p",
                                       "Song " + juce::String (i),
                                       librarytest::tone (i % 2 == 0 ? "THR10_Brit" : "THR30_Carmen")));
    }

    void TearDown() override
    {
        editor.reset();
        LibraryDrawer::folderOverride() = nullptr;
        AmbyControlPanel::fileDialogOverride() = nullptr;
        OperationFixture::TearDown();
    }

    /** The editor on screen with the library open and listed. */
    AmbyControlPanel& openLibrary (bool connect = true, int answerTimeoutMs = 1000)
    {
        auto& harness = connect ? connected ({}, answerTimeoutMs) : make ([] (thr::SimulatedThr30& amp) { amp.unplug(); });
        editor = std::make_unique<AmbyControlEditor> (*harness.processor);
        screen = std::make_unique<OnScreen> (*editor);
        auto& p = editor->panel;
        if (connect)
        {
            EXPECT_TRUE (testwait::pumpUntil ([&] { return p.connected; }));
            EXPECT_TRUE (harness.settle());
        }
        screen->click (centreIn (p, p.libraryButton));
        EXPECT_TRUE (p.libraryShown && p.libraryDrawer.isShowing());
        EXPECT_TRUE (testwait::pumpUntil ([&] { return drawer().list.getRowCount() == 10; }));
        return p;
    }

    LibraryDrawer& drawer() { return editor->panel.libraryDrawer; }

    /** The centre of a component in the window's (the editor's) coordinates, where clicks land. */
    juce::Point<int> centreIn (AmbyControlPanel&, juce::Component& c)
    {
        return editor->getLocalPoint (&c, c.getLocalBounds().getCentre());
    }

    /** The row of the sound of this name in the list, or -1. */
    int rowOf (juce::String const& name)
    {
        const auto shown = drawer().shownEntries();
        for (size_t i = 0; i < shown.size(); ++i)
            if (shown[i]->name == name)
                return (int) i;
        return -1;
    }

    /** Clicks the row of the sound of this name, as the user does. */
    void clickSound (juce::String const& name, juce::ModifierKeys mods = {})
    {
        const auto row = rowOf (name);
        ASSERT_GE (row, 0) << name;
        auto& list = drawer().list;
        list.scrollToEnsureRowIsOnscreen (row);
        const auto local = list.getRowPosition (row, true).getCentre();
        const auto at = editor->getLocalPoint (&list, local);
        if (mods.isAnyModifierKeyDown())
        {
            // A click with Ctrl or Shift held: the framework reads the keys from its record of the
            // keyboard, the buttons from the event.
            const auto before = juce::ModifierKeys::currentModifiers;
            juce::ModifierKeys::currentModifiers = mods;
            auto* peer = editor->getPeer();
            const auto t = juce::Time::currentTimeMillis() + 5000 + ++clicks * 1000;
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at.toFloat(), mods, 1.0f, 0.0f, t);
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at.toFloat(),
                                    mods.withFlags (juce::ModifierKeys::leftButtonModifier), 1.0f, 0.0f, t + 10);
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at.toFloat(), mods, 1.0f, 0.0f, t + 20);
            juce::ModifierKeys::currentModifiers = before;
        }
        else
        {
            screen->click (at);
        }
        testwait::pump (20);
    }

    /** Clicks the row of this sound with the right button, as the user does for its menu. */
    void rightClickSound (juce::String const& name)
    {
        const auto row = rowOf (name);
        ASSERT_GE (row, 0) << name;
        auto& list = drawer().list;
        list.scrollToEnsureRowIsOnscreen (row);
        const auto at = editor->getLocalPoint (&list, list.getRowPosition (row, true).getCentre()).toFloat();
        auto* peer = editor->getPeer();
        const auto t = juce::Time::currentTimeMillis() + 5000 + ++clicks * 1000;
        const juce::ModifierKeys right (juce::ModifierKeys::rightButtonModifier);
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, {}, 1.0f, 0.0f, t);
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, right, 1.0f, 0.0f, t + 10);
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, {}, 1.0f, 0.0f, t + 20);
        testwait::pump (20);
    }

    /** The window of the menu that is open, or null. */
    juce::Component* openMenu()
    {
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* c = desktop.getComponent (i); c != editor.get() && c->isShowing() && c->isCurrentlyModal (false))
                return c;
        return nullptr;
    }

    /** The name of the sound the engine plays now. */
    juce::String playing()
    {
        const std::lock_guard<std::mutex> g (h->sync().lock);
        return h->sync().currentPresetName;
    }

    /** A key as the window gets it from the keyboard. */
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

    /** Waits until the amp plays this file and the engine is idle. */
    bool amPlaying (juce::File const& file)
    {
        return testwait::pumpUntil ([&] { return playsFile (*h->amp, file) && ! h->sync().hasWork(); });
    }

    librarytest::TestFolder sounds;
    juce::File clean, crunch, lead, heavy, chosen;
    std::vector<juce::File> gig;
    std::vector<AmbyControlPanel::FileRequest> requests;
    std::unique_ptr<AmbyControlEditor> editor;
    std::unique_ptr<OnScreen> screen;
    int clicks = 0;
};
} // namespace

//==============================================================================
TEST_F (LibraryDrawerFixture, ListsTheFolderBesideTheSections)
{
    auto& p = openLibrary();
    EXPECT_EQ (p.getWidth(), 1510);
    EXPECT_FALSE (p.scopesShown);

    juce::StringArray names;
    for (auto const* e : drawer().shownEntries())
        names.add (e->name);
    EXPECT_EQ (names, juce::StringArray ({ "Broken", "Clean", "Crunch", "Song 1", "Song 2", "Song 3", "Song 4", "Song 5", "Heavy", "Lead" }));
    EXPECT_EQ (drawer().statusText(), "10 sounds");

    // The scopes take the drawer's place, and the library takes it back.
    screen->click (centreIn (p, p.scopeButton));
    EXPECT_TRUE (p.scopesShown);
    EXPECT_FALSE (p.libraryShown || drawer().isVisible());
    EXPECT_EQ (p.getWidth(), 1510);
    screen->click (centreIn (p, p.libraryButton));
    EXPECT_TRUE (p.libraryShown);
    EXPECT_FALSE (p.scopesShown || p.scopeArea.isVisible());
    screen->click (centreIn (p, p.libraryButton));
    EXPECT_FALSE (p.libraryShown);
    EXPECT_EQ (p.getWidth(), 1100);
}

TEST_F (LibraryDrawerFixture, ClicksAndArrowKeysPlayEachSoundExactly)
{
    auto& p = openLibrary();
    const auto presetsBefore = h->amp->state().presets;

    clickSound ("Crunch");
    ASSERT_TRUE (amPlaying (crunch));
    EXPECT_EQ (h->plain (ambyc::preset), 0.0f);   // as an opened file: no preset selected
    {
        const std::lock_guard<std::mutex> g (h->sync().lock);
        EXPECT_EQ (h->sync().currentPresetName, "Crunch");
    }
    EXPECT_TRUE (testwait::pumpUntil ([&] { return p.presetGroup.nameField.getText() == "Crunch"; }));
    EXPECT_EQ (drawer().statusText(), "On the amp: " + utf8 ("\xe2\x80\x9c" "Crunch" "\xe2\x80\x9d"));

    // Down plays the next sound, up the one before: the damaged file is passed over by nothing.
    press (juce::KeyPress (juce::KeyPress::downKey));
    ASSERT_TRUE (amPlaying (gig[0]));
    press (juce::KeyPress (juce::KeyPress::downKey));
    ASSERT_TRUE (amPlaying (gig[1]));
    press (juce::KeyPress (juce::KeyPress::upKey));
    ASSERT_TRUE (amPlaying (gig[0]));

    // Auditioning stored nothing on the amp.
    for (size_t i = 0; i < 5; ++i)
    {
        EXPECT_EQ (h->amp->state().presets[i].name, presetsBefore[i].name);
        EXPECT_EQ (h->amp->state().presets[i].sound.values, presetsBefore[i].sound.values);
    }

    // Enter keeps the sound and closes the drawer.
    press (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_FALSE (p.libraryShown);
    EXPECT_TRUE (amPlaying (gig[0]));
}

TEST_F (LibraryDrawerFixture, RightClicksOpenTheMenuAndClicksOnTheChosenSoundPlayItAgain)
{
    auto& p = openLibrary();
    clickSound ("Clean");
    ASSERT_TRUE (amPlaying (clean));

    // The menu of the row under the pointer, in the editor's look; the tweaked sound stays.
    rightClickSound ("Lead");
    ASSERT_TRUE (testwait::pumpUntil ([&] { return openMenu() != nullptr; }));
    EXPECT_EQ (&openMenu()->getLookAndFeel(), &p.lookAndFeel);
    EXPECT_EQ (drawer().selectedFiles(), std::vector<juce::File> { lead });
    ASSERT_TRUE (h->settle());   // a sound played would still be on its way to the amp
    EXPECT_EQ (playing(), "Clean");
    EXPECT_TRUE (playsFile (*h->amp, clean));

    // Gone again: the keys move through the list (and play) as before.
    juce::PopupMenu::dismissAllActiveMenus();
    ASSERT_TRUE (testwait::pumpUntil ([&] { return openMenu() == nullptr && drawer().list.hasKeyboardFocus (true); }));
    press (juce::KeyPress (juce::KeyPress::upKey));
    ASSERT_TRUE (amPlaying (heavy));

    // After a knob was turned, a click on the sound chosen brings its sound back.
    h->setPlain (ambyc::gain, 0.95f);
    ASSERT_TRUE (testwait::pumpUntil ([&] { return ! playsFile (*h->amp, heavy) && ! h->sync().hasWork(); }));
    clickSound ("Heavy");
    EXPECT_TRUE (amPlaying (heavy));
}

TEST_F (LibraryDrawerFixture, TheSearchFiltersAsYouTypeAndEscapeClearsThenCloses)
{
    auto& p = openLibrary();
    ASSERT_TRUE (drawer().searchField.hasKeyboardFocus (false));

    type ("rock");
    EXPECT_EQ (drawer().list.getRowCount(), 2);
    EXPECT_EQ (drawer().statusText(), "2 of 10 sounds");
    type (" phaser");
    ASSERT_EQ (drawer().list.getRowCount(), 1);
    EXPECT_EQ (drawer().shownEntries()[0]->name, "Lead");

    // Down from the search field goes into the list and plays what it finds.
    press (juce::KeyPress (juce::KeyPress::downKey));
    ASSERT_TRUE (amPlaying (lead));

    press (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_EQ (drawer().searchField.getText(), "");
    EXPECT_EQ (drawer().list.getRowCount(), 10);
    EXPECT_EQ (drawer().selectedFiles(), std::vector<juce::File> { lead }) << "the choice stays through the search";
    EXPECT_TRUE (p.libraryShown);

    drawer().searchField.grabKeyboardFocus();
    press (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_FALSE (p.libraryShown);
}

TEST_F (LibraryDrawerFixture, ADamagedFileSaysWhyAndChangesNothing)
{
    openLibrary();
    clickSound ("Clean");
    ASSERT_TRUE (amPlaying (clean));

    clickSound ("Broken");
    juce::String opening;
    {
        thr::PresetSound ignored;
        opening = thr::readPresetFile (sounds.folder.getChildFile ("Broken.thrl6p"), ignored).getErrorMessage();
    }
    EXPECT_EQ (drawer().statusText(), utf8 ("\xe2\x80\x9c" "Broken" "\xe2\x80\x9d is damaged: ") + opening);
    EXPECT_FALSE (drawer().storeButton.isEnabled());
    // Opening a file names the sound at once: nothing was opened in its place.
    {
        const std::lock_guard<std::mutex> g (h->sync().lock);
        EXPECT_EQ (h->sync().currentPresetName, "Clean");
    }
    EXPECT_TRUE (playsFile (*h->amp, clean));
}

TEST_F (LibraryDrawerFixture, WithoutTheAmpBrowsingAndFileWorkGoOn)
{
    auto& p = openLibrary (false);
    EXPECT_FALSE (drawer().addButton.isEnabled());
    EXPECT_FALSE (drawer().storeButton.isEnabled());
    EXPECT_EQ (drawer().statusText(), "THR30II not connected: choosing a sound does not play it");

    const auto gainBefore = h->plain (ambyc::gain);
    clickSound ("Crunch");
    EXPECT_EQ (drawer().selectedFiles(), std::vector<juce::File> { crunch });
    EXPECT_EQ (h->plain (ambyc::gain), gainBefore) << "nothing is opened into the parameters";
    EXPECT_EQ (drawer().statusText(), "THR30II not connected: choosing a sound does not play it");
    EXPECT_FALSE (drawer().storeButton.isEnabled());

    // Renaming still works, through the dialog's name field.
    drawer().renameSelected();
    ASSERT_TRUE (p.dialog.isVisible() && p.dialog.entryMode);
    EXPECT_EQ (p.dialog.entry.getText(), "Crunch");
    type ("Crunchier");   // the whole name was selected: typing replaces it
    press (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_FALSE (p.dialog.isVisible());
    ASSERT_TRUE (testwait::pumpUntil ([&] { return rowOf ("Crunchier") >= 0; }));
    EXPECT_EQ (drawer().selectedFiles(), std::vector<juce::File> { sounds.folder.getChildFile ("Crunchier.thrl6p") });
    EXPECT_FALSE (crunch.exists());
}

TEST_F (LibraryDrawerFixture, TheMenusRenameTakesTypingAtOnceAndTheStatusSaysWhatHappened)
{
    auto& p = openLibrary();
    rightClickSound ("Crunch");
    ASSERT_TRUE (testwait::pumpUntil ([&] { return openMenu() != nullptr; }));

    // "Rename…", the menu's first item, chosen with the keys in the menu's own window.
    auto* menu = openMenu();
    testwait::pump (300);   // the menu takes a choice only a moment after it opened
    menu->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::downKey));
    testwait::pump (20);
    menu->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_TRUE (testwait::pumpUntil ([&] { return p.dialog.isVisible() && p.dialog.entryMode; }));
    // The menu's last word (the keys handed back) may come after the dialog; the name takes the
    // keys again, and typing goes into it.
    testwait::pump (500);
    ASSERT_TRUE (p.dialog.entry.hasKeyboardFocus (true));
    ASSERT_EQ (p.dialog.entry.getText(), "Crunch");

    type ("Clean");   // taken
    press (juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_TRUE (testwait::pumpUntil ([&] { return rowOf ("Clean 2") >= 0; }));
    const auto renamed = "Renamed to " + utf8 ("\xe2\x80\x9c" "Clean 2" "\xe2\x80\x9d") + ": the name was taken";
    testwait::pumpUntil ([&] { return drawer().statusText() == renamed; });
    EXPECT_EQ (drawer().statusText(), renamed);

    // The dialog gone, the keys move through the list again.
    press (juce::KeyPress (juce::KeyPress::upKey));
    ASSERT_TRUE (amPlaying (clean));

    // The amp's state as it is now wins over a note on the choice.
    clickSound ("Lead");
    clickSound ("Heavy", juce::ModifierKeys::commandModifier);
    EXPECT_EQ (drawer().statusText(), "2 sounds chosen");
    h->amp->unplug();
    ASSERT_TRUE (testwait::pumpUntil ([&] { return drawer().statusText() == "THR30II not connected: choosing a sound does not play it"; }));
    clickSound ("Clean", juce::ModifierKeys::commandModifier);
    EXPECT_EQ (drawer().statusText(), "THR30II not connected: choosing a sound does not play it");
    h->amp->replug();
    ASSERT_TRUE (testwait::pumpUntil ([&] { return drawer().statusText() == "10 sounds"; }, 20000)) << drawer().statusText();
}

#if ! JUCE_WINDOWS
TEST_F (LibraryDrawerFixture, APipePutInASoundsPlaceIsNotReadWhenItIsChosen)
{
    openLibrary();
    clickSound ("Clean");
    ASSERT_TRUE (amPlaying (clean));

    // Between two scans another program puts a pipe where Crunch was, and writes a whole sound
    // into it as soon as anyone reads.
    const auto text = crunch.loadFileAsString();
    ASSERT_TRUE (crunch.deleteFile());
    ASSERT_EQ (::mkfifo (crunch.getFullPathName().toRawUTF8(), 0600), 0);
    std::atomic<bool> stop { false };
    // The reader may close the pipe between the writer's open and its write: that is no failure
    // of the test process.
    const auto previous = ::signal (SIGPIPE, SIG_IGN);
    std::thread writer ([&]
    {
        while (! stop)
        {
            const int fd = ::open (crunch.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK);
            if (fd < 0)
            {
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
                continue;
            }
            [[maybe_unused]] const auto written = ::write (fd, text.toRawUTF8(), text.getNumBytesAsUTF8());
            ::close (fd);
        }
    });

    clickSound ("Crunch");
    EXPECT_TRUE (drawer().statusText().contains ("not a plain file")) << drawer().statusText();
    EXPECT_EQ (playing(), "Clean");
    stop = true;
    writer.join();
    ::signal (SIGPIPE, previous);
}
#endif

TEST_F (LibraryDrawerFixture, AddCurrentSoundKeepsTheAmpsSoundUnderANewName)
{
    auto& p = openLibrary();
    ASSERT_TRUE (h->amp->turnKnob (0x10C, 0x58, 0.81f));
    ASSERT_TRUE (testwait::pumpUntil ([&] { return std::abs (h->plain (ambyc::gain) - 0.81f) < 0.001f; }));

    screen->click (centreIn (p, drawer().addButton));
    ASSERT_TRUE (testwait::pumpUntil ([&] { return p.dialog.isVisible() && p.dialog.entryMode; }));
    EXPECT_EQ (p.dialog.entry.getText(), "Clean") << "the current preset's name";
    press (juce::KeyPress (juce::KeyPress::returnKey));   // "Clean" is in use: a number is added

    const auto made = sounds.folder.getChildFile ("Clean 2.thrl6p");
    ASSERT_TRUE (testwait::pumpUntil ([&] { return rowOf ("Clean 2") >= 0; }));
    EXPECT_EQ (drawer().selectedFiles(), std::vector<juce::File> { made });
    EXPECT_EQ (librarytest::nameInside (clean), "Clean") << "the sound of that name is left alone";
    EXPECT_TRUE (playsFile (*h->amp, made)) << "the file holds the amp's sound";
}

TEST_F (LibraryDrawerFixture, StoreToAmpGoesThroughTheSaveToAmpDialog)
{
    auto& p = openLibrary();
    clickSound ("Heavy");
    ASSERT_TRUE (amPlaying (heavy));
    // The sound played is changed on the amp; the store takes the file's sound all the same.
    h->amp->modify ([] (thr::Thr30State& st) { st.current.values[{ 0x10C, 0x58 }] = thr::floatBits (0.11f); });

    {
        // A slot holding a long name, as the amp takes up to 63 characters.
        const std::lock_guard<std::mutex> g (h->sync().lock);
        h->sync().presetNames[1] = "Crunch Rhythm Big Room Stereo Wide With Slapback";
        h->sync().presetNames[3] = "Heavy";   // a slot of the sound's name, holding another sound
    }

    screen->click (centreIn (p, drawer().storeButton));
    ASSERT_TRUE (p.dialog.isVisible());
    EXPECT_EQ (p.dialog.title, "SAVE TO AMP");
    EXPECT_EQ (p.dialog.message, "Choose a slot for " + utf8 ("\xe2\x80\x9c" "Heavy" "\xe2\x80\x9d"));
    {
        // Every slot's name is shown whole, inside the box.
        const auto font = corla::Fonts::regular (13.0f).withExtraKerningFactor (0.06f);
        for (int i = 0; i < p.dialog.choices.size(); ++i)
        {
            const auto row = p.dialog.choiceRow (i);
            EXPECT_LE (font.getStringWidthFloat (p.dialog.choices[i]), (float) (row.getRight() - row.getX() - 26)) << p.dialog.choices[i];
            EXPECT_TRUE (p.dialog.boxBounds().contains (row));
        }
    }
    testwait::pump (60);
    saveArtefact (snapshot (*editor), "library-store");
    screen->click (editor->getLocalPoint (&p.dialog, p.dialog.choiceRow (3).getCentre()));
    ASSERT_TRUE (p.dialog.confirmButton.isVisible());
    EXPECT_EQ (p.dialog.message, "Replace preset 4 " + utf8 ("\xe2\x80\x9c" "Heavy" "\xe2\x80\x9d") + "\nwith "
                                     + utf8 ("\xe2\x80\x9c" "Heavy" "\xe2\x80\x9d") + " from the library?");
    h->amp->setLatency (10);   // the write takes a while, as on a real amp
    screen->click (centreIn (p, p.dialog.confirmButton));
    // The sound is written setting by setting behind the progress box, as the other writes are.
    EXPECT_TRUE (p.dialog.isVisible() && p.dialog.progressMode);
    EXPECT_EQ (p.dialog.message, "Storing " + utf8 ("\xe2\x80\x9c" "Heavy" "\xe2\x80\x9d") + " in preset 4" + utf8 ("\xe2\x80\xa6"));
    ASSERT_TRUE (testwait::pumpUntil ([&] { return ! p.dialog.isVisible(); }, 60000)) << p.dialog.title << ": " << p.dialog.message;

    ASSERT_TRUE (testwait::pumpUntil ([&] { return h->amp->state().presets[3].name == "Heavy"; }));
    ASSERT_TRUE (optest::waitIdle (*h));
    EXPECT_TRUE (playsFile (*h->amp, heavy));
    EXPECT_EQ (h->amp->state().selected, 3);
    EXPECT_EQ (h->amp->state().presets[3].sound.values, h->amp->state().current.values);
}

TEST_F (LibraryDrawerFixture, AGroupOfFiveBecomesTheAmpsPresets)
{
    auto& p = openLibrary();
    clickSound ("Song 2");
    ASSERT_EQ (drawer().fiveForAmp(), gig);

    drawer().libraryToAmp();
    ASSERT_TRUE (p.dialog.confirmButton.isVisible());
    // What goes where, in place of what.
    juce::String expected = "Replace all the presets of the amp\nwith " + utf8 ("\xe2\x80\x9c" "Gig" "\xe2\x80\x9d?\n");
    for (int i = 0; i < 5; ++i)
        expected << "\n" << i + 1 << "  " << utf8 ("\xe2\x80\x9c") << "Song " << i + 1 << utf8 ("\xe2\x80\x9d") << "  in place of  "
                 << utf8 ("\xe2\x80\x9c") << h->amp->state().presets[(size_t) i].name << utf8 ("\xe2\x80\x9d");
    EXPECT_EQ (p.dialog.message, expected);
    {
        // All of it is shown: the box grows, its buttons below the last line.
        juce::TextLayout layout;
        layout.createLayout (ambyui::Dialog::quotedMessage (p.dialog.message), 300.0f);
        EXPECT_GE (p.dialog.confirmButton.getY(), p.dialog.boxBounds().getY() + 56 + (int) layout.getHeight());
    }
    testwait::pump (60);
    saveArtefact (snapshot (*editor), "library-to-amp");
    screen->click (centreIn (p, p.dialog.confirmButton));
    EXPECT_TRUE (p.dialog.progressMode);
    ASSERT_TRUE (testwait::pumpUntil ([&] { return ! p.dialog.isVisible(); }, 60000));
    ASSERT_TRUE (optest::waitIdle (*h));

    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ (h->amp->state().presets[i].name, "Song " + juce::String ((int) i + 1));

    // Five chosen one by one, with Ctrl, in the list's order.
    clickSound ("Clean");
    ASSERT_EQ (drawer().selectedFiles(), std::vector<juce::File> { clean });
    for (auto const* name : { "Crunch", "Heavy", "Lead", "Song 5" })
        clickSound (name, juce::ModifierKeys::commandModifier);
    const std::vector<juce::File> five { clean, crunch, gig[4], heavy, lead };
    EXPECT_EQ (drawer().fiveForAmp(), five);
    clickSound ("Broken", juce::ModifierKeys::commandModifier);   // six: none
    EXPECT_TRUE (drawer().fiveForAmp().empty());
}

TEST_F (LibraryDrawerFixture, ASoundDeletedWhileChosenLeavesTheAmpAlone)
{
    openLibrary();
    clickSound ("Lead");
    ASSERT_TRUE (amPlaying (lead));
    const auto kept = temp.file ("Lead.thrl6p");
    ASSERT_TRUE (lead.copyFileTo (kept));

    lead.deleteFile();   // by another program
    ASSERT_TRUE (testwait::pumpUntil ([&] { return rowOf ("Lead") < 0; }));
    EXPECT_TRUE (drawer().selectedFiles().empty());
    EXPECT_EQ (drawer().statusText(), utf8 ("\xe2\x80\x9c" "Lead" "\xe2\x80\x9d is no longer in the library"));
    // Opening a file names the sound at once, in the same tick that dropped the row.
    {
        const std::lock_guard<std::mutex> g (h->sync().lock);
        EXPECT_EQ (h->sync().currentPresetName, "Lead") << "no other sound was chosen in its place";
    }
    EXPECT_TRUE (playsFile (*h->amp, kept));

    // A sound another program adds appears where it belongs.
    writeSound (sounds.folder.getChildFile ("Rock"), "Added.thrl6p", "Added");
    EXPECT_TRUE (testwait::pumpUntil ([&] { return rowOf ("Added") >= 0; }));
}

TEST_F (LibraryDrawerFixture, AmpAndBackupIntoTheLibrary)
{
    auto& p = openLibrary();
    drawer().ampToLibrary();
    EXPECT_TRUE (p.dialog.progressMode);
    ASSERT_TRUE (testwait::pumpUntil ([&] { return ! p.dialog.isVisible(); }, 60000));
    ASSERT_TRUE (testwait::pumpUntil ([&] { return drawer().list.getRowCount() == 15; }));
    EXPECT_TRUE (drawer().statusText().startsWith (utf8 ("Added the group \xe2\x80\x9c" "Amp 20"))) << drawer().statusText();

    chosen = temp.file ("Friday.thrl6a");
    optest::Completions backedUp;
    ASSERT_TRUE (optest::waitIdle (*h));
    drawer().refresh();   // the operation has settled: what it did is still said
    EXPECT_TRUE (drawer().statusText().startsWith (utf8 ("Added the group \xe2\x80\x9c" "Amp 20"))) << drawer().statusText();
    ASSERT_TRUE (h->sync().backUp (chosen, backedUp.record()));
    ASSERT_TRUE (backedUp.wait());
    ASSERT_TRUE (optest::waitIdle (*h));

    drawer().backupToLibrary();
    ASSERT_EQ (requests.size(), 1u);
    EXPECT_EQ (requests[0].patterns, "*.thrl6a");
    ASSERT_TRUE (testwait::pumpUntil ([&] { return drawer().list.getRowCount() == 20; }));
    EXPECT_EQ (drawer().statusText(), utf8 ("Added the group \xe2\x80\x9c" "Friday" "\xe2\x80\x9d"));
}

TEST_F (LibraryDrawerFixture, ClosingTheEditorWhileTheAmpIsReadStillMakesTheGroup)
{
    // The link waits for ever, so that the amp can keep the fifth name's answer as long as it likes.
    openLibrary (true, -1);
    h->amp->addFault ({ thr::SimulatedThr30::FaultAction::Hold, thr::SimulatedThr30::Request::AskPresetName, 5, 0 });
    drawer().ampToLibrary();
    ASSERT_TRUE (testwait::pumpUntil ([&] { return h->amp->held() == 1; }));

    editor.reset();   // the window closes with the progress box up
    h->amp->clearFaults();
    h->amp->releaseHeld();
    ASSERT_TRUE (testwait::pumpUntil ([&] { return ! h->sync().operationInProgress(); }, 60000));

    // The work ran to its end on a library of its own: the group is there, whole.
    juce::StringArray groups;
    for (auto const& name : librarytest::visibleChildren (sounds.folder))
        if (name.startsWith ("Amp "))
            groups.add (name);
    ASSERT_EQ (groups.size(), 1) << groups.joinIntoString (", ");
    EXPECT_EQ (librarytest::visibleChildren (sounds.folder.getChildFile (groups[0])).size(), 5);
}

TEST_F (LibraryDrawerFixture, Pictures)
{
    auto& p = openLibrary();
    writeSound (sounds.folder, "Wonderwall verse.thrl6p", "Crunch");   // a file named otherwise than its sound
    ASSERT_TRUE (testwait::pumpUntil ([&] { return drawer().list.getRowCount() == 11; }));
    clickSound ("Lead");
    ASSERT_TRUE (amPlaying (lead));
    testwait::pump (200);

    for (auto scale : { 1.0f, 1.5f })
    {
        editor->setSize (juce::roundToInt (1510.0f * scale), juce::roundToInt (680.0f * scale));
        testwait::pump (60);
        saveArtefact (snapshot (*editor), scale == 1.0f ? "library" : "library-150");
    }
    editor->setSize (1510, 680);
    EXPECT_TRUE (p.libraryShown);

    // The name of a sound to keep, asked for in the dialog.
    drawer().addCurrentSound();
    ASSERT_TRUE (testwait::pumpUntil ([&] { return p.dialog.isVisible() && p.dialog.entryMode; }));
    testwait::pump (60);
    saveArtefact (snapshot (*editor), "library-add");
    p.dialog.close();

    // For comparison, the same view as a page over the sections (as the system page is): a
    // picture only; the editor opens the library as a drawer.
    p.setSize (1100, 680);
    editor->setSize (1100, 680);
    p.libraryDrawer.setBounds (20, 112, 1060, 548);
    p.libraryDrawer.toFront (false);
    p.sections.setVisible (false);
    testwait::pump (60);
    saveArtefact (snapshot (*editor), "library-as-page");
}

#if JUCE_LINUX
TEST_F (LibraryDrawerFixture, DeletingGoesToTheTrashOrAsksFirst)
{
    auto& p = openLibrary();
    const auto dataHome = temp.file ("data");
    const auto old = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {});
    ::setenv ("XDG_DATA_HOME", dataHome.getFullPathName().toRawUTF8(), 1);

    struct Case { const char* what; const char* sound; std::function<void()> trash; bool asks; };
    const Case cases[] = {
        { "no trash on this computer", "Clean", [&] { dataHome.deleteRecursively(); }, true },
        { "a trash that cannot take it", "Crunch",
          [&] { dataHome.getChildFile ("Trash").createDirectory(); dataHome.getChildFile ("Trash/files").replaceWithText ("not a folder"); }, true },
        { "a trash", "Heavy", [&] { dataHome.deleteRecursively(); dataHome.getChildFile ("Trash").createDirectory(); }, false },
    };
    for (auto const& c : cases)
    {
        SCOPED_TRACE (c.what);
        c.trash();
        clickSound (c.sound);
        const auto file = drawer().selectedFiles().at (0);
        drawer().deleteSelected();
        if (c.asks)
        {
            ASSERT_TRUE (p.dialog.isVisible() && p.dialog.confirmButton.isVisible());
            EXPECT_EQ (p.dialog.confirmButton.getButtonText(), "DELETE");
            EXPECT_TRUE (file.existsAsFile()) << "nothing goes before the answer";
            screen->click (centreIn (p, p.dialog.confirmButton));
        }
        EXPECT_FALSE (p.dialog.isVisible());
        EXPECT_FALSE (file.exists());
        EXPECT_TRUE (testwait::pumpUntil ([&] { return rowOf (c.sound) < 0; }));
    }
    EXPECT_TRUE (dataHome.getChildFile ("Trash/files/Heavy.thrl6p").existsAsFile());
    ::setenv ("XDG_DATA_HOME", old.toRawUTF8(), 1);
}
#endif
