// The demo's window with its real classes: every amp-side action clicked in the strip, and what the
// plug-in's editor beside it then shows (status, knobs, preset selector, menus, the system page, the
// dialog). The pictures of the README come from these runs.

#include "tests/demo/DemoFixture.h"
#include "thr/Slots.h"
#include "thr/UnitTypes.h"
#include "ui/Quoted.h"

#include <cmath>
#include <functional>

using namespace demotest;
using Request = thr::Thr30State::Request;

namespace
{
constexpr uint32_t ampUnit = 0x10C, gainParam = 0x58;

/** The status line of the editor's preset strip: the text and the USB symbol after it. */
const juce::Rectangle<int> statusArea { 40, 64, 260, 26 };

const juce::String connectedText ("THR30II connected");
// The ellipsis is given as UTF-8 bytes, so the literal has to go through CharPointer_UTF8; a plain
// char literal is taken as ASCII by juce::String.
const juce::String connectingText (juce::CharPointer_UTF8 ("Connecting to THR30II\xe2\x80\xa6"));
const juce::String usedElsewhereText ("Used by another Amby Control");

// Counts over everything the amp has recorded so far, so a caller interested in new requests
// compares with a count taken earlier.
int received (thr::SimulatedThr30 const& amp, Request kind)
{
    int n = 0;
    for (auto const& r : amp.received())
        n += r.request == kind ? 1 : 0;
    return n;
}

struct DemoWindow_ : DemoFixture
{
    /** The status line's pixels in a colour, at 100 %. */
    int statusPixels (juce::Colour colour)
    {
        // Each call renders a new snapshot, which lets a test poll this until a repaint shows the
        // colour. The area is in fixed pixels, so the editor must be at 1100 x 680.
        return pixelsNear (lookprobe::snapshot (window->view), statusArea, colour);
    }

    // The item is an index into the row of the system page; the test that uses it names the
    // indices with an enum in the same order.
    juce::String information (int item) { return panel().systemOverlay.informationRow()[(size_t) item].value; }

    /** Closes the system page with its own button and opens it again: opening reads the amp. */
    void reopenSystemPage()
    {
        mouse.click (panel().systemOverlay.closeButton);
        mouse.click (panel().systemButton);
    }

    /** Waits for the dialog's message box and gives "TITLE: text". */
    juce::String messageBox()
    {
        auto& d = panel().dialog;
        // The dialog serves several stages, and a plain message is told apart by what is missing:
        // no progress, no choices and no confirm button. The choice list and the progress stage of
        // a store therefore do not end the wait early. On a timeout the placeholder text shows up
        // in the caller's failure message.
        if (! pumpUntil ([&] { return d.isVisible() && ! d.progressMode && d.choices.isEmpty() && ! d.confirmButton.isVisible(); }))
            return "(no message box)";
        return d.title + ": " + d.message;
    }

    /** Stores the current sound in a slot through the editor's save-to-amp dialog, by clicks. */
    void storeInSlot (int index, const juce::String& pictureOfChoices = {})
    {
        // The index counts from 0, so 1 is the second preset of the amp. A failed ASSERT in here
        // leaves this helper but not the test that called it.
        auto& d = panel().dialog;
        mouse.click (panel().presetGroup.saveToAmpButton);
        ASSERT_TRUE (pumpUntil ([&] { return d.isVisible() && d.choices.size() == 5; }));
        if (pictureOfChoices.isNotEmpty())
            picture (pictureOfChoices);
        // A row is addressed as a rectangle inside the dialog, not as a component of its own, so
        // the click is given a point in the dialog. The confirm button must be showing before it
        // can be clicked.
        mouse.click (d, d.choiceRow (index).getCentre());
        ASSERT_TRUE (d.confirmButton.isVisible());
        mouse.click (d.confirmButton);
    }
};
} // namespace

