// The look and feel: colour ids, fonts, accent hue, the hover fade and the drawing overrides,
// checked at chosen pixels rather than against whole images.
#include "corla/Fonts.h"
#include "corla/HoverFade.h"
#include "corla/InstanceAccent.h"
#include "corla/LookAndFeel.h"
#include "corla/Palette.h"
#include "ui/Colours.h"
#include "ui/LookAndFeel.h"
#include "tests/gui/WidgetHarness.h"

#include <gmock/gmock.h>

using namespace lookprobe;
using corla::Palette;

namespace
{
// Compared through getARGB, so both looks must hold zero in all four channels; a transparent
// colour with other RGB bits, such as 0x00ffffff, would not match.
const juce::Colour clear { 0x00000000 };
// The grey that PaletteValues pins for Palette::muted, with alpha 0x80 (128 of 255). The literal
// does not follow an edit of the palette, so the two have to be changed together.
const juce::Colour halfMuted { 0x806f7078 };   // literal, not derived from Palette at static-init time

struct ColourCase { int id; juce::Colour colour; const char* name; };

// Built at run time: the palette constants live in another translation unit.
std::vector<ColourCase> colourCases()
{
    // One table serves both look and feels, so a colour on which they differ cannot be a row here.
    return {
    { juce::ResizableWindow::backgroundColourId, Palette::background, "window background" },
    { juce::Slider::textBoxTextColourId, Palette::strong, "slider text" },
    { juce::Slider::textBoxBackgroundColourId, clear, "slider text background" },
    { juce::Slider::textBoxOutlineColourId, clear, "slider text outline" },
    { juce::Slider::textBoxHighlightColourId, halfMuted, "slider text highlight" },
    { juce::Label::textColourId, Palette::text, "label text" },
    { juce::Label::outlineWhenEditingColourId, clear, "label editing outline" },
    { juce::TextEditor::textColourId, Palette::strong, "editor text" },
    { juce::TextEditor::backgroundColourId, Palette::surface, "editor background" },
    { juce::TextEditor::outlineColourId, clear, "editor outline" },
    { juce::TextEditor::focusedOutlineColourId, Palette::muted, "editor focused outline" },
    { juce::TextEditor::highlightColourId, halfMuted, "editor highlight" },
    { juce::CaretComponent::caretColourId, Palette::strong, "caret" },
    { juce::ComboBox::backgroundColourId, Palette::surface, "combo background" },
    { juce::ComboBox::textColourId, Palette::text, "combo text" },
    { juce::ComboBox::outlineColourId, clear, "combo outline" },
    { juce::ComboBox::focusedOutlineColourId, Palette::muted, "combo focused outline" },
    { juce::ComboBox::arrowColourId, Palette::muted, "combo arrow" },
    { juce::PopupMenu::backgroundColourId, Palette::surface, "menu background" },
    { juce::PopupMenu::textColourId, Palette::text, "menu text" },
    { juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (0xff515254), "menu highlight" },
    { juce::PopupMenu::highlightedTextColourId, Palette::strong, "menu highlighted text" },
    { juce::TextButton::buttonColourId, Palette::surface, "button" },
    { juce::TextButton::buttonOnColourId, Palette::surface, "button on" },
    { juce::TextButton::textColourOffId, Palette::strong, "button text" },
    { juce::TextButton::textColourOnId, Palette::strong, "button text on" },
    { juce::ToggleButton::textColourId, Palette::text, "toggle text" },
    { juce::ToggleButton::tickColourId, Palette::strong, "tick" },
    { juce::ToggleButton::tickDisabledColourId, Palette::muted, "tick disabled" },
    };
}
} // namespace

