// The complete editor panel on the real processor and the simulated THR30II: the connection
// states, every command from the preset strip, the header and the system page end to end, the
// failures each command can meet, and pictures of the main states at 100 % and 150 %.

#include "corla/Fonts.h"
#include "corla/Palette.h"
#include "editor/AmbyControlEditor.h"
#include "editor/AmbyControlPanel.h"
#include "tests/gui/WidgetHarness.h"
#include "tests/library/LibraryFixture.h"
#include "tests/plugin/OperationSupport.h"
#include "tests/TestProcessor.h"
#include "tests/TestSignals.h"
#include "thr/PresetFile.h"
#include "thr/Slots.h"
#include "ui/Quoted.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace lookprobe;
using namespace widgettest;
using synctest::SyncHarness;
using Fault = thr::SimulatedThr30::Fault;
using FaultAction = thr::SimulatedThr30::FaultAction;
using Request = thr::Thr30State::Request;

namespace
{
// The place of the gain in the amp's own state. A gain read here has travelled to the simulated
// amp, while h->plain (ambyc::gain) shows the plug-in's side.
constexpr uint32_t ampUnit = 0x10C, gainParam = 0x58;

// The pictures are searched for these colours, so they have to stay equal to what the status line
// paints for the two states.
const juce::Colour connectedGreen (0xff75d775);
const juce::Colour connectingAmber (0xffd7a675);

/** The status line's area of the preset strip: the text and the USB symbol after it. */
const juce::Rectangle<int> statusArea { 40, 64, 260, 26 };

/** The centre of a component in the panel's coordinates. */
juce::Point<int> centreIn (AmbyControlPanel& panel, juce::Component& c)
{
    // getLocalPoint climbs through the parents, so this works for a control nested deep in a
    // group. OnScreen's clicks on a panel take their points in these coordinates.
    return panel.getLocalPoint (&c, c.getLocalBounds().getCentre());
}

// Keeps a dialog's text, which can hold line breaks, on one line of a failure report.
juce::String escapeText (const juce::String& s) { return s.replace ("\n", "\\n"); }

// Adds a panel to the operation fixture, whose h is the first plug-in instance with its simulated
// amp. File choosers are replaced by a function that notes the request and answers at once with
// "chosen", so a test sets "chosen" before it starts a command that asks for a file.
struct MainPanel : optest::OperationFixture
{
    void SetUp() override
    {
        // The override is shared by all panels and captures this fixture, so TearDown has to
        // remove it before the fixture is gone. The answer comes inside the call: a command that
        // asks for its file directly has it before the click's handler returns.
        AmbyControlPanel::fileDialogOverride() = [this] (const AmbyControlPanel::FileRequest& request,
                                                         AmbyControlPanel::FileCompletion done)
        {
            requests.push_back (request);
            done (chosen);
        };
    }

    void TearDown() override
    {
        // The panel goes before the harnesses, because it was built on a processor that one of
        // them owns.
        panel.reset();
        other.reset();
        AmbyControlPanel::fileDialogOverride() = nullptr;
        // Cleared here and not at the end of the test that sets it, since a failed ASSERT leaves a
        // test body early and the override would reach the next test.
        LibraryDrawer::folderOverride() = nullptr;
        OperationFixture::TearDown();
    }

    // The new panel is built before the assignment deletes an old one. A test that opens a second
    // panel resets the first itself, or the two would live side by side for a moment.
    AmbyControlPanel& openPanel (SyncHarness& harness)
    {
        panel = std::make_unique<AmbyControlPanel> (*harness.processor);
        return *panel;
    }

    /** Connects, opens the panel and waits until it shows the connection. */
    AmbyControlPanel& connectedPanel (std::function<void (thr::SimulatedThr30&)> const& setUp = {})
    {
        // The link can be up before the panel has noticed, so the wait is on the panel's own flag.
        // EXPECT is used because ASSERT cannot stand in a function that returns a value.
        auto& harness = connected (setUp);
        auto& p = openPanel (harness);
        EXPECT_TRUE (testwait::pumpUntil ([&] { return p.connected; }));
        return p;
    }

    /** Waits until the dialog shows a message box, then returns "TITLE: text". */
    juce::String messageBox (int timeoutMs = testwait::patienceMs)
    {
        // The one dialog serves four purposes, and a message box is what remains when the others
        // are ruled out: progress has progressMode set, the slot choice has choices, and a
        // question shows its confirm button. On a timeout the returned text matches no expected
        // message, so the caller's comparison fails readably.
        auto& d = panel->dialog;
        if (! testwait::pumpUntil ([&] { return d.isVisible() && ! d.progressMode && d.choices.isEmpty()
                                                   && ! d.confirmButton.isVisible(); }, timeoutMs))
            return "(no message box)";
        return d.title + ": " + d.message;
    }

    /** Waits for the engine to finish, and the dialog to close, after a command. */
    bool idle() { return optest::waitIdle (*h); }

    /** Saves the amp's sound through the panel's button into a file of this name; true once the
        file is there and the engine is idle again. */
    bool savePresetFile (AmbyControlPanel& p, const juce::String& name)
    {
        // Set before the click, because the replaced file chooser hands it over as soon as it is
        // asked. The name must be new in the folder: with an old file there, the wait for its
        // existence would end at once.
        chosen = temp.file (name);
        p.presetGroup.saveFileButton.triggerClick();
        return testwait::pumpUntil ([&] { return chosen.existsAsFile(); }) && idle();
    }

    // The file that the replaced chooser answers with. It keeps its value from one command to the
    // next, and from one pass of a loop to the next.
    juce::File chosen;
    // The choosers asked for so far, oldest first, so back() belongs to the latest command. An
    // empty list proves that a command never got as far as asking.
    std::vector<AmbyControlPanel::FileRequest> requests;
    std::unique_ptr<SyncHarness> other;   // a second instance, made after h
    std::unique_ptr<AmbyControlPanel> panel;
};
} // namespace

