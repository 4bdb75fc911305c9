// The dialog: box and button geometry, choice rows and their hit-testing, closing rules (confirm
// before its callback, Escape), progress clamping and drawing, quoted-name colouring.
#include "corla/Palette.h"
#include "corla/LookAndFeel.h"
#include "ui/Colours.h"
#include "ui/Dialog.h"
#include "ui/LookAndFeel.h"
#include "tests/gui/WidgetHarness.h"

#include <gmock/gmock.h>

using namespace lookprobe;
using corla::Palette;

namespace
{
// The curly marks U+201C and U+201D, built from their code points so the source file's encoding
// has no say. The quoting tests build their messages from them, and the run check looks for the
// same two code points.
const juce::String lq = juce::String::charToString (0x201c);
const juce::String rq = juce::String::charToString (0x201d);

// Each test starts with a hidden dialog that fills a 1100 x 680 parent, so its coordinates equal
// the parent's and the expected boxes can be written as plain numbers.
struct DialogFixture : ::testing::Test
{
    // The parent gets its size first, because the dialog copies its bounds. addChildComponent,
    // unlike addAndMakeVisible, leaves the dialog hidden until a test opens it.
    DialogFixture()
    {
        parent.setLookAndFeel (&lookAndFeel);
        parent.setSize (1100, 680);
        parent.addChildComponent (dialog);
        dialog.setBounds (parent.getLocalBounds());
    }

    ~DialogFixture() override { parent.setLookAndFeel (nullptr); }

    // triggerClick only posts the click to the message queue, so the button's handler has not run
    // when it returns. Pumping delivers it before the caller checks anything.
    void click (juce::Button& b)
    {
        b.triggerClick();
        pump (20);
    }

    // The first n of five fixed names, with n from 0 to 5; the array has no more than that, and 0
    // gives the empty list of a box without choices.
    static juce::StringArray slots (int n)
    {
        const char* names[] = { "Clean Twin", "Crunch", "Lead Boost", "Ambient Wash", "Bass Night" };
        juce::StringArray a;
        for (int i = 0; i < n; ++i)
            a.add (names[i]);
        return a;
    }

    // Declared first so that it is destroyed last, after the parent and dialog that draw with it.
    ambyui::LookAndFeel lookAndFeel;
    juce::Component parent;
    ambyui::Dialog dialog;
};
} // namespace