//==============================================================================
TEST_F (DemoWindow_, OpensConnectedWithTheStripBesideTheEditor)
{
    EXPECT_EQ (window->getName(), "Amby Control Demo");
    EXPECT_EQ (window->getContentComponent(), &window->view);
    EXPECT_EQ (editor().getBounds(), juce::Rectangle<int> (0, 0, 1100, 680));
    EXPECT_EQ (strip().getBoundsInParent(), juce::Rectangle<int> (1100, 0, AmpStrip::baseWidth, 680));
    EXPECT_EQ (window->view.getBounds().getWidth(), 1100 + AmpStrip::baseWidth);

    EXPECT_EQ (AmbyControlPanel::statusText (linkState()), connectedText);
    EXPECT_GT (statusPixels (AmbyControlPanel::statusColour (2)), 40) << "green status";

    // The strip shows the amp as it stands: preset 1 selected, its gain, its types.
    const auto state = amp().state();
    EXPECT_TRUE (strip().memoryButtons[0]->getToggleState());
    EXPECT_FALSE (strip().memoryButtons[1]->getToggleState());
    EXPECT_NEAR (strip().knobs[0]->knob.getValue(), *state.value (ampUnit, gainParam), 1e-6);
    EXPECT_EQ (strip().effectBox.getText(), "Chorus");
    EXPECT_EQ (strip().battery.level, 4);
    EXPECT_TRUE (strip().usbSwitch.right);
    EXPECT_EQ (sync().getLink().retryIntervalMs, AmpSync::LinkSettings().retryIntervalMs) << "the product's, as the README gives it";
    picture ("connected");
}

TEST_F (DemoWindow_, PictureOfTheConnectedWindowForARunWithoutAScreen)
{
    // What the demo's "--picture" mode waits for and writes: the connected state as the editor
    // shows it, gone with the USB cable, and a PNG of the whole window in a folder it makes.
    EXPECT_TRUE (window->showsAmpConnected());
    // The state has to follow the cable both ways; a flag that stayed true after the first
    // connection would pass the check above but fail here.
    mouse.click (strip().usbSwitch);
    ASSERT_TRUE (pumpUntil ([&] { return ! window->showsAmpConnected(); }));
    mouse.click (strip().usbSwitch);
    ASSERT_TRUE (pumpUntil ([&] { return window->showsAmpConnected(); }));

    juce::TemporaryFile folder;
    // Neither the temporary folder nor "new" inside it is created here, so savePicture has to make
    // the whole path before it can write.
    const auto file = folder.getFile().getChildFile ("new").getChildFile ("demo.png");
    ASSERT_TRUE (window->savePicture (file));
    const auto image = juce::ImageFileFormat::loadFrom (file);
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getBounds(), window->view.getLocalBounds());
    // The size alone would also fit an empty image; pixels in the palette's background colour show
    // that the editor was really drawn into it.
    EXPECT_GT (pixelsNear (image, { 0, 0, 1100, 680 }, corla::Palette::background), 1000);
    // The path has become a folder with contents, which TemporaryFile's own clean-up of a single
    // file would not remove.
    folder.getFile().deleteRecursively();

    // No folder can be made under /proc, so this is the failing path: savePicture has to report
    // false.
    EXPECT_FALSE (window->savePicture (juce::File ("/proc/no-such-folder/demo.png")));
}

// The strip and the editor each keep a tooltip window (a host's window holds the editor's alone);
// in the demo both are in one native window, and a pointer resting on a control shows one tip, in
// the part of the window the control belongs to.
TEST_F (DemoWindow_, APointerRestingOnAControlShowsOneTip)
{
    struct Case { const char* what; juce::Component& control; juce::Component& part; };
    const Case cases[] {
        { "on the strip", strip().otherInstanceCheck, strip() },
        { "in the editor", panel().readButton, panel() },
    };
    for (auto const& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto* client = dynamic_cast<juce::TooltipClient*> (&c.control);
        ASSERT_TRUE (client != nullptr && client->getTooltip().isNotEmpty());

        mouse.rest (c.control);
        auto shownIn = [] (juce::Component& part)
        {
            for (auto* tip : visibleTooltips())
                if (tip->getParentComponent() == &part)
                    return true;
            return false;
        };
        ASSERT_TRUE (pumpUntil ([&] { return shownIn (c.part); }, 5000)) << "no tip";
        lookprobe::pump (600);   // beyond the delay of any other tooltip window that would show it too
        const auto shown = visibleTooltips();
        ASSERT_EQ (shown.size(), 1);
        EXPECT_EQ (shown[0]->getParentComponent(), &c.part);
    }
}