// The drawing tests compare pixels with Palette members and would follow an edit of the palette
// without a word. Pinning the literal values here makes such an edit show.
TEST (LookAndFeel, PaletteValues)
{
    EXPECT_EQ (Palette::background.getARGB(), 0xff1d1e20u);
    EXPECT_EQ (Palette::text.getARGB(), 0xffa9a9b3u);
    EXPECT_EQ (Palette::muted.getARGB(), 0xff6f7078u);
    EXPECT_EQ (Palette::strong.getARGB(), 0xffe4e4e7u);
    EXPECT_EQ (Palette::icon.getARGB(), 0xff8a8b93u);
    EXPECT_EQ (Palette::iconHover.getARGB(), 0xffdcdce0u);
    EXPECT_EQ (Palette::surface.getARGB(), 0xff26272au);
    EXPECT_EQ (ambyui::Colours::zone.getARGB(), 0xff2b2c30u);
    EXPECT_EQ (ambyui::Colours::cell.getARGB(), 0xff222325u);
    EXPECT_EQ (ambyui::Colours::buttonOn.getARGB(), 0xff303135u);
    EXPECT_EQ (corla::InstanceAccent::propertyId.toString(), "accentHue");
}

TEST (LookAndFeel, ColourIdsSetByBothVariants)
{
    corla::LookAndFeel reusable;
    ambyui::LookAndFeel plugin;
    // The default LookAndFeel_V4 uses JUCE's dark scheme, which makes this instance the reference
    // for ids that corla's look leaves untouched.
    juce::LookAndFeel_V4 dark;

    for (const auto& c : colourCases())
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (reusable.findColour (c.id).getARGB(), c.colour.getARGB());
        EXPECT_EQ (plugin.findColour (c.id).getARGB(), c.colour.getARGB());
    }

    // Ids not in the list keep the dark scheme's value.
    EXPECT_EQ (reusable.findColour (juce::TooltipWindow::textColourId), dark.findColour (juce::TooltipWindow::textColourId));
    EXPECT_EQ (reusable.findColour (juce::Slider::thumbColourId), dark.findColour (juce::Slider::thumbColourId));
}

TEST (LookAndFeel, FontsAndFontGetters)
{
    const auto regular = corla::Fonts::regular (13.0f);
    EXPECT_FLOAT_EQ (regular.getHeight(), 13.0f);
    // This is JUCE's placeholder name for the default sans-serif face, not the name of an
    // installed font, so the check does not depend on the machine. The width check below is what
    // shows that a real face was found.
    EXPECT_EQ (regular.getTypefaceName(), juce::Font::getDefaultSansSerifFontName());
    EXPECT_FALSE (regular.isBold());
    EXPECT_GT (regular.getStringWidthFloat ("AMBY"), 0.0f) << "no typeface found: text would draw as nothing";

    // Medium asks for the style; a face without it still draws (the font system falls back).
    const auto medium = corla::Fonts::medium (14.5f);
    EXPECT_FLOAT_EQ (medium.getHeight(), 14.5f);
    EXPECT_EQ (medium.getTypefaceStyle(), "Medium");
    EXPECT_EQ (medium.getTypefaceName(), regular.getTypefaceName());
    EXPECT_GT (medium.getStringWidthFloat ("AMBY"), 0.0f);

    corla::LookAndFeel reusable;
    ambyui::LookAndFeel plugin;
    juce::TextButton button;
    juce::ComboBox box;
    juce::Label label;

    struct FontCase { const char* what; juce::Font font; float height; float kerning; };
    // Kerning is a share of the font height, so 0.12 at height 11 adds 1.32 units per character.
    // The button and combo heights of ambyui are 1.2 times corla's (11 to 13.2, 12 to 14.4), while
    // both menus stay at 13.
    const FontCase cases[] = {
        { "corla button", reusable.getTextButtonFont (button, 40), 11.0f, 0.12f },
        { "corla menu", reusable.getPopupMenuFont(), 13.0f, 0.0f },
        { "corla combo", reusable.getComboBoxFont (box), 12.0f, 0.0f },
        { "corla label", reusable.getLabelFont (label), 15.0f, 0.0f },
        { "ambyui button", plugin.getTextButtonFont (button, 10), 13.2f, 0.12f },
        { "ambyui combo", plugin.getComboBoxFont (box), 14.4f, 0.0f },
        { "ambyui menu", plugin.getPopupMenuFont(), 13.0f, 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_FLOAT_EQ (c.font.getHeight(), c.height);
        EXPECT_FLOAT_EQ (c.font.getExtraKerningFactor(), c.kerning);
        // getTypefaceStyle gives back the style the font was made with, so a getter built on
        // Fonts::medium would fail here even on a machine whose font system falls back to a
        // regular face.
        EXPECT_EQ (c.font.getTypefaceStyle(), "Regular");
    }
}

TEST (LookAndFeel, ComboTextPositionUsesTheVirtualFont)
{
    ambyui::LookAndFeel plugin;
    juce::ComboBox box;
    box.setSize (120, 24);
    juce::Label label;

    // Called directly on a box that has not been given this look, so the result can only come from
    // the object the call is made on.
    plugin.positionComboBoxText (box, label);
    // The text starts 8 in from the left and stops at the arrow's square, whose side is the box
    // height: 120 - 24 - 8 leaves a width of 88.
    EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (8, 0, 120 - 24 - 8, 24));
    // 14.4 is the height ambyui's own getComboBoxFont returns; corla's gives 12 and a plain label
    // has 15, so a font taken from either of those would show.
    EXPECT_FLOAT_EQ (label.getFont().getHeight(), 14.4f);
}