//==============================================================================
TEST_F (MainPanel, ConnectingThenConnected)
{
    // The amp is unplugged before the harness starts, so the connecting state lasts until replug()
    // and cannot slip past between two looks at the panel.
    auto& harness = make ([] (thr::SimulatedThr30& amp) { amp.unplug(); });
    auto& p = openPanel (harness);
    EXPECT_TRUE (testwait::pumpUntil ([&] { return pixelsNear (snapshot (p), statusArea, connectingAmber) > 40; }));

    // One picture serves both counts, so amber being there and green being absent hold for the
    // same moment.
    const auto connecting = snapshot (p);
    EXPECT_GT (pixelsNear (connecting, statusArea, connectingAmber), 40) << "amber status while connecting";
    EXPECT_EQ (pixelsNear (connecting, statusArea, connectedGreen), 0);
    // The pixel counts tell the colour but not the words, so the text is compared through the
    // static function. The three bytes at the end are the UTF-8 form of the ellipsis.
    EXPECT_EQ (AmbyControlPanel::statusText (1), juce::String (juce::CharPointer_UTF8 ("Connecting to THR30II\xe2\x80\xa6")));

    auto& g = p.presetGroup;
    // Commands that need the amp are off while connecting. Opening a file and editing the sound
    // stay available, since they can work on the plug-in's own values.
    EXPECT_FALSE (g.saveFileButton.isEnabled());
    EXPECT_FALSE (g.saveToAmpButton.isEnabled());
    EXPECT_FALSE (p.readButton.isEnabled());
    EXPECT_TRUE (g.openFileButton.isEnabled());
    EXPECT_TRUE (p.sections.isEnabled());

    harness.amp->replug();
    ASSERT_TRUE (testwait::pumpUntil ([&] { return p.connected; }));
    // The connection shows before the first read of the amp is over; settling lets that work end
    // before the buttons are checked.
    ASSERT_TRUE (harness.settle());
    EXPECT_TRUE (testwait::pumpUntil ([&] { return pixelsNear (snapshot (p), statusArea, connectedGreen) > 40; }));

    const auto connected = snapshot (p);
    EXPECT_GT (pixelsNear (connected, statusArea, connectedGreen), 40) << "green status once connected";
    EXPECT_EQ (pixelsNear (connected, statusArea, connectingAmber), 0);

    // The USB symbol sits 8 pixels after the text, in the status colour.
    const auto textEnd = 40 + juce::roundToInt (corla::Fonts::regular (15.0f).getStringWidthFloat ("THR30II connected"));
    // The square from textEnd + 8 has to hold the symbol. The wider colour tolerance of 40 lets
    // the softened edges of thin lines count too.
    EXPECT_GT (pixelsNear (connected, { textEnd + 8, 67, 20, 20 }, connectedGreen, 40), 6);
    // This strip covers textEnd + 1 to textEnd + 6, inside the gap. Green here would mean that the
    // text runs on too far or that the symbol has moved left.
    EXPECT_EQ (pixelsNear (connected, { textEnd + 1, 64, 6, 26 }, connectedGreen, 40), 0);

    EXPECT_TRUE (g.saveFileButton.isEnabled());
    EXPECT_TRUE (g.saveToAmpButton.isEnabled());
    EXPECT_TRUE (p.readButton.isEnabled());
}

// The first instance, h, holds the amp and the panel belongs to the second. Each gesture is made
// as a user would make it, and at the end both the second instance's values and the amp's state
// must be what they were before.
TEST_F (MainPanel, UsedByAnotherInstanceDimsAndBlocksTheSoundControls)
{
    // A file and a library of two sounds, each unlike the amp's: opened or played, they would show.
    librarytest::TestFolder sounds;
    chosen = librarytest::writeSound (temp.folder, "Opened.thrl6p", "Opened", librarytest::tone ("THR10X_Brown2", "Phaser"));
    librarytest::writeSound (sounds.folder, "Crunch.thrl6p", "Crunch", librarytest::tone ("THR10C_Mini", "L6Flanger"));
    librarytest::writeSound (sounds.folder, "Lead.thrl6p", "Lead", librarytest::tone ("THR10_Brit", "Phaser", "LargePlate1"));
    // The override stays set until TearDown, after "sounds" has been destroyed with the test body,
    // so it holds its own copy of the folder.
    const auto folder = sounds.folder;
    LibraryDrawer::folderOverride() = [folder] { return folder; };

    // This has to come before the second harness is made: the instance that connects first takes
    // the claim on the amp.
    connected();
    other = std::make_unique<SyncHarness>();   // the same claim name: the amplifier is taken
    auto& second = *other;
    ASSERT_TRUE (testwait::pumpUntil ([&] {
        return second.sync().getLink().state.load() == thr::ThrLink::State::InUseElsewhere; }));

    auto& p = openPanel (second);
    ASSERT_TRUE (testwait::pumpUntil ([&] { return p.usedElsewhere; }));
    for (auto* c : { static_cast<juce::Component*> (&p.sections), static_cast<juce::Component*> (&p.presetGroup) })
    {
        // JUCE keeps a component's alpha in one byte, so it moves in steps of 1/255, about 0.0039.
        // 97/255 is about 0.380, and with a tolerance of 0.002 neither 96 nor 98 would pass.
        EXPECT_NEAR (c->getAlpha(), 97.0f / 255.0f, 0.002f);
        EXPECT_FALSE (c->isEnabled());
    }
    // In this state the status is written in the ordinary text colour, neither the green of
    // connected nor the amber of connecting.
    EXPECT_GT (pixelsNear (snapshot (p), statusArea, corla::Palette::text, 12), 40);

    // Both sides are noted before the first gesture; the comparisons at the end of the test rest
    // on these copies.
    const auto ampBefore = h->amp->state().current;
    std::vector<float> before;
    for (int slot = 0; slot < ambyc::numSlots; ++slot)
        before.push_back (second.plain (slot));
    // The engine shares the name with the panel, so it is read under the engine's lock. The lambda
    // returns a copy, which stays valid after the lock is released.
    const auto shownName = [&] { const std::lock_guard<std::mutex> g (second.sync().lock); return second.sync().currentPresetName; };
    const auto nameBefore = shownName();

    // The clicks and keys below need a real window: getPeer() is null without one, and keyboard
    // focus exists only on screen.
    OnScreen screen (p);

    // Open: no file is asked for, none opened.
    screen.click (centreIn (p, p.presetGroup.openFileButton));
    EXPECT_TRUE (requests.empty()) << "a file's sound would go to an amp another instance holds";

    // The library opens, and says why a sound clicked or reached with the arrow keys does not play.
    screen.click (centreIn (p, p.libraryButton));
    ASSERT_TRUE (p.libraryShown);
    auto& drawer = p.libraryDrawer;
    // The drawer fills its list some time after it opens, and a click before that would find no
    // row.
    ASSERT_TRUE (testwait::pumpUntil ([&] { return drawer.list.getRowCount() == 2; }));
    const auto firstRow = drawer.list.getRowPosition (0, true).getCentre();
    screen.click (p.getLocalPoint (&drawer.list, firstRow));
    EXPECT_EQ (drawer.selectedFiles(), std::vector<juce::File> { sounds.folder.getChildFile ("Crunch.thrl6p") });
    // The key goes to the window and from there to whatever has the focus, so the selection moving
    // from the first row to the second also shows that the click gave the list the focus.
    p.getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::downKey));
    EXPECT_EQ (drawer.selectedFiles(), std::vector<juce::File> { sounds.folder.getChildFile ("Lead.thrl6p") });
    EXPECT_EQ (drawer.statusText(), "THR30II used by another Amby Control: choosing a sound does not play it");

    auto& gainKnob = *dynamic_cast<juce::Slider*> (findById (p, "gainKnob"));
    const auto gainBefore = second.plain (ambyc::gain);
    // Ten pixels above the centre is still on the knob. The drag of 60 pixels upwards and the
    // double click are two different ways of changing a slider, and both must be blocked.
    const auto knobCentre = centreIn (p, gainKnob) - juce::Point<int> (0, 10);
    screen.press (knobCentre);
    screen.drag (knobCentre - juce::Point<int> (0, 60));
    screen.release (knobCentre - juce::Point<int> (0, 60));
    screen.doubleClick (knobCentre);

    // Slots count from 0 on the selector, so 3 is preset 4. Had any of these three clicks worked,
    // the preset, the compressor switch or the amp model would no longer read 0 below.
    screen.click (p.getLocalPoint (&p.presetGroup.selector, ambyui::PresetSelector::slotBounds (3).getCentre().toInt()));
    screen.click (centreIn (p, *findById (p, "compOnSwitch")));
    screen.click (p.getLocalPoint (&p.ampZone.modelMatrix, ambyui::ModelMatrix::cellBounds (1, 2).getCentre()));

    // Whatever the clicks and keys started has run once the second instance's tick, out of work,
    // has gone to sleep; an edit would keep it awake.
    EXPECT_TRUE (testwait::pumpUntil ([&] { return ! second.sync().isTimerRunning(); })) << "the second instance has work";
    EXPECT_EQ (second.plain (ambyc::gain), gainBefore);
    EXPECT_EQ (second.plain (ambyc::preset), 0.0f);
    EXPECT_EQ (second.plain (ambyc::compOn), 0.0f);
    EXPECT_EQ (second.plain (ambyc::ampModel), 0.0f);
    // Comparing all the slots, beyond the four that the gestures aimed at, also catches a sound
    // that got in through the file or the library.
    for (int slot = 0; slot < ambyc::numSlots; ++slot)
        EXPECT_EQ (second.plain (slot), before[(size_t) slot]) << "slot " << slot;
    EXPECT_EQ (shownName(), nameBefore);
    // The amp's values and types are compared as well, since a command could reach the amp without
    // leaving a trace in the second instance's slots.
    EXPECT_EQ (h->amp->state().current.values, ampBefore.values);
    EXPECT_EQ (h->amp->state().current.types, ampBefore.types);
    EXPECT_FALSE (p.dialog.isVisible());

    // The header stays usable: the system page opens.
    screen.click (centreIn (p, p.systemButton));
    EXPECT_TRUE (p.systemOverlay.isVisible());
}