TEST_F (DemoWindow_, PresetsKnobsAndTypesChangedOnTheAmpReachTheEditor)
{
    auto& gainKnob = *dynamic_cast<juce::Slider*> (findById (panel(), "gainKnob"));
    auto& selector = panel().presetGroup.selector;

    // Preset 3 recalled on the amp: the selector, the name and the knobs follow.
    mouse.click (*strip().memoryButtons[2]);
    // The amp and the strip's buttons count presets from 0, the editor's selector from 1: button 2
    // gives selected == 2 in the amp and 3 in the selector. The amp has changed as soon as the
    // click returns, while the editor hears of it over the link and is waited for.
    EXPECT_EQ (amp().state().selected, 2);
    ASSERT_TRUE (pumpUntil ([&] { return selector.getSelected() == 3 && panel().presetGroup.nameField.getText() == "Lead"; }));
    // The knob is waited for separately, since the name and selection showing up does not prove
    // that the gain has arrived too.
    ASSERT_TRUE (pumpUntil ([&] { return std::abs (gainKnob.getValue() - 0.75) < 1e-4; })) << gainKnob.getValue();
    EXPECT_TRUE (pumpUntil ([&] { return strip().memoryButtons[2]->getToggleState(); }));
    EXPECT_FALSE (selector.isMarked());

    // The gain knob turned up on the amp: the editor's knob follows, and the sound counts as edited.
    mouse.drag (strip().knobs[0]->knob, { 0, -50 });
    // Dragging 50 pixels up raises the gain from 0.75 to above 0.8. The exact result is read back
    // from the amp and then expected in the editor, so the test does not depend on the knob's drag
    // sensitivity.
    const auto turned = *amp().state().value (ampUnit, gainParam);
    EXPECT_GT (turned, 0.8);
    ASSERT_TRUE (pumpUntil ([&] { return std::abs (gainKnob.getValue() - turned) < 1e-4; })) << gainKnob.getValue() << " / " << turned;
    EXPECT_TRUE (pumpUntil ([&] { return selector.isMarked(); })) << "an edited preset is marked";

    // Types chosen on the amp, through the strip's menus.
    struct Case
    {
        const char* what;
        // A pointer to member lets the table name a menu without an instance; strip().*(c.menu)
        // below binds it to the strip of this window.
        juce::ComboBox AmpStrip::* menu;
        int item;
        std::function<bool (DemoWindow_&)> editorShows;
    };
    // Item ids start at 1 and model values at 0, so item 11 of the amp menu is expected as
    // parameter value 10. That case comes last, and its choice is checked again in the amp itself
    // after the loop.
    const Case cases[] {
        { "effect", &AmpStrip::effectBox, 2,
          [] (DemoWindow_& t) { return dynamic_cast<juce::ComboBox*> (findById (t.panel(), "fxTypeBox"))->getText() == "Flanger"; } },
        { "echo", &AmpStrip::echoBox, 2,
          [] (DemoWindow_& t) { return dynamic_cast<juce::ComboBox*> (findById (t.panel(), "echoTypeBox"))->getText() == "Digital Delay"; } },
        { "reverb", &AmpStrip::reverbBox, 4,
          [] (DemoWindow_& t) { return dynamic_cast<juce::ComboBox*> (findById (t.panel(), "reverbTypeBox"))->getText() == "Hall"; } },
        { "amp model", &AmpStrip::ampBox, 11,   // Boutique Lead
          [] (DemoWindow_& t) { return t.plain (ambyc::ampModel) == 10.0f; } },
    };
    for (auto const& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto& menu = strip().*(c.menu);
        ASSERT_TRUE (mouse.choose (menu, c.item)) << "the menu's pop-up did not open";
        EXPECT_EQ (menu.getSelectedId(), c.item);
        // The menu changes at once, but the editor learns of the new type over the link, so its
        // side is polled.
        EXPECT_TRUE (pumpUntil ([&] { return c.editorShows (*this); }));
    }
    EXPECT_EQ (*amp().state().unitType (ampUnit), thr::ampModelCode (10));
}