namespace
{
// The 0.6 units between the two sizes become 4.8 pixels of font height, of which capitals fill
// only a part.
constexpr float zoom = 8.0f;   // fine enough to tell 14.4-point text from 15-point text
// Flat-topped capitals without descenders: the upright stems put full-strength ink in every row
// from top to baseline, which keeps the row count steady.
const juce::String inkText ("HIH");

/** A look and feel derived from corla's with its own combo size: combo text must follow it. */
struct LargeComboLook : corla::LookAndFeel
{
    // 20 is far from the 12, 14.4 and 15 used elsewhere in these tests, so text that ignores this
    // override cannot match by chance.
    juce::Font getComboBoxFont (juce::ComboBox&) override { return corla::Fonts::regular (20.0f); }
};

/** The drawn height of inkText in a font, in rows at zoom. */
int referenceRows (const juce::Font& font)
{
    auto image = canvas (juce::roundToInt (200 * zoom), juce::roundToInt (40 * zoom), Palette::surface);
    juce::Graphics g (image);
    // The font keeps its nominal size and only the transform enlarges it, the same way snapshot
    // renders a component. Asking for a font 8 times as large could be hinted or rounded
    // differently.
    g.addTransform (juce::AffineTransform::scale (zoom));
    g.setColour (Palette::text);
    g.setFont (font);
    g.drawText (inkText, juce::Rectangle<float> (0.0f, 0.0f, 200.0f, 40.0f), juce::Justification::centredLeft, false);
    // inkRows counts rows above the midpoint between the dimmest and brightest row. Here the
    // ground peaks at 42 and full ink at 179, so the threshold is 42 + 137 / 2 = 110. A blank
    // image has no row above its own level and gives 0.
    return inkRows (image, image.getBounds());
}
} // namespace

TEST (LookAndFeel, ComboTextIsDrawnInTheComboFontOfTheLookAndFeelInUse)
{
    corla::LookAndFeel reusable;
    ambyui::LookAndFeel plugin;
    LargeComboLook derived;
    // Height of text at 15, the size a label has by default. It stands for the wrong answer that
    // the combo text must be told apart from.
    const auto otherLabels = referenceRows (corla::Fonts::regular (15.0f));

    struct Case { const char* what; juce::LookAndFeel& lookAndFeel; float height; };
    const Case cases[] = {
        { "corla", reusable, 12.0f },
        { "ambyui", plugin, 14.4f },
        { "derived from corla", derived, 20.0f },
    };

    for (const auto& c : cases)
        for (const bool selected : { true, false })
        {
            SCOPED_TRACE (juce::String (c.what) + (selected ? ", item selected" : ", nothing selected"));
            const auto expected = referenceRows (corla::Fonts::regular (c.height));
            // The gap must be at least 3 rows, because the comparison below accepts 1 row of
            // error. Text drawn at 15 is then still outside the accepted range.
            ASSERT_GT (std::abs (expected - otherLabels), 2) << "the measure must tell the sizes apart";

            juce::ComboBox box;
            box.setLookAndFeel (&c.lookAndFeel);
            box.setSize (200, 28);
            box.addItem (inkText, 1);
            // The two states are drawn by different code: a selected item's text by the box's
            // label, the prompt by the look's drawComboBoxTextWhenNothingSelected. Either could
            // follow the font while the other does not.
            if (selected)
                box.setSelectedId (1, juce::dontSendNotification);
            else
                box.setTextWhenNothingSelected (inkText);

            // The text lies right of the 8-pixel indent and left of the arrow's square.
            const auto textArea = (juce::Rectangle<float> (8.0f, 0.0f, 200.0f - 28.0f - 8.0f, 28.0f) * zoom).toNearestInt();
            // The image is in zoomed pixels, and so is the text area: (8, 0, 164, 28) times 8 is
            // (64, 0, 1312, 224). The arrow is kept out because its muted grey peaks at 120, above
            // the ink threshold of 110.
            const auto image = snapshot (box, zoom);
            EXPECT_NEAR (inkRows (image, textArea), expected, 1);
            saveArtefact (image, juce::String ("combo-") + juce::String (c.height) + (selected ? "" : "-empty"));
            box.setLookAndFeel (nullptr);
        }
}

