// Undo, redo, the edited mark and the compare in the preset strip, on the real processor and the
// simulated THR30II, by clicks and keys as a guitarist uses them: the tooltips that name the step,
// the keys, what reaches the amp, the mark and its tooltip, and the preset numbers that keep their
// place under the mouse whatever the name.

#include "editor/AmbyControlPanel.h"
#include "sync/SoundRecorder.h"
#include "tests/gui/WidgetHarness.h"
#include "tests/plugin/OperationSupport.h"
#include "thr/Slots.h"
#include "ui/Quoted.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace lookprobe;
using namespace widgettest;

namespace
{
constexpr uint32_t ampUnit = 0x10C, gainParam = 0x58;

juce::Point<int> centreIn (juce::Component& root, juce::Component& c)
{
    return root.getLocalPoint (&c, c.getLocalBounds().getCentre());
}

struct UndoStrip : optest::OperationFixture
{
    void TearDown() override
    {
        panel.reset();
        OperationFixture::TearDown();
    }

    AmbyControlPanel& connectedPanel()
    {
        auto& harness = connected();
        panel = std::make_unique<AmbyControlPanel> (*harness.processor);
        EXPECT_TRUE (testwait::pumpUntil ([&] { return panel->connected; }));
        EXPECT_TRUE (settled());
        return *panel;
    }

    SoundRecorder& recorder() { return h->processor->getRecorder(); }

    bool settled()
    {
        return optest::waitIdle (*h) && testwait::pumpUntil ([this] { return ! recorder().isWaiting(); })
               && optest::waitIdle (*h);
    }

    float ampGain() { return (float) h->amp->state().value (ampUnit, gainParam).value_or (-1.0); }

    /** Turns the gain knob by dragging it upwards, as one gesture. */
    void turnGain (OnScreen& screen, int pixels)
    {
        auto* knob = findById (*panel, "gainKnob");
        ASSERT_NE (knob, nullptr);
        const auto at = centreIn (*panel, *knob);
        screen.pressDragRelease (at, at - juce::Point<int> (0, pixels));
    }

    /** A key as the window gets it, sent to whatever has the keyboard focus. */
    void key (const juce::KeyPress& k)
    {
        ASSERT_NE (panel->getPeer(), nullptr);
        panel->getPeer()->handleKeyPress (k);
    }

    std::unique_ptr<AmbyControlPanel> panel;
};
} // namespace

TEST_F (UndoStrip, ButtonsAndKeysUndoAndRedoWithTooltipsThatNameTheStep)
{
    auto& p = connectedPanel();
    OnScreen screen (p);
    EXPECT_FALSE (p.undoButton.isEnabled());
    EXPECT_FALSE (p.redoButton.isEnabled());

    turnGain (screen, 60);
    ASSERT_TRUE (settled());
    const auto turned = ampGain();
    ASSERT_GT (turned, 0.35f);
    ASSERT_TRUE (testwait::pumpUntil ([&] { return p.undoButton.isEnabled(); }));
    EXPECT_EQ (p.undoButton.getTooltip(), "Undo Gain");

    screen.click (centreIn (p, p.undoButton));
    ASSERT_TRUE (settled());
    EXPECT_NEAR (ampGain(), 0.3f, 1e-4);
    ASSERT_TRUE (testwait::pumpUntil ([&] { return p.redoButton.isEnabled(); }));
    EXPECT_EQ (p.redoButton.getTooltip(), "Redo Gain");

    // The keys, with the focus wherever the last click left it.
    const auto command = juce::ModifierKeys::commandModifier, shift = juce::ModifierKeys::shiftModifier;
    struct Case { juce::KeyPress press; float gain; };
    const Case keys[] {
        { juce::KeyPress ('y', command, 0), turned },
        { juce::KeyPress ('z', command, 0), 0.3f },
        { juce::KeyPress ('z', command | shift, 0), turned },
    };
    for (auto const& c : keys)
    {
        SCOPED_TRACE (c.press.getTextDescription());
        key (c.press);
        ASSERT_TRUE (settled());
        EXPECT_NEAR (ampGain(), c.gain, 1e-4);
    }

    // A preset chosen is one step, named by the sound it brought.
    screen.click (p.getLocalPoint (&p.presetGroup.selector, ambyui::PresetSelector::slotBounds (2).getCentre().toInt()));
    ASSERT_TRUE (testwait::pumpUntil ([&] { return h->plain (ambyc::preset) == 3.0f; }));
    ASSERT_TRUE (settled());
    ASSERT_TRUE (testwait::pumpUntil ([&] { return p.undoButton.getTooltip() == "Undo " + ambyui::quoted ("Lead"); }))
        << p.undoButton.getTooltip();

    // Off while the amp is away.
    h->amp->unplug();
    ASSERT_TRUE (testwait::pumpUntil ([&] { return ! p.connected; }));
    p.updateState();
    EXPECT_FALSE (p.undoButton.isEnabled());
    key (juce::KeyPress ('z', command, 0));
    EXPECT_EQ (h->plain (ambyc::preset), 3.0f);
}