TEST_F (DialogFixture, BoxAndButtonGeometry)
{
    // Expected bounds for a dialog 680 high. The box is 340 wide and centred: (1100 - 340) / 2 =
    // 380 and (680 - 170) / 2 = 255. With choices it is 290 high, for three rows as for five, so y
    // is (680 - 290) / 2 = 195. Buttons end 20 above the box's bottom. A lone one is centred at
    // 380 + (340 - 80) / 2 = 510; a pair has a gap of 8 around the same centre.
    struct Case { const char* what; int width; int choices; bool confirm;
                  juce::Rectangle<int> box, cancel, confirmButton; };
    const Case cases[] = {
        { "message", 1100, 0, false, { 380, 255, 340, 170 }, { 510, 379, 80, 26 }, {} },
        { "confirmation", 1100, 0, true, { 380, 255, 340, 170 }, { 466, 379, 80, 26 }, { 554, 379, 80, 26 } },
        { "choices", 1100, 5, false, { 380, 195, 340, 290 }, { 510, 439, 80, 26 }, {} },
        { "wide panel", 1510, 0, false, { 585, 255, 340, 170 }, { 715, 379, 80, 26 }, {} },
        { "odd size: integer division", 1101, 3, false, { 380, 195, 340, 290 }, { 510, 439, 80, 26 }, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Several cases keep the size of the one before, and JUCE does not call resized for an
        // unchanged size. Opening the box must therefore place the buttons itself: cancel moves
        // from 510 to 466 between the first two cases.
        dialog.setSize (c.width, 680);

        if (c.confirm)
            dialog.showConfirm ("DELETE", "Sure?", "DELETE", [] {});
        else
            dialog.open ("TITLE", "Text", slots (c.choices), nullptr, c.choices > 0 ? [] (int) {} : std::function<void (int)>(), "CANCEL");

        EXPECT_EQ (dialog.boxBounds(), c.box);
        EXPECT_EQ (dialog.cancelButton.getBounds(), c.cancel);
        EXPECT_TRUE (dialog.cancelButton.isVisible());
        EXPECT_EQ (dialog.confirmButton.isVisible(), c.confirm);
        if (c.confirm)
        {
            EXPECT_EQ (dialog.confirmButton.getBounds(), c.confirmButton);
        }
    }
}

TEST_F (DialogFixture, ChoiceRowsAndHitTesting)
{
    dialog.open ("SAVE TO AMP", "Choose a slot", slots (3), nullptr, [] (int) {}, "CANCEL");
    // Box (380, 195); rows x 440..659, y 271 + 30 i .. 296 + 30 i.
    EXPECT_EQ (dialog.choiceRow (0), juce::Rectangle<int> (440, 271, 220, 26));
    // A row's rectangle depends on its index alone: row 4 has one, 271 + 4 * 30 = 391, though the
    // list holds three. Checking the index against the list is left to choiceAt.
    EXPECT_EQ (dialog.choiceRow (4), juce::Rectangle<int> (440, 391, 220, 26));

    struct Case { int x, y, row; };
    // Points on both sides of each edge. Rows are 26 high at a pitch of 30, so row 0 ends at y
    // 296, 297 to 300 is a gap that belongs to no row, and row 1 starts at 301.
    const Case cases[] = {
        { 440, 271, 0 }, { 439, 271, -1 }, { 659, 271, 0 }, { 660, 271, -1 },
        { 500, 296, 0 }, { 500, 297, -1 }, { 500, 300, -1 }, { 500, 301, 1 },
        { 500, 331, 2 }, { 500, 356, 2 },
        { 500, 361, -1 },   // where a fourth row would be: only three choices
        { 400, 200, -1 },
    };

    for (auto c : cases)
        EXPECT_EQ (dialog.choiceAt ({ c.x, c.y }), c.row) << c.x << ", " << c.y;
}

TEST_F (DialogFixture, HoverAndClickOnChoices)
{
    std::vector<int> picked;
    dialog.open ("SAVE TO AMP", "Choose a slot", slots (5), nullptr, [&picked] (int i) { picked.push_back (i); }, "CANCEL");
    const juce::MouseCursor hand (juce::MouseCursor::PointingHandCursor);
    const juce::MouseCursor normal (juce::MouseCursor::NormalCursor);

    // y 340 lies in row 2, which covers 331 to 356.
    dialog.mouseMove (mouseAt (dialog, { 500.0f, 340.0f }));
    EXPECT_EQ (dialog.hovered, 2);
    EXPECT_TRUE (dialog.getMouseCursor() == hand);

    const auto lit = snapshot (dialog);
    saveArtefact (lit, "dialog-choices");
    // Without a corla default look and feel the accent is iconHover; the hovered number and name
    // use it, the other names are strong and the other numbers muted. (The brightest pixel of a
    // row is its text colour: anti-aliased edges only blend towards the box.)
    EXPECT_TRUE (near (brightest (lit, { 440, 331, 12, 26 }), Palette::iconHover, 1));
    // The number and the name are sampled apart, x 440 to 451 and 466 to 659, so a row that lights
    // only one of them fails. Row 1, at y 301, is the unlit one to compare with.
    EXPECT_TRUE (near (brightest (lit, { 466, 331, 194, 26 }), Palette::iconHover, 1));
    EXPECT_TRUE (near (brightest (lit, { 440, 301, 12, 26 }), Palette::muted, 1));
    EXPECT_TRUE (near (brightest (lit, { 466, 301, 194, 26 }), Palette::strong, 1));

    dialog.mouseMove (mouseAt (dialog, { 500.0f, 500.0f }));
    EXPECT_EQ (dialog.hovered, -1);
    EXPECT_TRUE (dialog.getMouseCursor() == normal);

    // Leaving a lit row for a button or the window, or the list closing under the pointer, gives
    // the normal cursor back: no later move would.
    dialog.mouseMove (mouseAt (dialog, { 500.0f, 400.0f }));
    EXPECT_EQ (dialog.hovered, 4);
    dialog.mouseExit (mouseAt (dialog, { 0.0f, 0.0f }));
    EXPECT_EQ (dialog.hovered, -1);
    EXPECT_TRUE (dialog.getMouseCursor() == normal);
    dialog.mouseMove (mouseAt (dialog, { 500.0f, 400.0f }));
    // Asserted rather than expected: unless the hand is showing here, the check after close would
    // prove nothing.
    ASSERT_TRUE (dialog.getMouseCursor() == hand);
    dialog.close();
    EXPECT_TRUE (dialog.getMouseCursor() == normal);
    dialog.open ("SAVE TO AMP", "Choose a slot", slots (5), nullptr, [&picked] (int i) { picked.push_back (i); }, "CANCEL");

    // y 305 is in row 1 (301 to 326), the only one of the three presses that hits a row, so the
    // callback must run once, with index 1.
    dialog.mouseDown (mouseAt (dialog, { 450.0f, 305.0f }));
    dialog.mouseDown (mouseAt (dialog, { 450.0f, 298.0f }));   // in the gap between rows
    dialog.mouseDown (mouseAt (dialog, { 100.0f, 100.0f }));
    EXPECT_THAT (picked, ::testing::ElementsAre (1));
    EXPECT_TRUE (dialog.isVisible()) << "a choice does not close the list by itself";
}

TEST_F (DialogFixture, ConfirmClosesBeforeItsCallback)
{
    // Both flags start at the failing value, so a callback that never runs fails the test too.
    bool visibleInCallback = true;
    bool callbackStillSet = true;
    // The callback opens a second box on the same dialog. If closing or clearing came after the
    // call, it would hide that new box or wipe its state, so the dialog has to let go of the
    // function before running it.
    dialog.showConfirm ("OVERWRITE", "Replace it?", "REPLACE", [&]
    {
        visibleInCallback = dialog.isVisible();
        callbackStillSet = dialog.onConfirm != nullptr;
        dialog.showMessage ("DONE", "Replaced.");
    });
    EXPECT_EQ (dialog.cancelButton.getButtonText(), "CANCEL");
    EXPECT_EQ (dialog.confirmButton.getButtonText(), "REPLACE");

    click (dialog.confirmButton);
    EXPECT_FALSE (visibleInCallback);
    EXPECT_FALSE (callbackStillSet);
    EXPECT_TRUE (dialog.isVisible()) << "the callback reopened it";
    EXPECT_EQ (dialog.title, "DONE");
    EXPECT_EQ (dialog.cancelButton.getButtonText(), "OK");
    EXPECT_FALSE (dialog.confirmButton.isVisible());

    // Cancel closes without calling anything.
    bool called = false;
    dialog.showConfirm ("OVERWRITE", "Replace it?", "REPLACE", [&called] { called = true; });
    click (dialog.cancelButton);
    EXPECT_FALSE (called);
    EXPECT_FALSE (dialog.isVisible());
    // Closing also drops the stored callbacks, so nothing from this question can be run by a later
    // box.
    EXPECT_EQ (dialog.onConfirm, nullptr);
    EXPECT_EQ (dialog.onChoice, nullptr);
    EXPECT_EQ (dialog.hovered, -1);
}

TEST_F (DialogFixture, EscapeRules)
{
    using juce::KeyPress;
    using juce::ModifierKeys;
    struct Case { const char* what; KeyPress key; bool progress; bool closes; };
    // Only a bare Escape closes. On Windows and Linux JUCE's command modifier is the ctrl one, so
    // those two rows differ only on a Mac.
    const Case cases[] = {
        { "escape", KeyPress (KeyPress::escapeKey), false, true },
        { "shift escape", KeyPress (KeyPress::escapeKey, ModifierKeys::shiftModifier, 0), false, false },
        { "ctrl escape", KeyPress (KeyPress::escapeKey, ModifierKeys::ctrlModifier, 0), false, false },
        { "alt escape", KeyPress (KeyPress::escapeKey, ModifierKeys::altModifier, 0), false, false },
        { "command escape", KeyPress (KeyPress::escapeKey, ModifierKeys::commandModifier, 0), false, false },
        { "escape in progress", KeyPress (KeyPress::escapeKey), true, false },
        { "another key", KeyPress ('a'), false, false },
        { "return", KeyPress (KeyPress::returnKey), false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Reopened for each case, since the first one closes it; this also ends the progress mode
        // a previous case left on.
        dialog.showMessage ("NOTE", "Something happened.");
        if (c.progress)
        {
            // Set after opening, because opening resets the mode.
            dialog.progressMode = true;
            dialog.cancelButton.setVisible (false);
        }

        // True even for keys it ignores: JUCE offers an unconsumed key to the parent, so the panel
        // behind would react to it while the dialog is open.
        EXPECT_TRUE (dialog.keyPressed (c.key)) << "every key is consumed";
        EXPECT_EQ (dialog.isVisible(), ! c.closes);
    }
}

TEST_F (DialogFixture, ProgressClampsAndDraws)
{
    // Outside progress mode the call changes nothing: the text stays empty and the dialog hidden.
    dialog.setProgress ("ignored", 0.5f);
    EXPECT_EQ (dialog.message, "");
    EXPECT_FALSE (dialog.isVisible());

    dialog.open ("BACKING UP", "Starting", {}, nullptr, nullptr, "CANCEL");
    dialog.progressMode = true;
    dialog.cancelButton.setVisible (false);

    // Values beyond 0 to 1 are clamped, here to 0 and below to 1, while the text is taken as
    // given.
    dialog.setProgress ("Reading preset 1", -0.5f);
    EXPECT_EQ (dialog.progress, 0.0f);
    EXPECT_EQ (dialog.message, "Reading preset 1");
    dialog.setProgress ("Reading preset 5", 1.7f);
    EXPECT_EQ (dialog.progress, 1.0f);

    // Box (380, 255): track (420, 359, 260, 6); bar in the accent (iconHover without a corla default).
    const auto full = snapshot (dialog);
    saveArtefact (full, "dialog-progress-full");
    EXPECT_TRUE (pixelIs (full, 425, 361, Palette::iconHover));
    EXPECT_TRUE (pixelIs (full, 675, 361, Palette::iconHover));
    // The track spans x 420 to 679 and y 359 to 364, so x 682 is just past its end and y 368 just
    // below it.
    EXPECT_TRUE (pixelIs (full, 682, 361, ambyui::Colours::zone)) << "the bar never passes 260 pixels";
    EXPECT_TRUE (pixelIs (full, 425, 368, ambyui::Colours::zone));

    dialog.setProgress ("Reading preset 3", 0.5f);
    const auto half = snapshot (dialog);
    saveArtefact (half, "dialog-progress-half");
    // Half of 260 is 130, so the bar ends at 420 + 130 = 550: x 545 is filled and 555 shows the
    // empty track.
    EXPECT_TRUE (pixelIs (half, 545, 361, Palette::iconHover));
    EXPECT_TRUE (pixelIs (half, 555, 361, Palette::background));
    EXPECT_FALSE (dialog.cancelButton.isVisible());
    EXPECT_FALSE (dialog.confirmButton.isVisible());

    // Darkened panel behind the box: background at alpha 0xB8 over what is there.
    const auto dim = juce::Colours::black.overlaidWith (Palette::background.withAlpha ((juce::uint8) 0xb8));
    EXPECT_TRUE (pixelIs (half, 50, 50, dim));
    EXPECT_TRUE (pixelIs (half, 390, 300, ambyui::Colours::zone));

    // With a corla look and feel as the desktop default, the bar takes its accent.
    corla::LookAndFeel defaultLook;
    // A constant hue makes the accent predictable, so the pixel can be compared with accent
    // (0.85f).
    defaultLook.hueSource = [] { return 0.3f; };
    juce::Desktop::getInstance().setDefaultLookAndFeel (&defaultLook);
    const auto accented = snapshot (dialog);
    // Reset before any check and before defaultLook goes out of scope; the desktop default is
    // shared by the whole process, and the other tests here expect the iconHover fallback.
    juce::Desktop::getInstance().setDefaultLookAndFeel (nullptr);
    EXPECT_TRUE (pixelIs (accented, 545, 361, defaultLook.accent (0.85f)));

    // Opening again leaves progress mode.
    dialog.showMessage ("FAILED", "The amplifier did not answer.");
    EXPECT_FALSE (dialog.progressMode);
    EXPECT_TRUE (dialog.cancelButton.isVisible());
}

TEST_F (DialogFixture, QuotedNamesStandOut)
{
    // strongRuns counts the stretches in the strong colour, one for each quoted name. A left mark
    // without its partner still starts one.
    struct Case { const char* what; juce::String message; int strongRuns; };
    const Case cases[] = {
        { "no quotes", "Nothing to see.", 0 },
        { "one name", "Store " + lq + "Clean Twin" + rq + " in slot 2?", 1 },
        { "two names", lq + "A" + rq + " replaces " + lq + "B" + rq + ".", 2 },
        { "unmatched left mark", "Open " + lq + "half quoted", 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto text = ambyui::Dialog::quotedMessage (c.message);

        juce::String joined;
        int strongRuns = 0;
        for (int i = 0; i < text.getNumAttributes(); ++i)
        {
            const auto& a = text.getAttribute (i);
            // Range ends are exclusive, as in substring, so pieces of adjoining runs meet without
            // overlap.
            const auto piece = c.message.substring (a.range.getStart(), a.range.getEnd());
            joined += piece;

            if (a.colour == Palette::strong)
            {
                ++strongRuns;
                EXPECT_FALSE (piece.containsChar (0x201c) || piece.containsChar (0x201d)) << "the marks stay plain";
            }
            else
            {
                EXPECT_EQ (a.colour, Palette::text);
            }
        }
        // Joining the pieces in order must give the message back, which shows that the runs leave
        // no gap, overlap or stray order.
        EXPECT_EQ (joined, c.message);
        EXPECT_EQ (strongRuns, c.strongRuns);
    }

    // Drawn: the name is brighter than the sentence around it.
    dialog.showConfirm ("STORE", "Store " + lq + "Clean Twin" + rq + " in slot 2?", "STORE", [] {});
    const auto image = snapshot (dialog);
    saveArtefact (image, "dialog-confirm");
    // Inside the box and ending at y 358, above the buttons that start at 379, so their labels add
    // nothing to the counts.
    const juce::Rectangle<int> textArea (400, 311, 300, 48);
    EXPECT_GT (pixelsNear (image, textArea, Palette::strong, 3), 10);
    EXPECT_GT (pixelsNear (image, textArea, Palette::text, 3), 10);

    dialog.showMessage ("NOTE", "Nothing to see.");
    const auto plain = snapshot (dialog);
    saveArtefact (plain, "dialog-message");
    // The counterpart without quotes: zero strong pixels shows that the count above came from the
    // name.
    EXPECT_EQ (pixelsNear (plain, textArea, Palette::strong, 3), 0);
}

TEST_F (DialogFixture, TakesEveryClickOverThePanel)
{
    juce::TextButton behind ("BEHIND");
    parent.addAndMakeVisible (behind);
    behind.setBounds (10, 10, 100, 30);
    // The button was added after the dialog and so lies over it; without this the lookup would
    // find the button even with the dialog open. False leaves keyboard focus alone.
    dialog.toFront (false);
    // A JUCE component starts invisible, and getComponentAt finds nothing inside an invisible one.
    parent.setVisible (true);

    dialog.showMessage ("NOTE", "Busy.");
    // (50, 25) is over the button but far outside the box at (380, 255), so the darkened surround
    // must take clicks as well.
    EXPECT_EQ (parent.getComponentAt (juce::Point<int> (50, 25)), &dialog);
    EXPECT_TRUE (dialog.getWantsKeyboardFocus());

    dialog.close();
    EXPECT_EQ (parent.getComponentAt (juce::Point<int> (50, 25)), &behind);
    parent.removeChildComponent (&behind);
}

// Built without the fixture, to see a dialog exactly as its constructor leaves it and to send
// clicks through a panel on screen.
TEST (DialogStart, CreatedHiddenSoThePanelBehindTakesClicks)
{
    ambyui::LookAndFeel lookAndFeel;
    juce::Component panel;
    panel.setLookAndFeel (&lookAndFeel);
    panel.setSize (400, 300);
    int clicks = 0;
    juce::TextButton behind ("BEHIND");
    behind.onClick = [&clicks] { ++clicks; };
    panel.addAndMakeVisible (behind);
    behind.setBounds (10, 10, 100, 30);

    ambyui::Dialog dialog;
    EXPECT_FALSE (dialog.isVisible()) << "the owner adds it as a hidden child and opens it when needed";
    EXPECT_FALSE (dialog.progressMode);
    EXPECT_EQ (dialog.hovered, -1);
    EXPECT_EQ (dialog.cancelButton.getButtonText(), "CANCEL");
    EXPECT_FALSE (dialog.confirmButton.isVisible());

    panel.addChildComponent (dialog);
    dialog.setBounds (panel.getLocalBounds());

    {
        // The block ends the panel's time on screen before its look and feel is cleared below.
        widgettest::OnScreen screen (panel);
        EXPECT_FALSE (dialog.isShowing());
        // In this 400 x 300 panel the box would start at ((400 - 340) / 2, (300 - 170) / 2) = (30,
        // 65), so y 25 is above it. The same point is clicked before, during and after the dialog
        // is open.
        screen.click ({ 50, 25 });
        EXPECT_EQ (clicks, 1);

        dialog.showMessage ("NOTE", "Busy.");
        EXPECT_TRUE (dialog.isShowing());
        screen.click ({ 50, 25 });
        EXPECT_EQ (clicks, 1) << "the open dialog takes the click";

        dialog.close();
        screen.click ({ 50, 25 });
        EXPECT_EQ (clicks, 2);
    }
    panel.setLookAndFeel (nullptr);
}

TEST_F (DialogFixture, ANameToEnterIsTakenTrimmedAndNeverEmpty)
{
    std::vector<juce::String> entered;
    // Reopens the name box whatever state the last one was left in; confirmed names collect in
    // entered.
    auto ask = [&] (juce::String const& initial)
    {
        dialog.showTextEntry ("RENAME", "New name for " + lq + "Clean" + rq, initial, "RENAME",
                              [&] (juce::String const& name) { entered.push_back (name); });
    };

    ask ("Clean");
    EXPECT_TRUE (dialog.entryMode && dialog.entry.isVisible() && dialog.confirmButton.isVisible());
    EXPECT_EQ (dialog.entry.getText(), "Clean");
    EXPECT_EQ (dialog.confirmButton.getButtonText(), "RENAME");
    EXPECT_TRUE (dialog.boxBounds().contains (dialog.entry.getBounds()));
    EXPECT_FALSE (dialog.entry.getBounds().intersects (dialog.confirmButton.getBounds()));

    dialog.entry.setText ("  Crunch  ", juce::dontSendNotification);
    click (dialog.confirmButton);
    EXPECT_EQ (entered, std::vector<juce::String> { "Crunch" });
    EXPECT_FALSE (dialog.isVisible() || dialog.entry.isVisible());

    // Enter confirms; an empty name is no name; Escape and CANCEL give none.
    ask ("Lead");
    // The key goes straight to the text field, which has the focus while a name is typed. The
    // field posts its Return and Escape events, hence the pump.
    dialog.entry.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    pump (20);
    ask ("   ");
    click (dialog.confirmButton);
    ask ("Gone");
    dialog.entry.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    pump (20);
    EXPECT_FALSE (dialog.isVisible());
    ask ("Gone too");
    click (dialog.cancelButton);
    // Checked once after all the refusals, so a name let through by the blank entry, Escape or
    // CANCEL would show up here as an extra element.
    EXPECT_EQ (entered, (std::vector<juce::String> { "Crunch", "Lead" }));

    // Another kind of box after it shows no name field.
    dialog.showMessage ("OK?", "Done");
    EXPECT_FALSE (dialog.entryMode || dialog.entry.isVisible());
}