TEST (LookAndFeel, ComboPopupItemsKeepTheMenuFont)
{
    // Declared before the box: locals are destroyed in reverse order, so the box is gone before
    // its look even when an ASSERT returns early.
    ambyui::LookAndFeel plugin;
    juce::ComboBox box;
    box.setLookAndFeel (&plugin);
    box.setSize (200, 28);
    box.setJustificationType (juce::Justification::centred);   // as the system page styles its menus
    box.addItem (inkText, 1);
    box.addItem ("Other", 2);
    // The whole first item is measured further down, so a tick beside its text would add ink of
    // its own to the count.
    box.setSelectedId (2, juce::dontSendNotification);   // the ticked item is the second

    {
        widgettest::OnScreen screen (box);
        box.showPopup();

        juce::Component* menu = nullptr;
        // The menu opens as a modal component, and index 0 is the front-most one. The lambda
        // captures the pointer by reference so that the checks below can use what the last poll
        // found.
        ASSERT_TRUE (widgettest::pumpUntil ([&menu]
        {
            menu = juce::ModalComponentManager::getInstance()->getModalComponent (0);
            return menu != nullptr && menu->isShowing();
        }));
        EXPECT_TRUE (box.isPopupActive());

        auto* first = menu->getNumChildComponents() > 0 ? menu->getChildComponent (0) : nullptr;
        ASSERT_NE (first, nullptr);
        EXPECT_EQ (first->getHeight(), 28) << "items are as high as the combo's text";

        const auto item = snapshot (*first, zoom);
        saveArtefact (item, "combo-popup-item");
        // The combo font is 14.4 in this look and the menu font 13, so items that took over the
        // combo's font would come out taller than the reference.
        EXPECT_NEAR (inkRows (item, item.getBounds()), referenceRows (plugin.getPopupMenuFont()), 1);

        // The box learns that its menu has closed through a later message, so the loop is pumped
        // until it does. This happens inside the block, while the box is still on screen.
        juce::PopupMenu::dismissAllActiveMenus();
        widgettest::pumpUntil ([&box] { return ! box.isPopupActive(); });
    }
    box.setLookAndFeel (nullptr);
}

TEST (LookAndFeel, ComboLightsUnderThePointerOnlyWhileEnabled)
{
    corla::LookAndFeel lf;
    juce::Component group;                     // as a section holds its menu
    // Set on the group only: the box finds its look through its parent, and below it is likewise
    // disabled through its parent.
    group.setLookAndFeel (&lf);
    group.setSize (220, 48);
    juce::ComboBox box;
    group.addAndMakeVisible (box);
    box.setBounds (10, 10, 200, 28);

    {
        widgettest::OnScreen screen (group);
        // The second pass with true shows that the highlight comes back after the group has been
        // disabled.
        for (const bool enabled : { true, false, true })
        {
            SCOPED_TRACE (enabled ? "enabled" : "group disabled");
            group.setEnabled (enabled);
            // (215, 45) is inside the group but outside the box, which ends at (210, 38). Each
            // pass therefore begins with the pointer entering the box anew.
            screen.move ({ 215, 45 });
            screen.warpPointer ({ 60, 24 });   // the box asks where the pointer really is
            screen.move ({ 60, 24 });
            // Pixel (40, 14) is plain ground, since the box has no text. With tolerance 0 the two
            // states cannot be confused: red is 38 in surface and 74 when brightened by 0.2.
            EXPECT_TRUE (pixelIs (snapshot (box), 40, 14, enabled ? Palette::surface.brighter (0.2f) : Palette::surface, 0));
        }
    }
    group.setLookAndFeel (nullptr);
}