// A round trip: save, change the gain, open the file again. The return of the saved gain is
// checked in the plug-in and at the amp, and the name in the panel's field.
TEST_F (MainPanel, SaveAPresetFileAndOpenItAgain)
{
    auto& p = connectedPanel();
    ASSERT_TRUE (savePresetFile (p, "My Sound.thrl6p"));
    EXPECT_FALSE (p.dialog.isVisible()) << escapeText (p.dialog.title + ": " + p.dialog.message);

    ASSERT_EQ (requests.size(), 1u);
    EXPECT_TRUE (requests[0].save);
    EXPECT_EQ (requests[0].title, "Save preset to file");
    EXPECT_EQ (requests[0].patterns, "*.thrl6p");
    // The suggested name is the current preset's name with the extension added.
    EXPECT_EQ (requests[0].initialFile.getFileName(), "Clean.thrl6p");
    // The next chooser starts in the folder of the file chosen last.
    EXPECT_EQ (AmbyControlPanel::startFolder(), temp.folder);

    const auto savedGain = h->plain (ambyc::gain);
    // The value has to differ from the saved gain, or the wait after opening would end before
    // anything had happened. Settling then brings 0.9 to the amp, so finding the saved gain there
    // later proves that opening the file sent it.
    h->setPlain (ambyc::gain, 0.9f);
    ASSERT_TRUE (h->settle());

    // The button is enabled again once the panel has seen the save end (ten times a second).
    ASSERT_TRUE (testwait::pumpUntil ([&] { return p.presetGroup.openFileButton.isEnabled(); }));
    p.presetGroup.openFileButton.triggerClick();
    ASSERT_TRUE (testwait::pumpUntil ([&] { return std::abs (h->plain (ambyc::gain) - savedGain) < 1e-6f; }))
        << "gain " << h->plain (ambyc::gain) << ", saved " << savedGain << "; dialog: "
        << escapeText (p.dialog.title + ": " + p.dialog.message) << "; requests " << requests.size();
    ASSERT_TRUE (idle());
    // The opening is the latest request, so it is read from the end of the list; the save's
    // request is still in front of it.
    EXPECT_EQ (requests.back().title, "Open preset file");
    EXPECT_FALSE (requests.back().save);
    EXPECT_EQ (h->plain (ambyc::preset), 0.0f) << "an opened file belongs to no preset slot";
    EXPECT_EQ (p.presetGroup.nameField.getText(), "Clean");
    EXPECT_NEAR (*h->amp->state().value (ampUnit, gainParam), savedGain, 1e-4) << "sent to the amp";
    EXPECT_FALSE (p.dialog.isVisible());
}

TEST_F (MainPanel, AnEmptyNameSuggestsOnlyTheExtensionAndTakesTheFilesName)
{
    auto& p = connectedPanel();
    // Stands for a user who clears the name field. The engine's own copy is then emptied too, so
    // the save finds no name whatever the commit made of an empty text.
    p.presetGroup.nameField.onCommit ("");
    {
        const std::lock_guard<std::mutex> guard (h->sync().lock);
        h->sync().currentPresetName = {};
    }
    ASSERT_TRUE (savePresetFile (p, "Night Drive.thrl6p"));
    // With no name there is nothing to put before the extension. The name in the file then comes
    // from the chosen file: "Night Drive.thrl6p" gives "Night Drive".
    EXPECT_EQ (requests.at (0).initialFile.getFileName(), ".thrl6p");
    EXPECT_TRUE (chosen.loadFileAsString().contains ("\"Night Drive\""));
}

TEST_F (MainPanel, APresetFileHoldsTheNameAndTheSoundOfTheClick)
{
    // The amp moves to another preset while the file chooser is open: the file still holds the
    // sound the name belongs to, the one the amp played at the click.
    auto& p = connectedPanel();   // on preset 1, "Clean"
    const auto cleanGain = h->plain (ambyc::gain);
    // Kept aside instead of being called at once, which leaves the chooser open for as long as the
    // test likes. The new override captures locals of this body, so no chooser may be asked for
    // after the body ends; TearDown removes it.
    AmbyControlPanel::FileCompletion choose;
    AmbyControlPanel::fileDialogOverride() = [&] (const AmbyControlPanel::FileRequest& request,
                                                  AmbyControlPanel::FileCompletion done)
    {
        requests.push_back (request);
        choose = std::move (done);
    };

    p.presetGroup.saveFileButton.triggerClick();
    // The request need not come within the click, so the test waits for it before the amp is
    // moved. Moving earlier could change the very sound that the click was meant to catch.
    ASSERT_TRUE (testwait::pumpUntil ([&] { return choose != nullptr; }));
    EXPECT_EQ (requests.at (0).initialFile.getFileName(), "Clean.thrl6p");

    ASSERT_TRUE (h->amp->recallPreset (3));   // "Lead", another gain
    ASSERT_TRUE (testwait::pumpUntil ([&] { return h->plain (ambyc::preset) == 3.0f; }));
    ASSERT_TRUE (idle());
    // The two presets must differ clearly in gain. Were they alike, the final check with its
    // tolerance of 1e-4 could not tell which sound was saved.
    ASSERT_GT (std::abs (h->plain (ambyc::gain) - cleanGain), 0.1f);

    chosen = temp.file ("Clean.thrl6p");
    // Answers the chooser now, with the amp already on preset 3.
    choose (chosen);
    ASSERT_TRUE (testwait::pumpUntil ([&] { return chosen.existsAsFile(); }));
    ASSERT_TRUE (idle());
    EXPECT_FALSE (p.dialog.isVisible()) << escapeText (p.dialog.title + ": " + p.dialog.message);

    thr::PresetSound sound;
    ASSERT_TRUE (thr::readPresetFile (chosen, sound).wasOk());
    EXPECT_EQ (sound.name, "Clean");
    // The sound holds pairs of slot and value, so the gain is looked up by its slot number and not
    // by its position.
    const auto gain = std::find_if (sound.values.begin(), sound.values.end(),
                                    [] (thr::SlotValue const& v) { return v.slot == ambyc::gain; });
    ASSERT_NE (gain, sound.values.end());
    EXPECT_NEAR (gain->value, cleanGain, 1e-4) << "the sound of the preset the amp moved to";
}