TEST_F (DemoWindow_, UnpluggingAndPluggingTheUsbCable)
{
    mouse.click (strip().usbSwitch);
    // The switch flips within the click, whereas the loss of the connection has to travel through
    // the link and is waited for.
    EXPECT_FALSE (strip().usbSwitch.right);
    ASSERT_TRUE (pumpUntil ([&] { return ! panel().connected; }));
    EXPECT_EQ (AmbyControlPanel::statusText (linkState()), connectingText);
    // The text comes from the link's state and can be right before the window is repainted, so the
    // pixels get a wait of their own.
    EXPECT_TRUE (pumpUntil ([&] { return statusPixels (AmbyControlPanel::statusColour (1)) > 40; })) << "amber status";
    EXPECT_FALSE (panel().readButton.isEnabled());
    picture ("connecting");

    mouse.click (strip().usbSwitch);
    // connected() also waits until the amp has been read again and no read is in flight, not just
    // until the link is up.
    ASSERT_TRUE (connected());
    EXPECT_EQ (AmbyControlPanel::statusText (linkState()), connectedText);
    EXPECT_TRUE (pumpUntil ([&] { return statusPixels (AmbyControlPanel::statusColour (2)) > 40; })) << "green status";
}

TEST_F (DemoWindow_, GuitarTransmitterAndBatteryShowOnTheSystemPage)
{
    // The order must match the order of the information row, because the values are used as
    // indices into it.
    enum Item { firmware, guitarInput, transmitter };
    auto& overlay = panel().systemOverlay;

    mouse.click (panel().systemButton);
    ASSERT_TRUE (overlay.isVisible());
    // Opening the page starts a read of the amp, so the values come in later; all three are
    // awaited together.
    ASSERT_TRUE (pumpUntil ([&] { return information (transmitter) == "1.05" && information (guitarInput) == "plugged"
                                         && overlay.battery.level == 4; }))
        << information (guitarInput) << ", " << information (transmitter) << ", " << overlay.battery.level;
    EXPECT_EQ (information (firmware), "1.31.0a");
    picture ("system");

    struct Case
    {
        const char* what;
        // Switches and buttons are different types, so a function hands each one out as a plain
        // Component, which is what the mouse needs.
        juce::Component& (*control) (AmpStrip&);
        std::function<bool (DemoWindow_&)> pageShows;
    };
    auto guitar = [] (AmpStrip& s) -> juce::Component& { return s.guitarSwitch; };
    auto dock = [] (AmpStrip& s) -> juce::Component& { return s.transmitterSwitch; };
    auto drain = [] (AmpStrip& s) -> juce::Component& { return s.drainButton; };
    auto charge = [] (AmpStrip& s) -> juce::Component& { return s.chargeButton; };
    // Builds a check for one battery level; lit is captured by value because the check runs after
    // this call has returned.
    auto level = [] (int lit) { return [lit] (DemoWindow_& t) { return t.panel().systemOverlay.battery.level == lit; }; };

    // The cases build on each other and their order matters. A guitar or dock click toggles, so
    // each pair ends where it began. The battery starts at 4 and goes 3, 2, 1, stays at 1 on the
    // fourth drain, then rises to 2. The guitar cases also check the rig's audio, which must
    // follow the same switch.
    const Case cases[] {
        { "guitar pulled out", guitar,
          [] (DemoWindow_& t) { return t.information (guitarInput) == "unplugged" && ! t.window->rig.audio.isGuitarPlugged(); } },
        { "guitar plugged in", guitar,
          [] (DemoWindow_& t) { return t.information (guitarInput) == "plugged" && t.window->rig.audio.isGuitarPlugged(); } },
        { "transmitter out of its dock", dock, [] (DemoWindow_& t) { return t.information (transmitter) == "not docked to amp"; } },
        { "transmitter back in its dock", dock, [] (DemoWindow_& t) { return t.information (transmitter) == "1.05"; } },
        { "battery drained to three quarters", drain, level (3) },
        { "battery drained to half", drain, level (2) },
        { "battery drained to the last quarter", drain, level (1) },
        { "nothing left to drain", drain, level (1) },
        { "battery charged by a quarter", charge, level (2) },
    };
    for (auto const& c : cases)
    {
        SCOPED_TRACE (c.what);
        mouse.click (c.control (strip()));
        // The page reads the amp when it opens, so it is reopened after each click to fetch the
        // new values.
        reopenSystemPage();
        ASSERT_TRUE (overlay.isVisible());
        EXPECT_TRUE (pumpUntil ([&] { return c.pageShows (*this); }))
            << information (guitarInput) << ", " << information (transmitter) << ", battery " << overlay.battery.level;
    }
}