TEST (LookAndFeel, AccentHueComesFromSourceOrFixedFallback)
{
    for (int i = 0; i < 20; ++i)
    {
        corla::LookAndFeel lf;
        const auto degrees = lf.fallbackHue * 360.0f;
        // The hue is stored as a fraction of a turn, so a whole number of degrees comes back with
        // a float rounding error that the tolerance absorbs.
        EXPECT_NEAR (degrees, std::round (degrees), 1.0e-3f);
        EXPECT_GE (lf.fallbackHue, 0.0f);
        // Strictly below 1, because a full turn is the same hue as 0.
        EXPECT_LT (lf.fallbackHue, 1.0f);
        EXPECT_FLOAT_EQ (lf.accentHue(), lf.fallbackHue);
    }

    std::atomic<float> hue { 0.25f };
    corla::LookAndFeel lf;
    // The lambda holds a reference, so hue is declared before the look and outlives it.
    lf.hueSource = [&hue] { return hue.load(); };
    EXPECT_FLOAT_EQ (lf.accentHue(), 0.25f);
    hue = 0.5f;
    // The source is asked again on every call; a hue cached by the first accentHue would still be
    // 0.25 here.
    EXPECT_FLOAT_EQ (lf.accentHue(), 0.5f);

    // The argument is the HSL saturation, while the lightness comes out at 0.65. For hue 0.5 that
    // is about (90, 242, 242); the tolerances below cover the rounding to 8-bit channels.
    const auto accent = lf.accent (0.85f);
    EXPECT_EQ (accent.getAlpha(), 255);
    EXPECT_NEAR (accent.getHue(), 0.5f, 0.01f);
    EXPECT_NEAR (accent.getSaturationHSL(), 0.85f, 0.02f);
    EXPECT_NEAR (accent.getLightness(), 0.65f, 0.01f);
}

//==============================================================================
TEST (HoverFade, FullFadeTakesSecondsTimesSixtyTicks)
{
    struct Case { double seconds; int ticks; };
    // The expected counts are seconds times 60: 0.2 gives 12 ticks and 0.3 gives 18.
    for (auto c : { Case { 0.2, 12 }, Case { 0.3, 18 } })
    {
        SCOPED_TRACE (c.seconds);
        corla::HoverFade fade (c.seconds);
        int changes = 0;
        fade.onChange = [&changes] { ++changes; };

        fade.setTarget (true);
        EXPECT_TRUE (fade.isTimerRunning());
        // The ticks are made by hand and the message loop is not run, so the real timer, though
        // started, adds none of its own and the count is exact.
        for (int i = 0; i < c.ticks - 1; ++i)
            fade.timerCallback();
        EXPECT_LT (fade.value, 1.0f);
        EXPECT_TRUE (fade.isTimerRunning());
        fade.timerCallback();
        // An exact comparison on purpose: adding 1/12 twelve times in float need not give exactly
        // 1, so the fade has to land on its end value, or the timer would not stop on this tick.
        EXPECT_EQ (fade.value, 1.0f);
        EXPECT_FALSE (fade.isTimerRunning());
        // One change per tick, the last included, and none from setTarget itself.
        EXPECT_EQ (changes, c.ticks);

        fade.setTarget (false);
        for (int i = 0; i < c.ticks; ++i)
            fade.timerCallback();
        EXPECT_EQ (fade.value, 0.0f);
        EXPECT_FALSE (fade.isTimerRunning());
    }
}