TEST_F (UndoStrip, StoringTheSoundInASlotIsNoStep)
{
    auto& p = connectedPanel();
    OnScreen screen (p);
    turnGain (screen, 60);
    ASSERT_TRUE (settled());
    ASSERT_TRUE (testwait::pumpUntil ([&] { return p.undoButton.getTooltip() == "Undo Gain"; }));

    screen.click (centreIn (p, p.presetGroup.saveToAmpButton));
    auto& d = p.dialog;
    ASSERT_TRUE (d.isVisible());
    screen.click (d.choiceRow (2).getCentre());
    ASSERT_TRUE (d.confirmButton.isVisible());
    screen.click (centreIn (p, d.confirmButton));
    ASSERT_TRUE (testwait::pumpUntil ([&] { return h->amp->state().presets[2].name == "Clean"; }, 20000));
    ASSERT_TRUE (settled());
    ASSERT_EQ (h->plain (ambyc::preset), 3.0f);

    // Undo cannot take the store back, so it takes back the knob, on preset 3 as stored now.
    p.updateState();
    EXPECT_EQ (p.undoButton.getTooltip(), "Undo Gain");
    EXPECT_FALSE (p.presetGroup.editedMark.isVisible());
}

TEST_F (UndoStrip, TheEditedMarkAndTheCompareBesideIt)
{
    auto& p = connectedPanel();
    OnScreen screen (p);
    auto& group = p.presetGroup;
    EXPECT_FALSE (group.editedMark.isVisible());
    EXPECT_FALSE (group.compareButton.isVisible());

    turnGain (screen, 60);
    ASSERT_TRUE (settled());
    const auto edited = ampGain();
    ASSERT_TRUE (testwait::pumpUntil ([&] { return group.editedMark.isShowing() && group.compareButton.isShowing(); }));
    EXPECT_EQ (group.editedMark.getTooltip(), "Edited: differs from preset 1 as stored");
    EXPECT_EQ (group.compareButton.getTooltip(), "Compare: play preset 1 as stored");
    saveArtefact (snapshot (p).getClippedImage ({ 0, 40, p.getWidth(), 80 }), "strip-edited");

    // Held on: the amp plays the preset as stored; pressed again: the edited sound is back.
    ASSERT_TRUE (testwait::pumpUntil ([&] { return group.compareButton.isEnabled(); }));
    screen.click (centreIn (p, group.compareButton));
    ASSERT_TRUE (settled());
    EXPECT_NEAR (ampGain(), 0.3f, 1e-4);
    ASSERT_TRUE (testwait::pumpUntil ([&] { return group.compareButton.getToggleState(); }));
    EXPECT_TRUE (group.editedMark.isVisible());
    EXPECT_EQ (group.compareButton.getTooltip(), "Back to the edited sound");

    screen.click (centreIn (p, group.compareButton));
    ASSERT_TRUE (settled());
    EXPECT_NEAR (ampGain(), edited, 1e-4);
    ASSERT_TRUE (testwait::pumpUntil ([&] { return ! group.compareButton.getToggleState(); }));
    EXPECT_EQ (p.undoButton.getTooltip(), "Undo Gain");   // the compare left no step

    // Back to the stored sound by undo: no mark. A rename is an edit: the mark again.
    ASSERT_TRUE (testwait::pumpUntil ([&] { return p.undoButton.isEnabled(); }));
    screen.click (centreIn (p, p.undoButton));
    ASSERT_TRUE (settled());
    ASSERT_TRUE (testwait::pumpUntil ([&] { return ! group.editedMark.isVisible(); }));
    group.nameField.showEditor();
    ASSERT_NE (group.nameField.getCurrentTextEditor(), nullptr);
    group.nameField.getCurrentTextEditor()->setText ("Clean Bright");
    group.nameField.hideEditor (false);
    ASSERT_TRUE (testwait::pumpUntil ([&] { return group.editedMark.isVisible(); }));
    EXPECT_EQ (p.undoButton.getTooltip(), "Undo rename");
}

TEST_F (UndoStrip, ThePresetNumbersKeepTheirPlaceWhateverTheName)
{
    auto& p = connectedPanel();
    auto& group = p.presetGroup;
    const auto numbers = p.getLocalArea (&group, group.selector.getBounds());

    // A renamed sound is an edited one: the mark comes in after the name, the numbers stay.
    struct Case { const char* name; bool edited; };
    const Case cases[] {
        { "A much longer name for this sound, as long as the amp takes it", true },
        { "X", true },
        { "Clean", false },
    };
    for (auto const& c : cases)
    {
        SCOPED_TRACE (c.name);
        group.nameField.setText (c.name, juce::dontSendNotification);
        group.nameField.onCommit (c.name);
        p.updateState();
        ASSERT_EQ (group.isMarkShown(), c.edited);

        EXPECT_EQ (p.getLocalArea (&group, group.selector.getBounds()), numbers);
        // The rest of the group stays clear of the undo buttons; a long name ends in an ellipsis.
        EXPECT_LE (group.getRight(), p.undoButton.getX() - 16);
        EXPECT_LE (group.saveToAmpButton.getRight(), group.getWidth());
    }
}