TEST_F (DemoWindow_, AStoreTheAmpRefusesEndsInTheMessageBox)
{
    // The strip's reply modes double as the item ids of its menu, so the enumerator can be passed
    // to choose directly.
    ASSERT_TRUE (mouse.choose (strip().repliesBox, AmpStrip::refused));
    // A copy taken before the attempt; the whole set of presets is compared with it afterwards, so
    // a store that landed in a wrong slot would be noticed as well.
    const auto before = amp().state();

    storeInSlot (1, "save-to-amp");
    const auto shown = messageBox();
    EXPECT_TRUE (shown.startsWith ("SAVE TO AMP: ")) << shown;
    EXPECT_TRUE (shown.endsWith ("refused by the THR30II")) << shown;
    picture ("refused");

    auto& d = panel().dialog;
    // The message box reuses the dialog's cancel button, relabelled, as its way out.
    EXPECT_EQ (d.cancelButton.getButtonText(), "OK");
    mouse.click (d.cancelButton);
    EXPECT_FALSE (d.isVisible());
    EXPECT_TRUE (panel().connected) << "a refusal keeps the connection";

    const auto after = amp().state();
    for (size_t i = 0; i < after.presets.size(); ++i)
    {
        EXPECT_EQ (after.presets[i].name, before.presets[i].name) << "preset " << i + 1;
        EXPECT_EQ (after.presets[i].sound.values, before.presets[i].sound.values) << "preset " << i + 1;
    }

    // Answering again, the amp takes the same store.
    ASSERT_TRUE (mouse.choose (strip().repliesBox, AmpStrip::answered));
    // Index 1 is the second preset, presets[1] in the amp. This time the dialog has to close
    // without a click; if a message box stays up instead, its title and text are printed.
    storeInSlot (1);
    ASSERT_TRUE (pumpUntil ([&] { return amp().state().presets[1].name == "Clean"; }));
    ASSERT_TRUE (pumpUntil ([&] { return ! d.isVisible(); })) << d.title << ": " << d.message;
}

TEST_F (DemoWindow_, AnAmpThatStopsAnsweringIsLostUntilItAnswersAgain)
{
    // The cable stays plugged in and just the replies stop, so the loss shows through an
    // unanswered request and not through a missing port.
    ASSERT_TRUE (mouse.choose (strip().repliesBox, AmpStrip::notAnswered));

    // The editor finds out at its next request.
    mouse.click (panel().readButton);
    ASSERT_TRUE (pumpUntil ([&] { return ! panel().connected; }));
    EXPECT_EQ (AmbyControlPanel::statusText (linkState()), connectingText);

    // It keeps trying, and the amp keeps quiet.
    const auto tries = received (amp(), Request::Activate);
    ASSERT_TRUE (pumpUntil ([&] { return received (amp(), Request::Activate) >= tries + 2; }));
    EXPECT_FALSE (panel().connected);

    ASSERT_TRUE (mouse.choose (strip().repliesBox, AmpStrip::answered));
    // Nothing is clicked in the editor here; the link's own retries have to bring the connection
    // back once the amp replies.
    ASSERT_TRUE (connected());
    EXPECT_EQ (AmbyControlPanel::statusText (linkState()), connectedText);
}