TEST (HoverFade, ReversesFromWhereItIs)
{
    corla::HoverFade fade;
    fade.setTarget (true);
    for (int i = 0; i < 5; ++i)
        fade.timerCallback();
    const auto reached = fade.value;
    // 5/12 after five ticks also shows that a fade made without an argument takes 12 ticks, the
    // same as 0.2 seconds.
    EXPECT_NEAR (reached, 5.0f / 12.0f, 1.0e-5f);

    fade.setTarget (false);
    EXPECT_EQ (fade.value, reached) << "reversing must not jump";
    fade.timerCallback();
    EXPECT_NEAR (fade.value, 4.0f / 12.0f, 1.0e-5f);
    // One downward tick is already done, so four more undo the five upward ones. Exactly 0 is
    // expected in spite of any rounding left by the steps.
    for (int i = 0; i < 4; ++i)
        fade.timerCallback();
    EXPECT_EQ (fade.value, 0.0f);
    EXPECT_FALSE (fade.isTimerRunning());
}

TEST (HoverFade, SameTargetDoesNothingAndLightingPicksAnAccent)
{
    corla::HoverFade fade;
    // A new fade is already unlit, so this target is no change: no timer starts and no colour is
    // picked.
    fade.setTarget (false);
    EXPECT_FALSE (fade.isTimerRunning());
    EXPECT_TRUE (fade.colour.isTransparent());

    fade.setTarget (true);
    const auto first = fade.colour;
    EXPECT_EQ (first.getAlpha(), 255);
    EXPECT_NEAR (first.getLightness(), 0.65f, 0.01f);
    EXPECT_NEAR (first.getSaturationHSL(), 0.85f, 0.02f);

    fade.timerCallback();
    fade.setTarget (true);   // unchanged target: no new colour, no restart of the value
    EXPECT_EQ (fade.colour, first);
    EXPECT_NEAR (fade.value, 1.0f / 12.0f, 1.0e-6f);

    // An unset onChange is simply not called.
    fade.onChange = nullptr;
    fade.timerCallback();
}

//==============================================================================
namespace
{
// Knob face at 100 x 100: centre (50, 50), r = 46, arc radius 40.48, stroke 3.45.
juce::Image drawKnob (corla::LookAndFeel& lf, juce::Slider& slider, float pos, int size = 100)
{
    auto image = canvas (size, size, juce::Colours::black);
    juce::Graphics g (image);
    // JUCE measures these angles clockwise from 12 o'clock. 1.25 pi is 225 degrees (7:30) and 2.75
    // pi is 135 degrees past a full turn (4:30), so pos 0.5 points straight up.
    lf.drawRotarySlider (g, 0, 0, size, size, pos, 1.25f * juce::MathConstants<float>::pi,
                         2.75f * juce::MathConstants<float>::pi, slider);
    return image;
}
} // namespace