// Follows a store through its three steps: the choice of a slot, the question, and the upload. The
// amp is looked at between the last two, because nothing may be written before the confirmation.
TEST_F (MainPanel, StoreTheSoundInSlotThreeThroughChoiceAndConfirmation)
{
    auto& p = connectedPanel();
    // The new name stays in the plug-in until the store, while the gain goes to the amp straight
    // away. Settling makes sure that the amp's current sound contains the edit before it is
    // compared with the stored one.
    p.presetGroup.nameField.onCommit ("Edge");
    h->setPlain (ambyc::gain, 0.62f);
    ASSERT_TRUE (h->settle());

    OnScreen screen (p);
    screen.click (centreIn (p, p.presetGroup.saveToAmpButton));
    auto& d = p.dialog;
    ASSERT_TRUE (d.isVisible());
    EXPECT_EQ (d.title, "SAVE TO AMP");
    EXPECT_EQ (d.message, "Choose a slot for " + ambyui::quoted ("Edge"));
    EXPECT_EQ (d.choices, juce::StringArray ({ "Clean", "Crunch", "Lead", "Hi Gain", "Bass" }));

    // Rows count from 0, so row 2 is preset 3. The row is used as a panel point without
    // conversion, which holds as long as the dialog's origin is the panel's.
    screen.click (d.choiceRow (2).getCentre());
    ASSERT_TRUE (d.confirmButton.isVisible());
    EXPECT_EQ (d.message, "Replace preset 3 " + ambyui::quoted ("Lead") + "\nwith " + ambyui::quoted ("Edge") + "?");
    EXPECT_EQ (d.confirmButton.getButtonText(), "REPLACE");
    EXPECT_TRUE (h->amp->state().presets[2].name == "Lead") << "nothing is stored before the confirmation";

    screen.click (centreIn (p, d.confirmButton));
    // The new name shows that the upload has arrived. The engine may still be at work after it, so
    // the stored sound is compared once the engine is idle.
    ASSERT_TRUE (testwait::pumpUntil ([&] { return h->amp->state().presets[2].name == "Edge"; }));
    ASSERT_TRUE (idle());

    const auto amp = h->amp->state();
    // The slot must hold the edited sound the amp is playing, types included, and not merely the
    // old sound under a new name.
    EXPECT_EQ (amp.presets[2].sound.values, amp.current.values);
    EXPECT_EQ (amp.presets[2].sound.types, amp.current.types);
    EXPECT_EQ (amp.presets[0].name, "Clean") << "the other slots keep their presets";
    EXPECT_FALSE (d.isVisible()) << escapeText (d.title + ": " + d.message);
}

TEST_F (MainPanel, TheSlotChoiceShowsWholeNamesMarksTheCurrentSlotAndTellsLikeNamesApart)
{
    auto& p = connectedPanel ([] (thr::SimulatedThr30& amp)
    {
        // Changed before the connection, so the first read of the names already finds the two
        // alike.
        amp.modify ([] (thr::Thr30State& s) { s.presets[4].name = "Lead"; });   // two slots named "Lead"
    });
    // The preset is changed at the amp, and the plug-in follows in steps: the preset value, the
    // rest of the read, then the name in the field. The dialog builds on all three, hence the
    // three waits.
    ASSERT_TRUE (h->amp->recallPreset (3));
    ASSERT_TRUE (testwait::pumpUntil ([&] { return h->plain (ambyc::preset) == 3.0f; }));
    ASSERT_TRUE (idle());
    ASSERT_TRUE (testwait::pumpUntil ([&] { return p.presetGroup.nameField.getText() == "Lead"; }));

    OnScreen screen (p);
    auto& d = p.dialog;
    screen.click (centreIn (p, p.presetGroup.saveToAmpButton));
    ASSERT_TRUE (d.isVisible());
    // The marked choice counts from 0: preset 3 gives 2.
    EXPECT_EQ (d.markedChoice, 2) << "the slot the amp is on";
    {
        // The tag, on its dark pill, is drawn beside the third name only.
        const auto image = snapshot (p);
        for (int i = 0; i < 5; ++i)
        {
            const auto row = d.choiceRow (i);
            const auto name = row.withTrimmedLeft (26);   // right of the number: the name, and the tag after it
            // Two truth values are compared: the third row must show more than 40 pixels of the
            // pill's colour and the other rows must not.
            EXPECT_EQ (pixelsNear (image, name, corla::Palette::background, 3) > 40, i == 2) << "row " << i + 1;
        }
    }

    // The "Lead" of preset 3 into preset 5, which holds another "Lead": the question says which.
    screen.click (d.choiceRow (4).getCentre());
    ASSERT_TRUE (d.confirmButton.isVisible());
    // The origin "from preset 3" is added when both names are alike. In the store of "Edge" over
    // "Lead" the question does without it.
    EXPECT_EQ (d.message, "Replace preset 5 " + ambyui::quoted ("Lead") + "\nwith " + ambyui::quoted ("Lead") + " from preset 3?");
    screen.click (centreIn (p, d.cancelButton));
    ASSERT_FALSE (d.isVisible());

    // A name of 63 characters is shown whole in the question above the slots.
    const juce::String longName ("Crunch Rhythm Big Room Stereo Wide With Slapback And Spring Tai");
    ASSERT_EQ (longName.length(), 63);
    p.presetGroup.nameField.onCommit (longName);
    ASSERT_TRUE (testwait::pumpUntil ([&] { return p.presetGroup.nameField.getText() == longName; }));
    screen.click (centreIn (p, p.presetGroup.saveToAmpButton));
    ASSERT_TRUE (d.isVisible() && d.choices.size() == 5);
    // The whole message is measured, with the words around the name, and must fit on one line of
    // the box less 40 pixels of its width. The box in turn must lie inside the dialog, so it may
    // not simply grow past the edge.
    EXPECT_LE (ambyui::Dialog::choiceMessageFont().getStringWidthFloat (d.message), (float) (d.boxBounds().getWidth() - 40));
    EXPECT_TRUE (d.getLocalBounds().contains (d.boxBounds()));
    testwait::pump (60);
    saveArtefact (snapshot (p), "dialog-long-name");
}