TEST_F (DemoWindow_, AnotherAmbyControlHoldsTheAmpUntilItCloses)
{
    // The editor shows preset 3, recalled on the amp, with the scopes open, at 150 %.
    mouse.click (*strip().memoryButtons[2]);
    // The preset's name is read after its values: the state handed over holds what is shown then.
    ASSERT_TRUE (pumpUntil ([&] { return panel().presetGroup.selector.getSelected() == 3 && std::abs (plain (ambyc::gain) - 0.75f) < 1e-4f
                                         && panel().presetGroup.nameField.getText() == "Lead"; }));
    ASSERT_TRUE (connected());
    mouse.click (panel().scopeButton);
    ASSERT_TRUE (panel().scopesShown);
    editor().setSize (2265, 1020);
    std::vector<float> shown;
    for (int s = 0; s < ambyc::numSlots; ++s)
        shown.push_back (plain (s));

    mouse.click (strip().otherInstanceCheck);
    ASSERT_TRUE (window->rig.hasOtherInstance());
    EXPECT_TRUE (strip().otherInstanceCheck.ticked);
    ASSERT_TRUE (pumpUntil ([&] { return panel().usedElsewhere; }));
    EXPECT_EQ (AmbyControlPanel::statusText (linkState()), usedElsewhereText);
    EXPECT_FALSE (panel().sections.isEnabled());
    EXPECT_FALSE (panel().presetGroup.isEnabled());

    // The demo's instance, made anew after the other one, shows what it showed: the same values and
    // sound name (its saved state), the scopes, the zoom.
    for (int s = 0; s < ambyc::numSlots; ++s)
        EXPECT_EQ (plain (s), shown[(size_t) s]) << "slot " << s;
    EXPECT_EQ (panel().presetGroup.selector.getSelected(), 3);
    EXPECT_EQ (panel().presetGroup.nameField.getText(), "Lead");
    EXPECT_TRUE (panel().scopesShown);
    EXPECT_EQ (editor().getBounds(), juce::Rectangle<int> (0, 0, 2265, 1020));
    EXPECT_EQ (window->view.getWidth(), 2265 + juce::roundToInt (AmpStrip::baseWidth * 1.5f));

    panel().setScopesShown (false);
    editor().setSize (1100, 680);
    EXPECT_TRUE (pumpUntil ([&] { return statusPixels (AmbyControlPanel::statusColour (3)) > 40; })) << "grey status";
    picture ("used-elsewhere");

    mouse.click (strip().otherInstanceCheck);
    EXPECT_FALSE (window->rig.hasOtherInstance());
    ASSERT_TRUE (connected());
    EXPECT_FALSE (panel().usedElsewhere);
    EXPECT_TRUE (panel().sections.isEnabled());
    EXPECT_NEAR (plain (ambyc::gain), 0.75f, 1e-4f);
}

TEST_F (DemoWindow_, TheWindowFollowsTheEditorAndTheLoopReachesTheScopes)
{
    auto& processor = window->rig.getProcessor();
    // The frame's thickness is asked for on each use and not assumed, as it depends on how the
    // window is decorated; the outer size must be the content plus this border.
    auto border = [this]
    {
        const auto b = window->getContentComponentBorder();
        return juce::Point<int> (b.getLeftAndRight(), b.getTopAndBottom());
    };

    mouse.click (panel().scopeButton);
    ASSERT_TRUE (panel().scopesShown);
    // The scopes add 410 pixels to the editor's 1100 at this zoom, and the strip moves along by
    // the same amount.
    EXPECT_EQ (editor().getWidth(), 1510);
    EXPECT_EQ (window->view.getWidth(), 1510 + AmpStrip::baseWidth);
    EXPECT_EQ (window->getWidth(), window->view.getWidth() + border().x);
    EXPECT_EQ (window->getHeight(), 680 + border().y);

    const auto start = processor.scopeWritten.load();
    // Three ring lengths written after the start mean that every sample in the ring is newer than
    // this point, so the peak found below is current audio.
    ASSERT_TRUE (pumpUntil ([&] { return processor.scopeWritten.load() > start + 3 * AmbyControlProcessor::scopeRingSize; }));
    float loudest = 0.0f;
    for (auto v : processor.scopeRing)
        loudest = std::max (loudest, std::abs (v));
    EXPECT_GT (loudest, 0.05f) << "the guitar loop is in the scope ring";
    picture ("scopes");

    // The editor's own corner resizer: the strip scales with it and the window grows with both.
    juce::Component* corner = nullptr;
    // The resizer is looked up by its type among the editor's direct children.
    for (auto* c : editor().getChildren())
        if (dynamic_cast<juce::ResizableCornerComponent*> (c) != nullptr)
            corner = c;
    ASSERT_NE (corner, nullptr);
    mouse.drag (*corner, { 300, 300 });
    ASSERT_GT (editor().getHeight(), 680);
    // The drag's outcome is not predicted: the editor keeps its proportions, so the zoom is taken
    // from the height it ended up with and the other sizes are derived from that. At a height of
    // 1020, for example, the scale would be 1.5.
    const auto scale = (float) editor().getHeight() / 680.0f;
    EXPECT_NEAR ((double) editor().getWidth() / editor().getHeight(), 1510.0 / 680.0, 0.01) << "the editor keeps its shape";
    EXPECT_EQ (strip().getBoundsInParent().getX(), editor().getWidth());
    // One pixel of tolerance covers rounding of the scaled width.
    EXPECT_NEAR (strip().getBoundsInParent().getWidth(), AmpStrip::baseWidth * scale, 1.0);
    EXPECT_EQ (window->view.getWidth(), editor().getWidth() + juce::roundToInt (AmpStrip::baseWidth * scale));
    EXPECT_EQ (window->view.getHeight(), editor().getHeight());
    EXPECT_EQ (window->getWidth(), window->view.getWidth() + border().x);

    // Hiding the scopes narrows everything again at the same zoom.
    mouse.click (panel().scopeButton);
    // The base width without scopes is 1100 again, but times the zoom the drag produced, so hiding
    // the scopes must not reset the size.
    EXPECT_EQ (editor().getWidth(), juce::roundToInt (1100.0f * scale));
    EXPECT_EQ (window->view.getWidth(), editor().getWidth() + juce::roundToInt (AmpStrip::baseWidth * scale));
}