TEST (LookAndFeel, RotaryFaceOfAPlainSlider)
{
    corla::LookAndFeel lf;
    juce::Slider slider;

    struct Case { const char* what; float pos; bool enabled; juce::Colour left, top, right, pointer; };
    const auto black = juce::Colours::black;
    const Case cases[] = {
        // 9 o'clock (9, 50), 12 o'clock (50, 9), 3 o'clock (90, 50); pointer probe on the ray.
        { "half way", 0.5f, true, Palette::text, Palette::text, Palette::surface, Palette::text },
        { "minimum: track and pointer only", 0.0f, true, Palette::surface, Palette::surface, Palette::surface, black },
        { "disabled", 1.0f, false, Palette::muted, Palette::muted, Palette::muted, black },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        slider.setEnabled (c.enabled);
        const auto image = drawKnob (lf, slider, c.pos);
        // The arc crosses this row at x = 50 - 40.48 = 9.52, and its stroke covers about 7.8 to
        // 11.2, so pixel 9 lies wholly inside it.
        EXPECT_TRUE (pixelIs (image, 9, 50, c.left));
        EXPECT_TRUE (pixelIs (image, 50, 9, c.top));
        EXPECT_TRUE (pixelIs (image, 90, 50, c.right));
        // 22 above the centre, within the pointer's span of 13.8 to 30.4 (0.3 r to 0.66 r).
        EXPECT_TRUE (pixelIs (image, 50, 28, c.pointer));   // on the pointer only at 12 o'clock
        EXPECT_TRUE (pixelIs (image, 50, 50, black)) << "no knob body";
    }

    // Minimum: the pointer sits at 7:30, between 0.3 r and 0.66 r from the centre.
    const auto atMin = drawKnob (lf, slider, 0.0f);
    // 0.48 r is the middle of the pointer's span. 22.08 / sqrt (2) = 15.61, which puts the probe
    // at pixel (34, 65).
    const auto d = 0.48f * 46.0f / std::sqrt (2.0f);
    // The last case left the slider disabled, hence the muted pointer. The tolerance of 40 allows
    // for soft diagonal edges yet still excludes text, whose red is 58 higher.
    EXPECT_TRUE (pixelIs (atMin, (int) (50.0f - d), (int) (50.0f + d), Palette::muted, 40));

    // A disabled parent disables the drawing too.
    slider.setEnabled (true);
    juce::Component parent;
    parent.addAndMakeVisible (slider);
    parent.setEnabled (false);
    EXPECT_TRUE (pixelIs (drawKnob (lf, slider, 0.5f), 9, 50, Palette::muted));
    // Out of the disabled parent the slider counts as enabled again, so the picture saved below
    // shows the normal face.
    parent.removeChildComponent (&slider);

    // A tiny area gives r = 0: degenerate arcs must not fail or draw outside the area.
    const auto tiny = drawKnob (lf, slider, 0.5f, 8);
    EXPECT_TRUE (pixelIs (tiny, 0, 0, juce::Colours::black));
    saveArtefact (drawKnob (lf, slider, 0.7f), "rotary-plain");
}

TEST (LookAndFeel, ButtonToggleComboAndResizerDrawing)
{
    corla::LookAndFeel lf;
    const auto black = juce::Colours::black;

    // Button background: rounded, brighter when highlighted or down.
    juce::TextButton button ("OK");
    button.setSize (80, 26);
    struct BgCase { bool over, down; juce::Colour colour; };
    for (auto c : { BgCase { false, false, Palette::surface }, BgCase { true, false, Palette::surface.brighter (0.2f) },
                    BgCase { true, true, Palette::surface.brighter (0.35f) } })
    {
        auto image = canvas (80, 26, black);
        juce::Graphics g (image);
        lf.drawButtonBackground (g, button, Palette::surface, c.over, c.down);
        EXPECT_TRUE (pixelIs (image, 40, 13, c.colour, 0));
        // The tolerance leaves room for a partly covered corner pixel; a square corner in the
        // pressed colour would be off by 94 or more.
        EXPECT_TRUE (pixelIs (image, 0, 0, black, 60)) << "rounded corner";
    }
    // For red, 0x26 is 38: 255 - 217 / 1.35 = 94.26, cut to 94, which is 0x5e.
    EXPECT_EQ (Palette::surface.brighter (0.35f).getARGB(), 0xff5e5f61u);   // channels as 255 - (255 - c) / 1.35

    // Toggle: box (0.28 h inset) in surface, tick inside in the tick colour.
    juce::ToggleButton toggle ("SHOW");
    toggle.setLookAndFeel (&lf);
    toggle.setSize (120, 25);   // box 11 x 11 at (7, 7); tick 5.5 x 5.5 at (9.75, 9.75)
    for (bool on : { false, true })
    {
        toggle.setToggleState (on, juce::dontSendNotification);
        auto image = canvas (120, 25, black);
        juce::Graphics g (image);
        lf.drawToggleButton (g, toggle, false, false);
        // Three probes along one row: x 8 is in the box but left of the tick, 12 is in the middle
        // of the tick, and 3 lies outside the box.
        EXPECT_TRUE (pixelIs (image, 8, 12, Palette::surface));
        EXPECT_TRUE (pixelIs (image, 12, 12, on ? Palette::strong : Palette::surface));
        EXPECT_TRUE (pixelIs (image, 3, 12, black));
    }

    // Combo box: surface with the arrow's triangle in muted at the right.
    juce::ComboBox box;
    box.setLookAndFeel (&lf);
    box.setSize (100, 20);
    {
        auto image = canvas (100, 20, black);
        juce::Graphics g (image);
        // The button rectangle is passed as zeros, so the arrow has to be placed from width and
        // height alone. Its square spans x 80 to 100, and 7.6 (0.38 of 20) off each side leaves
        // the 4.8 zone used below.
        lf.drawComboBox (g, 100, 20, false, 0, 0, 0, 0, box);
        EXPECT_TRUE (pixelIs (image, 40, 10, Palette::surface));
        // Zone (87.6, 7.6, 4.8, 4.8): the triangle's top edge spans y 8.8, its tip at y 11.68.
        EXPECT_TRUE (pixelIs (image, 90, 9, Palette::muted, 60));
    }

    // Corner resizer: three diagonal lines, brighter under the mouse.
    for (bool over : { false, true })
    {
        auto image = canvas (20, 20, black);
        juce::Graphics g (image);
        lf.drawCornerResizer (g, 20, 20, over, false);
        // f = 0.65 runs from (13, 20) to (20, 13): passes through (16.5, 16.5).
        EXPECT_TRUE (pixelIs (image, 16, 16, over ? Palette::text : Palette::surface.brighter (0.3f), 110));
        EXPECT_TRUE (pixelIs (image, 2, 2, black));
    }

    toggle.setLookAndFeel (nullptr);
    box.setLookAndFeel (nullptr);
}