TEST_F (MainPanel, LettersTheNameCannotHoldAreSaidOnTheStatusLine)
{
    auto& p = connectedPanel();
    OnScreen screen (p);
    auto& field = p.presetGroup.nameField;
    screen.click (centreIn (p, field));
    // The editor exists only while the name is being edited. It is gone after the return key, so
    // this pointer must not be used beyond that point.
    auto* editor = field.getCurrentTextEditor();
    ASSERT_NE (editor, nullptr) << "a click opens the name for editing";
    EXPECT_FALSE (p.showsRefusal());

    // The letters come as single key presses, so each one meets the field's filter as in real
    // typing. The two bytes at the end are one letter, é, which is the one refused.
    for (auto c : juce::String (juce::CharPointer_UTF8 ("Caf\xc3\xa9")))
        editor->keyPressed (juce::KeyPress ((int) c, {}, c));
    EXPECT_EQ (editor->getText(), "Caf") << "what the amp takes is kept";
    const auto note = juce::String (juce::CharPointer_UTF8 ("THR30II names take no \xe2\x80\x9c\xc3\xa9\xe2\x80\x9d"));
    EXPECT_TRUE (p.showsRefusal());
    EXPECT_EQ (p.statusNoteShown(), note);
    saveArtefact (snapshot (p), "name-left-out");

    editor->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_TRUE (testwait::pumpUntil ([&] { return field.getCurrentTextEditor() == nullptr; }));
    EXPECT_EQ (field.getText(), "Caf");
    // The note goes after a while, and the link's state is shown again.
    EXPECT_TRUE (testwait::pumpUntil ([&] { return ! p.showsRefusal(); }, 6000));
    EXPECT_TRUE (p.statusNoteShown().isEmpty());
}

TEST_F (MainPanel, BackUpAndRestoreBehindAProgressDialogThatCannotBeDismissed)
{
    auto& p = connectedPanel();
    // Slower answers stretch the backup, so the loop below gets to see several of its progress
    // texts before it ends.
    h->amp->setLatency (12);
    chosen = temp.file ("THR30II backup.thrl6a");

    // The command is called directly, without opening the system page. The replaced chooser
    // answers within the call, so the request and the progress box can be checked at once, with no
    // waiting.
    p.systemOverlay.onBackUp();
    ASSERT_EQ (requests.size(), 1u);
    EXPECT_EQ (requests[0].title, "Back up the amp");
    EXPECT_EQ (requests[0].initialFile.getFileName(), "THR30II backup.thrl6a");

    auto& d = p.dialog;
    ASSERT_TRUE (d.isVisible());
    EXPECT_TRUE (d.progressMode);
    EXPECT_FALSE (d.cancelButton.isVisible());
    EXPECT_FALSE (d.confirmButton.isVisible());

    // Escape does not close it, and the progress the engine reports reaches it while it runs.
    d.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_TRUE (d.isVisible());
    std::set<juce::String> texts;
    float highest = 0.0f;
    // The condition doubles as a sampler: each look notes the text and the highest progress so
    // far. It ends when the box closes or turns into a message, so a failed backup ends the wait
    // too and is told apart by the visibility check below.
    EXPECT_TRUE (testwait::pumpUntil ([&]
    {
        texts.insert (d.message);
        highest = juce::jmax (highest, d.progress);
        return ! (d.isVisible() && d.progressMode);
    })) << "the backup's progress never ended";
    EXPECT_GE (texts.size(), 3u) << "progress texts seen";
    EXPECT_GT (highest, 0.5f);
    EXPECT_FALSE (d.isVisible()) << "closed by itself on success: " << escapeText (d.title + ": " + d.message);
    ASSERT_TRUE (chosen.existsAsFile());
    // The decoder in Python is a second opinion on the file's format. Without Python the rest
    // still runs, and the skip comes last because GTEST_SKIP leaves the test body.
    const bool decoder = optest::pythonAvailable();
    if (decoder)
    {
        const auto checked = optest::checkFiles (temp.folder);
        EXPECT_EQ (checked.exitCode, 0) << checked.output;
    }
    ASSERT_TRUE (idle());

    // Change the amp, then restore.
    h->amp->modify ([] (thr::Thr30State& s) { s.presets[1].name = "Changed"; });
    {
        // The amp was changed behind the engine's back, and the question quotes the engine's copy
        // of the names, so that copy has to follow. The lock is needed because the engine shares
        // the names.
        const std::lock_guard<std::mutex> g (h->sync().lock);
        h->sync().presetNames[1] = "Changed";   // as the engine's next read of the names finds
    }
    p.systemOverlay.onRestore();
    ASSERT_TRUE (d.isVisible());
    EXPECT_EQ (requests.back().title, "Restore the amp");
    EXPECT_FALSE (requests.back().save);
    EXPECT_EQ (d.title, "RESTORE");
    // The question lists which sound of the file goes into which preset, in place of what.
    {
        // Built line by line for an exact comparison. The second entry is the one that tells the
        // sources apart: "Crunch" comes from the file and "Changed" from the amp, so mixing up the
        // two lists would show.
        juce::String expected = "Replace all the presets of the amp\nwith " + ambyui::quoted ("THR30II backup.thrl6a") + "?\n";
        const char* const backedUp[] { "Clean", "Crunch", "Lead", "Hi Gain", "Bass" };
        const char* const onAmp[] { "Clean", "Changed", "Lead", "Hi Gain", "Bass" };
        for (int i = 0; i < 5; ++i)
            expected << "\n" << i + 1 << "  " << ambyui::quoted (backedUp[i]) << "  in place of  " << ambyui::quoted (onAmp[i]);
        EXPECT_EQ (d.message, expected);
    }
    EXPECT_EQ (d.confirmButton.getButtonText(), "RESTORE");

    d.confirmButton.triggerClick();
    // Progress has to be seen before the closing is waited for. Without this step, a moment
    // between the question and the progress box could pass for the end of the restore.
    ASSERT_TRUE (testwait::pumpUntil ([&] { return d.isVisible() && d.progressMode; }));
    ASSERT_TRUE (testwait::pumpUntil ([&] { return ! d.isVisible(); })) << escapeText (d.title + ": " + d.message);
    EXPECT_EQ (h->amp->state().presets[1].name, "Crunch");

    // Everything else ran; the one part left out is recorded.
    if (! decoder)
        GTEST_SKIP() << "python3 not found; the backup was not checked by the independent decoder";
}