TEST_F (DemoWindow_, AKnobTurnedShowsTheEditedMarkAndUndoTakesItBack)
{
    auto& group = panel().presetGroup;
    juce::Component* knob = nullptr;
    std::function<void (juce::Component&)> find = [&] (juce::Component& c)
    {
        if (c.getComponentID() == "gainKnob")
            knob = &c;
        for (auto* child : c.getChildren())
            find (*child);
    };
    find (panel().ampZone);
    ASSERT_NE (knob, nullptr);
    const auto before = plain (ambyc::gain);

    mouse.drag (*knob, { 0, -50 });
    ASSERT_TRUE (pumpUntil ([&] { return group.editedMark.isShowing() && panel().undoButton.isEnabled(); }));
    EXPECT_EQ (panel().undoButton.getTooltip(), "Undo Gain");
    EXPECT_GT (plain (ambyc::gain), before);
    picture ("edited");

    mouse.click (panel().undoButton);
    EXPECT_TRUE (pumpUntil ([&] { return std::abs (plain (ambyc::gain) - before) < 1e-4f && ! group.editedMark.isVisible(); }));
}

TEST_F (DemoWindow_, TheDemoHasALibraryOfItsOwnThatPlaysWhatIsChosen)
{
    auto& drawer = panel().libraryDrawer;
    const auto folder = drawer.soundLibrary.getFolder();
    EXPECT_NE (folder, library::SoundLibrary::userFolder());
    EXPECT_TRUE (folder.isAChildOf (juce::File::getSpecialLocation (juce::File::tempDirectory))) << folder.getFullPathName();

    mouse.click (panel().libraryButton);
    ASSERT_TRUE (panel().libraryShown);
    EXPECT_EQ (editor().getWidth(), 1510);
    ASSERT_TRUE (pumpUntil ([&] { return drawer.list.getRowCount() >= 30; }));

    // A click on a sound: the amp plays it, and the strip on the amp's side shows it.
    const auto shown = drawer.shownEntries();
    int row = -1;
    for (size_t i = 0; i < shown.size(); ++i)
        if (shown[i]->name == "Texas Crunch")
            row = (int) i;
    ASSERT_GE (row, 0);
    drawer.list.scrollToEnsureRowIsOnscreen (row);
    mouse.click (drawer.list, drawer.list.getRowPosition (row, true).getCentre());
    EXPECT_TRUE (pumpUntil ([&] { return strip().ampBox.getText() == "Boutique Crunch"; }));
    EXPECT_TRUE (pumpUntil ([&] { return ! sync().hasWork(); }));
    picture ("library");

    // The damaged file of the demo's library is listed, with its reason.
    bool damagedListed = false;
    for (auto const* e : drawer.shownEntries())
        damagedListed = damagedListed || (e->damaged() && e->failure.startsWith ("not a JSON file"));
    EXPECT_TRUE (damagedListed);

    window.reset();
    EXPECT_FALSE (folder.exists()) << "the demo's library goes with the demo";
}
