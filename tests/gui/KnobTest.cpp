// The knob and its labeled frame: geometry for both knob sizes, the hover light that survives a
// drag outside the knob, disabled knobs, the caption that lets clicks through, and typed values.
#include "corla/Knob.h"
#include "corla/Palette.h"
#include "ui/Colours.h"
#include "ui/LabeledKnob.h"
#include "ui/LookAndFeel.h"
#include "tests/gui/WidgetHarness.h"

#include <gmock/gmock.h>

using namespace lookprobe;
using namespace widgettest;
using ambyui::LabeledKnob;

namespace
{
/** What lies behind a labeled knob in a section: counts the clicks that reach it. */
struct Backdrop : juce::Component
{
    Backdrop() { setSize (200, 150); }
    void mouseDown (const juce::MouseEvent&) override { ++clicks; }
    void paint (juce::Graphics& g) override { g.fillAll (ambyui::Colours::zone); }
    int clicks = 0;
};

struct KnobFixture : ::testing::Test
{
    KnobFixture()
    {
        backdrop.setLookAndFeel (&lookAndFeel);
        backdrop.addAndMakeVisible (knob);
        knob.setTopLeftPosition (0, 0);
    }
    ~KnobFixture() override { backdrop.setLookAndFeel (nullptr); }

    ParameterHost host;
    FixedHue<ambyui::LookAndFeel> lookAndFeel;
    Backdrop backdrop;
    LabeledKnob knob { "GAIN", 50 };
    juce::SliderParameterAttachment attachment { host.parameter (ambyc::gain), knob.knob };
};

const juce::Point<int> knobCentre { 65, 18 + 25 + 4 };   // centre of the 80 × 50 drawing area, a bit low
const juce::Point<int> outside { 190, 140 };

/** A pixel of the value arc at 9 o'clock, in a snapshot of the backdrop at scale 2: the knob's
    face is centred at (40, 25) of the slider with an arc radius of 18.48 and a stroke of 3. */
juce::Colour arcAtNine (juce::Component& backdrop)
{
    return snapshot (backdrop, 2.0f).getPixelAt (93, 86);
}
} // namespace