TEST_F (MainPanel, EachFailureShowsItsTitleAndTextAndLosesNothing)
{
    // One failure: "run" prepares the fault or the bad file and starts the command, and the loop
    // then waits for the message and checks that nothing was lost.
    struct Case
    {
        const char* what;
        std::function<void (MainPanel&)> run;
        const char* expected;   // "TITLE: text", or its beginning followed by "*"
    };

    const Case cases[] {
        { "amp silent while a preset file is saved",
          [] (MainPanel& t)
          {
              t.chosen = t.temp.file ("silent.thrl6p");
              // Both kinds of question go unanswered, so the sound cannot be had from the amp
              // either as a whole or value by value.
              t.h->amp->addFault ({ FaultAction::Silence, Request::Dump });
              t.h->amp->addFault ({ FaultAction::Silence, Request::AskParam });
              t.panel->presetGroup.saveFileButton.triggerClick();
          },
          "SAVE PRESET: THR30II did not answer" },
        { "amp refusing the upload into a slot",
          [] (MainPanel& t)
          {
              t.h->amp->addFault ({ FaultAction::Refuse, Request::Upload });
              // The same path as with the mouse: the slot choice, then index 3, which is preset 4,
              // then the confirmation. The refusal thus meets the upload itself.
              t.panel->askSaveToAmp();
              t.panel->dialog.onChoice (3);
              t.panel->dialog.confirmButton.triggerClick();
          },
          "SAVE TO AMP: preset upload: refused by the THR30II" },
        { "damaged backup file",
          [] (MainPanel& t)
          {
              t.chosen = t.temp.file ("damaged.thrl6a");
              // The closing brace is missing, so reading fails at the JSON, before the schema or
              // the payload counts.
              t.chosen.replaceWithText ("{ \"schema\": \"L6Setlist\", \"payload\": \"xx\" ");
              t.panel->systemOverlay.onRestore();   // the file is read before the question
          },
          "RESTORE: not a JSON file*" },
        { "a backup opened as a preset file",
          [] (MainPanel& t)
          {
              t.chosen = t.temp.file ("all.thrl6a");
              // This is valid JSON with a schema, so it passes the step where the damaged file
              // fails and is refused for its kind.
              t.chosen.replaceWithText ("{\"schema\":\"L6Setlist\",\"version\":1}");
              t.panel->presetGroup.openFileButton.triggerClick();
          },
          "OPEN PRESET: not a single preset file (schema 'L6Setlist')" },
    };

    for (auto const& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A new harness and panel for each case, so a fault or a dialog left by one case cannot
        // colour the next.
        auto& p = connectedPanel();
        // Taken after the connection and before the command, for the comparison of all presets
        // once the message has been shown.
        const auto before = h->amp->state();
        const auto gain = h->plain (ambyc::gain);

        c.run (*this);
        EXPECT_TRUE (optest::matchesText (messageBox(), c.expected));
        EXPECT_FALSE (p.dialog.confirmButton.isVisible());
        EXPECT_EQ (p.dialog.cancelButton.getButtonText(), "OK");

        // The faults must go before the wait: the engine may still have questions to ask after the
        // failure, and it cannot become idle while they meet silence.
        h->amp->clearFaults();
        ASSERT_TRUE (idle());
        const auto after = h->amp->state();
        for (size_t i = 0; i < after.presets.size(); ++i)
        {
            EXPECT_EQ (after.presets[i].name, before.presets[i].name) << "preset " << i + 1;
            EXPECT_EQ (after.presets[i].sound.values, before.presets[i].sound.values) << "preset " << i + 1;
        }
        EXPECT_EQ (h->plain (ambyc::gain), gain);
        // The .thrl6a cases write their own file, so its presence says nothing there. In the
        // refused upload "chosen" still names the file of the first case, which must be absent
        // then as well.
        if (chosen.getFileExtension() == ".thrl6p")
        {
            EXPECT_FALSE (chosen.existsAsFile()) << "no half-written preset file";
        }

        p.dialog.cancelButton.triggerClick();
        EXPECT_TRUE (testwait::pumpUntil ([&] { return ! p.dialog.isVisible(); }));
        // The panel goes before the harness whose processor it uses. Releasing the harness also
        // gives up its claim on the amp, without which the next pass could not connect.
        panel.reset();
        h.reset();
    }
}

// First makes a good backup to restore from, then pulls the plug in the middle of the restore. The
// command must end in a message and not leave a progress box that cannot be dismissed.
TEST_F (MainPanel, UnpluggedDuringARestore)
{
    auto& p = connectedPanel();
    chosen = temp.file ("b.thrl6a");
    p.systemOverlay.onBackUp();
    ASSERT_TRUE (testwait::pumpUntil ([&] { return ! p.dialog.isVisible(); }));
    ASSERT_TRUE (idle());
    const auto file = chosen.loadFileAsString();

    // Set after the backup, which can run quickly, so that the restore is slow enough to be caught
    // part of the way.
    h->amp->setLatency (15);
    p.systemOverlay.onRestore();
    p.dialog.confirmButton.triggerClick();
    // Past 0.3 the restore is under way but not finished, so the unplugging meets running work and
    // not the start or the end.
    ASSERT_TRUE (testwait::pumpUntil ([&] { return p.dialog.progress > 0.3f; }));
    h->amp->unplug();

    // Returns once the progress box has turned into a message. Which request the unplugging meets
    // depends on timing, so the checks hold to the title and the amp's name and leave the rest of
    // the text open.
    const auto shown = messageBox();
    EXPECT_TRUE (shown.startsWith ("RESTORE: ")) << escapeText (shown);
    EXPECT_TRUE (shown.contains ("THR30II")) << escapeText (shown);
    EXPECT_EQ (chosen.loadFileAsString(), file) << "the backup file is untouched";
}

TEST_F (MainPanel, OpeningAFileWhileAnOperationRunsChangesNothing)
{
    auto& p = connectedPanel();
    ASSERT_TRUE (savePresetFile (p, "x.thrl6p"));

    h->amp->setLatency (30);
    p.systemOverlay.onBackUp();   // runs a while
    // The panel learns of the running work at its next look at the engine, so the button goes off
    // a little after the command has started.
    ASSERT_TRUE (testwait::pumpUntil ([&] { return ! p.presetGroup.openFileButton.isEnabled(); })) << "the backup runs";
    const auto gain = h->plain (ambyc::gain);
    chosen = temp.file ("x.thrl6p");
    EXPECT_FALSE (p.presetGroup.openFileButton.isEnabled());
    p.presetGroup.openFileButton.onClick();   // the button is disabled now; the command itself refuses too
    // The message takes the place of the backup's progress box, although the backup itself is
    // still running.
    EXPECT_EQ (messageBox(), "OPEN PRESET: busy");
    EXPECT_EQ (h->plain (ambyc::gain), gain);

    // Closes the message and not the backup, which has to run to its end before the fixture is
    // taken down.
    p.dialog.close();
    ASSERT_TRUE (idle());
}