TEST (LookAndFeel, TooltipPlacement)
{
    corla::LookAndFeel lf;
    const juce::String tip ("Reads the whole sound from the amplifier");
    // The expected bounds are built from the measured text, so the cases hold for whatever font
    // the machine supplies.
    const auto layout = lf.layoutTooltip (tip);
    const auto tw = (int) std::ceil (layout.getWidth());
    const auto th = (int) std::ceil (layout.getHeight());
    ASSERT_GT (tw, 0);
    ASSERT_LE (layout.getWidth(), 230.0f);

    const juce::Rectangle<int> screen (0, 0, 1000, 800);
    struct Case { const char* what; juce::Point<int> pos; juce::Point<int> expected; };
    // The tooltip is 16 wider and 10 higher than its text. Flipped to the left, its right edge is
    // at 990 - 20 + 16 = 986, 4 short of the pointer; flipped up, its bottom is at 790 - 16 + 10 =
    // 784, 6 above it.
    const Case cases[] = {
        { "below right of the pointer", { 100, 100 }, { 112, 118 } },
        { "near the right edge: left of the pointer", { 990, 100 }, { 990 - tw - 20, 118 } },
        { "near the bottom: above the pointer", { 100, 790 }, { 112, 790 - th - 16 } },
        { "bottom-right corner: above and left", { 995, 795 }, { 995 - tw - 20, 795 - th - 16 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto r = lf.getTooltipBounds (tip, c.pos, screen);
        EXPECT_EQ (r, juce::Rectangle<int> (c.expected.x, c.expected.y, tw + 16, th + 10));
    }

    // Never larger than the area, always inside it.
    const juce::Rectangle<int> small (50, 50, 60, 20);
    const auto r = lf.getTooltipBounds (tip, { 60, 60 }, small);
    EXPECT_TRUE (small.contains (r));

    // Drawing: a flat surface brighter by 0.12 with the text inset.
    auto image = canvas (tw + 16, th + 10, juce::Colours::black);
    juce::Graphics g (image);
    lf.drawTooltip (g, tip, tw + 16, th + 10);
    // Tolerance 0 in the very corner means square corners, unlike the buttons. Red goes from 38 to
    // 255 - 217 / 1.12 = 61.
    EXPECT_TRUE (pixelIs (image, 0, 0, Palette::surface.brighter (0.12f), 0));
    EXPECT_TRUE (pixelIs (image, 3, (th + 10) / 2, Palette::surface.brighter (0.12f), 0));
    saveArtefact (image, "tooltip");
}