TEST (LabeledKnobGeometry, BothKnobSizes)
{
    struct Case { int knobSize; juce::Rectangle<int> frame, slider; };
    const Case cases[] = {
        { 50, { 0, 0, 130, 88 }, { 25, 18, 80, 70 } },
        { 44, { 0, 0, 130, 82 }, { 25, 18, 80, 64 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.knobSize);
        LabeledKnob k ("MIX", c.knobSize);
        EXPECT_EQ (k.getLocalBounds(), c.frame);
        EXPECT_EQ (k.knob.getBounds(), c.slider);
        EXPECT_EQ (k.knob.getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
        EXPECT_EQ (k.knob.getTextBoxPosition(), juce::Slider::TextBoxBelow);
        EXPECT_EQ (k.knob.getTextBoxWidth(), 80);
        EXPECT_EQ (k.knob.getTextBoxHeight(), 20);
        EXPECT_TRUE (k.knob.isTextBoxEditable());

        const auto rotary = k.knob.getRotaryParameters();
        EXPECT_FLOAT_EQ (rotary.startAngleRadians, 1.25f * juce::MathConstants<float>::pi);
        EXPECT_FLOAT_EQ (rotary.endAngleRadians, 2.75f * juce::MathConstants<float>::pi);
        EXPECT_TRUE (rotary.stopAtEnd);

        EXPECT_EQ (k.knob.findColour (juce::Slider::textBoxTextColourId), corla::Palette::strong);
        EXPECT_EQ (k.knob.findColour (juce::Slider::textBoxOutlineColourId), juce::Colours::transparentBlack);
        EXPECT_EQ (k.knob.findColour (juce::Slider::textBoxBackgroundColourId), juce::Colours::transparentBlack);
    }
}

TEST_F (KnobFixture, CaptionLetsClicksThroughOnlyTheKnobTakesThem)
{
    OnScreen screen (backdrop);

    screen.click ({ 65, 7 });         // on the caption
    EXPECT_EQ (backdrop.clicks, 1);
    screen.click ({ 5, 60 });         // beside the knob, still inside the frame
    EXPECT_EQ (backdrop.clicks, 2);
    screen.click (knobCentre);
    EXPECT_EQ (backdrop.clicks, 2);
}

TEST_F (KnobFixture, HoverStaysLitWhileADragContinuesOutside)
{
    auto& hover = knob.knob.hover;
    OnScreen screen (backdrop);
    EXPECT_TRUE (near (arcAtNine (backdrop), corla::Palette::text));

    screen.warpPointer (knobCentre);
    pump (60);                        // let the window see the real pointer arrive
    screen.move (knobCentre);
    EXPECT_TRUE (settlesAt (hover, 1.0f));
    EXPECT_TRUE (near (arcAtNine (backdrop), lookAndFeel.accent (0.85f)));

    // Drag out and let go outside: lit during the drag, dark after.
    screen.press (knobCentre);
    screen.drag ({ 120, 40 });
    screen.drag (outside);
    knob.knob.mouseExit (mouseAt (knob.knob, outside.toFloat()));   // as a platform may send mid-drag
    EXPECT_TRUE (hover.target);
    pump (300);
    EXPECT_FLOAT_EQ (hover.value, 1.0f);
    EXPECT_GT (host.get (ambyc::gain), 0.5f);   // dragging up and right raised the gain

    screen.warpPointer (outside);
    screen.release (outside);
    EXPECT_FALSE (hover.target);
    EXPECT_TRUE (settlesAt (hover, 0.0f));

    // Drag out and come back before letting go: still lit.
    screen.warpPointer (knobCentre);
    pump (60);
    screen.move (knobCentre);
    screen.press (knobCentre);
    screen.drag (outside);
    screen.drag (knobCentre);
    screen.release (knobCentre);
    EXPECT_TRUE (hover.target);
    EXPECT_TRUE (settlesAt (hover, 1.0f));

    screen.move (outside);
    EXPECT_TRUE (settlesAt (hover, 0.0f));
}

TEST_F (KnobFixture, DisabledKnobIgnoresDragsAndDoubleClicks)
{
    knob.knob.setDoubleClickReturnValue (true, 0.5);
    host.set (ambyc::gain, 0.2f);
    backdrop.setEnabled (false);     // a disabled section disables its knobs

    OnScreen screen (backdrop);
    screen.move (knobCentre);
    screen.press (knobCentre);
    screen.drag ({ 120, 10 });
    screen.release ({ 120, 10 });
    screen.doubleClick (knobCentre);
    EXPECT_FLOAT_EQ (host.get (ambyc::gain), 0.2f);
    EXPECT_TRUE (near (arcAtNine (backdrop), corla::Palette::muted));

    backdrop.setEnabled (true);
    screen.doubleClick (knobCentre);
    EXPECT_FLOAT_EQ (host.get (ambyc::gain), 0.5f);
    screen.wheel (knobCentre, 0.5f);
    EXPECT_GT (host.get (ambyc::gain), 0.5f) << "the wheel reaches an enabled knob";
}

TEST_F (KnobFixture, TypedValuesAreReadAndLimited)
{
    auto* box = dynamic_cast<juce::Label*> (knob.knob.getChildComponent (0));
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (box->getText(), "50");

    box->setText ("75", juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (host.get (ambyc::gain), 0.75f);
    box->setText ("150", juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (host.get (ambyc::gain), 1.0f);
    EXPECT_EQ (box->getText(), "100");

    host.set (ambyc::gain, 0.29f);
    saveArtefact (snapshot (backdrop, 2.0f), "LabeledKnob");
}