// Walks through the header's buttons in one session. Each part leaves its page closed again, since
// an open one would cover the buttons that the next clicks aim at.
TEST_F (MainPanel, HeaderCommands)
{
    auto& p = connectedPanel();
    OnScreen screen (p);

    // The system page opens and closes from its button; closing itself turns the button off.
    screen.click (centreIn (p, p.systemButton));
    EXPECT_TRUE (p.systemOverlay.isVisible());
    EXPECT_TRUE (p.systemButton.getToggleState());
    EXPECT_TRUE (p.systemOverlay.isTimerRunning());
    EXPECT_EQ (p.systemOverlay.ticks, 0);
    p.systemButton.onClick();   // the open page covers the strip; the button still closes it
    EXPECT_FALSE (p.systemOverlay.isVisible());
    EXPECT_FALSE (p.systemButton.getToggleState());
    EXPECT_FALSE (p.systemOverlay.isTimerRunning());
    screen.click (centreIn (p, p.systemButton));
    ASSERT_TRUE (p.systemOverlay.isVisible());
    p.systemOverlay.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_FALSE (p.systemOverlay.isVisible());
    EXPECT_FALSE (p.systemButton.getToggleState());

    // The scopes widen the panel, feed the scope ring and run their timers while shown.
    int widthChanges = 0;
    // Stands in for the window around the panel, which has to be told when the panel's base width
    // changes.
    p.onBaseWidthChanged = [&] { ++widthChanges; };
    screen.click (centreIn (p, p.scopeButton));
    EXPECT_TRUE (p.scopesShown);
    EXPECT_EQ (p.getWidth(), 1510);
    EXPECT_EQ (widthChanges, 1);
    // This flag tells the audio thread to feed the scopes, so it has to follow their visibility in
    // both directions.
    EXPECT_TRUE (h->processor->scopeEnabled.load());
    EXPECT_TRUE (p.scopeArea.isVisible());
    EXPECT_TRUE (p.scopeArea.signal.isTimerRunning());
    EXPECT_TRUE (p.scopeArea.spectrum.isTimerRunning());
    // The area starts at 1092 and ends at 1092 + 398 = 1490, 20 pixels short of the widened
    // panel's right edge at 1510. Without the scopes the panel is 1100 wide.
    EXPECT_EQ (p.scopeArea.getBounds(), juce::Rectangle<int> (1092, 112, 398, 548));
    screen.click (centreIn (p, p.scopeButton));
    EXPECT_FALSE (p.scopesShown);
    EXPECT_EQ (p.getWidth(), 1100);
    EXPECT_FALSE (p.scopeArea.signal.isTimerRunning());
    EXPECT_FALSE (p.scopeArea.spectrum.isTimerRunning());
    EXPECT_FALSE (h->processor->scopeEnabled.load());

    // Read the amp: a full read with the preset names.
    const auto names = optest::received (*h->amp, Request::AskPresetName);
    screen.click (centreIn (p, p.readButton));
    EXPECT_TRUE (p.readButton.isTimerRunning()) << "the read icon turns";
    ASSERT_TRUE (testwait::pumpUntil ([&] { return optest::received (*h->amp, Request::AskPresetName) >= names + 5; }));

    // The About page opens in front with the focus, on its first page.
    screen.click (centreIn (p, p.infoButton));
    EXPECT_TRUE (p.about.isVisible());
    // The argument true lets the focus lie on a child of the page as well.
    EXPECT_TRUE (p.about.hasKeyboardFocus (true));

    // Showing the scopes and closing the window stops the audio thread's scope feed.
    p.about.setVisible (false);
    screen.click (centreIn (p, p.scopeButton));
    ASSERT_TRUE (h->processor->scopeEnabled.load());
    p.removeFromDesktop();   // the window goes before the panel, as a host's window would
    panel.reset();
    // The scopes were never switched off here, so it is the panel's destruction that has to clear
    // the flag.
    EXPECT_FALSE (h->processor->scopeEnabled.load());
}

// The preset number is the same before and after the second click, so a plain change of value
// would send nothing. The selection must still go out to the amp and bring the stored sound back.
TEST_F (MainPanel, ReselectingTheActivePresetReloadsIt)
{
    auto& p = connectedPanel();
    OnScreen screen (p);
    const auto slotOne = p.getLocalPoint (&p.presetGroup.selector, ambyui::PresetSelector::slotBounds (0).getCentre().toInt());

    screen.click (slotOne);
    ASSERT_TRUE (testwait::pumpUntil ([&] { return h->plain (ambyc::preset) == 1.0f; }));
    ASSERT_TRUE (idle());

    // Far from the 0.3 stored in preset 1, so the reload can be seen in the value. The selector
    // marks the active preset as changed.
    h->setPlain (ambyc::gain, 0.05f);
    ASSERT_TRUE (testwait::pumpUntil ([&] { return p.presetGroup.selector.isMarked(); }));
    // The preset value stays at 1 throughout and cannot show the reload, so the test counts the
    // select requests that the amp receives.
    const auto selects = optest::received (*h->amp, Request::SelectPreset);

    screen.click (slotOne);
    ASSERT_TRUE (testwait::pumpUntil ([&] { return optest::received (*h->amp, Request::SelectPreset) > selects; }));
    ASSERT_TRUE (idle());
    EXPECT_NEAR (h->plain (ambyc::gain), 0.3f, 1e-4) << "the stored sound is back";
    EXPECT_TRUE (testwait::pumpUntil ([&] { return ! p.presetGroup.selector.isMarked(); }));
}

TEST_F (MainPanel, ReadAndReselectStayAvailableWhileAnOperationSettles)
{
    // The link waits for ever, so that a question the amplifier keeps does not cost the connection.
    auto& harness = connected ({}, -1);
    // The project gets a preset slot of its own, so the selector has an active preset to reselect
    // later on.
    harness.setPlain (ambyc::preset, 1.0f);
    ASSERT_TRUE (idle());
    auto& sync = harness.sync();

    // The backup's work is done and the project's sound went back; the closing read's first type
    // question (after the work's twenty and the push's four) is kept by the amplifier.
    harness.amp->addFault ({ FaultAction::Hold, Request::AskUnitType, 25, 0 });
    chosen = temp.file ("s.thrl6a");
    openPanel (harness).systemOverlay.onBackUp();
    // This pair of conditions is the state under test: the closing read is stuck on the held
    // question and the engine no longer calls itself busy, yet the operation still counts as in
    // progress.
    ASSERT_TRUE (testwait::pumpUntil ([&] { return harness.amp->held() == 1 && ! sync.busy; }));
    ASSERT_TRUE (sync.operationInProgress());

    // The editor is closed with the progress box up and opened again. Read and reselect start
    // the read that ends the settling; the other commands wait for it.
    panel.reset();
    auto& p = openPanel (harness);
    OnScreen screen (p);
    ASSERT_TRUE (testwait::pumpUntil ([&] { return p.readButton.isEnabled(); }));
    EXPECT_FALSE (p.presetGroup.saveFileButton.isEnabled());
    EXPECT_FALSE (p.presetGroup.saveToAmpButton.isEnabled());
    // Taken while the amp still holds the question, so a higher count later must come from the
    // click on the slot.
    const auto selects = optest::received (*harness.amp, Request::SelectPreset);
    screen.click (centreIn (p, p.readButton));
    EXPECT_TRUE (p.readButton.isTimerRunning()) << "the read icon turns";
    screen.click (p.getLocalPoint (&p.presetGroup.selector, ambyui::PresetSelector::slotBounds (0).getCentre().toInt()));

    // The amp's late answer lets the waiting work go on. The reselection then reaches the amp, and
    // the operation comes to its end.
    harness.amp->releaseHeld();
    EXPECT_TRUE (testwait::pumpUntil ([&] { return optest::received (*harness.amp, Request::SelectPreset) > selects; }));
    EXPECT_TRUE (testwait::pumpUntil ([&] { return ! sync.operationInProgress(); }));
    EXPECT_TRUE (chosen.existsAsFile());
    ASSERT_TRUE (idle());
}

TEST_F (MainPanel, RenamingWidensThePresetGroupAndKeepsThePresetNumbersInPlace)
{
    auto& p = connectedPanel();
    // Measured in the panel's coordinates, because the group around the numbers changes its own
    // bounds: inside the group the numbers may move so that on the panel they do not.
    const auto numbersBefore = p.getLocalArea (&p.presetGroup, p.presetGroup.selector.getBounds());
    const auto widthBefore = p.presetGroup.getWidth();

    // Setting the text without a notification and then calling the commit stands for typing and
    // pressing return. The layout is checked straight after, with no waiting, so it has to follow
    // within the commit.
    p.presetGroup.nameField.setText ("A much longer name for this sound", juce::dontSendNotification);
    p.presetGroup.nameField.onCommit ("A much longer name for this sound");

    EXPECT_GT (p.presetGroup.getWidth(), widthBefore + 100);
    EXPECT_EQ (p.getLocalArea (&p.presetGroup, p.presetGroup.selector.getBounds()), numbersBefore);
    {
        const std::lock_guard<std::mutex> guard (h->sync().lock);
        // The commit must reach the engine as well as the field, since a later store or save takes
        // the name from there.
        EXPECT_EQ (h->sync().currentPresetName, "A much longer name for this sound");
    }
    EXPECT_EQ (h->amp->state().presets[0].name, "Clean") << "a name reaches the amp only with a store";
}

//==============================================================================
TEST_F (MainPanel, Pictures)
{
    auto& harness = connected();
    // A local editor instead of the fixture's panel. It is destroyed with the test body, before
    // TearDown lets go of the harness whose processor it uses.
    AmbyControlEditor editor (*harness.processor);
    OnScreen screen (editor);   // as in a host: the About page takes the keyboard focus, only on screen
    auto& p = editor.panel;
    ASSERT_TRUE (testwait::pumpUntil ([&] { return p.connected; }));
    testwait::pump (200);

    auto shoot = [&] (const juce::String& name)
    {
        for (auto scale : { 1.0f, 1.5f })
        {
            // The width is taken from the panel, which grows with the scopes: 1100 gives 1650 by
            // 1020 at 150 %, and 1510 gives 2265 by 1020.
            editor.setSize (juce::roundToInt ((float) p.getWidth() * scale), juce::roundToInt (680.0f * scale));
            testwait::pump (30);
            saveArtefact (snapshot (editor), "panel-" + name + (scale == 1.0f ? "" : "-150"));
        }
        // Back to 100 %, so the next state is set up at the same size whatever was pictured
        // before.
        editor.setSize (p.getWidth(), 680);
    };

    shoot ("connected");

    // Scopes with a chord going through the processor.
    p.scopeButton.triggerClick();
    testwait::pump (50);
    // The rate must be the one that the chord is generated at, or its notes would land in other
    // bands of the spectrum.
    harness.processor->setRateAndBufferSizeDetails (48000.0, 512);
    testsignal::play (*harness.processor, testsignal::guitarChord (48000.0), 9600);
    testwait::pump (200);
    ASSERT_TRUE (p.scopesShown && p.scopeArea.isVisible());
    // The spectrum takes its levels from the ring on a timer, so the band rises some time after
    // the sound has been played.
    EXPECT_TRUE (testwait::pumpUntil ([&] { return p.scopeArea.spectrum.getLevels()[7] > -40.0f; }))
        << "the chord's low E reaches the spectrum";
    shoot ("scopes");
    p.scopeButton.triggerClick();

    p.systemButton.triggerClick();
    testwait::pump (300);
    EXPECT_TRUE (p.systemOverlay.isVisible());
    shoot ("system");
    p.systemOverlay.close();

    p.infoButton.onClick();
    EXPECT_TRUE (p.about.isVisible());
    shoot ("about");
    p.about.setVisible (false);

    p.askSaveToAmp();
    EXPECT_TRUE (p.dialog.isVisible() && p.dialog.choices.size() == 5);
    shoot ("dialog-choices");
    // Goes on to the question for preset 3. The dialog is closed after the picture without a
    // confirmation, so nothing is stored.
    p.dialog.onChoice (2);
    EXPECT_TRUE (p.dialog.confirmButton.isVisible());
    shoot ("dialog-confirm");
    p.dialog.close();
    // The command reports that it has started and never calls its completion, so the progress box
    // stays up for the picture. The text and the 0.45 are set by hand.
    p.runWithProgress ("BACK UP", [] (AmbyControlPanel::Completion) { return true; });
    p.dialog.setProgress (juce::String (juce::CharPointer_UTF8 ("Reading preset 3 of 5\xe2\x80\xa6")), 0.45f);
    EXPECT_TRUE (p.dialog.isVisible() && p.dialog.progressMode);
    shoot ("dialog-progress");
    // Turns the open progress box straight into a message, as a failing command would.
    p.dialog.showMessage ("RESTORE", "damaged file (size)");
    EXPECT_TRUE (p.dialog.isVisible() && ! p.dialog.progressMode && ! p.dialog.confirmButton.isVisible());
    shoot ("dialog-message");
    p.dialog.close();

    harness.amp->unplug();
    ASSERT_TRUE (testwait::pumpUntil ([&] { return ! p.connected; }));
    testwait::pump (150);
    shoot ("connecting");

    // The first instance keeps its claim even with its amp unplugged, so this second one still
    // finds the amp in use elsewhere.
    SyncHarness second;
    AmbyControlEditor elsewhere (*second.processor);
    ASSERT_TRUE (testwait::pumpUntil ([&] { return elsewhere.panel.usedElsewhere; }));
    saveArtefact (snapshot (elsewhere), "panel-used-elsewhere");
}

namespace
{
/** A port listed but held by another program: it never opens, and says so. */
struct HeldPort : thr::ThrPort
{
    // Being present while open() fails is what sets this port apart from an amp that is not
    // plugged in.
    bool isPresent() override { return true; }
    bool open (MessageHandler) override { return false; }
    void close() override {}
    bool send (std::vector<uint8_t> const&) override { return false; }
    // The text that the status tip has to show word for word.
    std::string openFailure() const override { return "the amp's USB port is in use by another program"; }
};
} // namespace

TEST (MainPanelStatus, APortHeldByAnotherProgramIsNamedInTheStatusTip)
{
    // The port is handed in through the constructor, so neither the fixture nor the simulated amp
    // is needed. The panel is declared after the processor and is therefore destroyed before it.
    testsupport::TestProcessor processor (std::unique_ptr<thr::ThrPort> (std::make_unique<HeldPort>()));
    AmbyControlPanel p (processor);
    // The failure shows after the link has tried to open the port and the panel has looked at the
    // link, hence the wait for any text before the exact comparison.
    ASSERT_TRUE (testwait::pumpUntil ([&] { return p.statusTip.getTooltip().isNotEmpty(); }));
    EXPECT_EQ (p.statusTip.getTooltip(), "the amp's USB port is in use by another program");
    // The tip has to begin where the status line begins, or pointing at the status would not bring
    // it up.
    EXPECT_EQ (p.statusTip.getBounds().getPosition(), statusArea.getPosition());
}
