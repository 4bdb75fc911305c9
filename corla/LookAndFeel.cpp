/*
 * Paints JUCE's standard controls flat in the palette's colours. The constructor loads the palette
 * into JUCE's colour ids; the drawing functions read some colours back through those ids, so a
 * single component can override them, and take others straight from Palette. The accent enters
 * through the knob face, and its hue is fetched again at each paint. Sizing and drawing a tooltip
 * go through one layout function and rely on the same margins.
 */
#include "corla/LookAndFeel.h"
#include "corla/Fonts.h"
#include "corla/InstanceAccent.h"
#include "corla/Knob.h"
#include "corla/Palette.h"

namespace corla
{
namespace
{
// Alpha 0, for text boxes and outlines that must leave what lies behind them visible.
const juce::Colour transparent { 0x00000000 };
}

// The fallback hue is drawn here once, so accentHue has an answer before an owner sets hueSource.
// Palette's colours are statics of another source file: do not construct this object during static
// initialisation, when they may not be set yet.
LookAndFeel::LookAndFeel()
    : fallbackHue (InstanceAccent::randomHue())
{
    // The cast selects the 8-bit overload of withAlpha; a plain int would be ambiguous with the
    // float one. 0x80 is about half opacity: 0xff6f7078 becomes 0x806f7078.
    const auto half = Palette::muted.withAlpha ((juce::uint8) 0x80);

    setColour (juce::ResizableWindow::backgroundColourId, Palette::background);
    setColour (juce::Slider::textBoxTextColourId, Palette::strong);
    setColour (juce::Slider::textBoxBackgroundColourId, transparent);
    setColour (juce::Slider::textBoxOutlineColourId, transparent);
    setColour (juce::Slider::textBoxHighlightColourId, half);
    setColour (juce::Label::textColourId, Palette::text);
    setColour (juce::Label::outlineWhenEditingColourId, transparent);
    setColour (juce::TextEditor::textColourId, Palette::strong);
    setColour (juce::TextEditor::backgroundColourId, Palette::surface);
    setColour (juce::TextEditor::outlineColourId, transparent);
    setColour (juce::TextEditor::focusedOutlineColourId, Palette::muted);
    setColour (juce::TextEditor::highlightColourId, half);
    setColour (juce::CaretComponent::caretColourId, Palette::strong);
    setColour (juce::ComboBox::backgroundColourId, Palette::surface);
    setColour (juce::ComboBox::textColourId, Palette::text);
    setColour (juce::ComboBox::outlineColourId, transparent);
    setColour (juce::ComboBox::focusedOutlineColourId, Palette::muted);
    setColour (juce::ComboBox::arrowColourId, Palette::muted);
    setColour (juce::PopupMenu::backgroundColourId, Palette::surface);
    setColour (juce::PopupMenu::textColourId, Palette::text);
    // brighter (a) divides each channel's distance to white by 1 + a. Surface's red is 38, which
    // is 217 below 255; 217 / 1.25 is 173.6, so it rises to about 81.
    setColour (juce::PopupMenu::highlightedBackgroundColourId, Palette::surface.brighter (0.25f));
    setColour (juce::PopupMenu::highlightedTextColourId, Palette::strong);
    setColour (juce::TextButton::buttonColourId, Palette::surface);
    // On and off get the same colour, so a button that must show its state sets its own
    // buttonOnColourId, as AmpStrip's memory buttons do.
    setColour (juce::TextButton::buttonOnColourId, Palette::surface);
    setColour (juce::TextButton::textColourOffId, Palette::strong);
    setColour (juce::TextButton::textColourOnId, Palette::strong);
    setColour (juce::ToggleButton::textColourId, Palette::text);
    setColour (juce::ToggleButton::tickColourId, Palette::strong);
    setColour (juce::ToggleButton::tickDisabledColourId, Palette::muted);
}

float LookAndFeel::accentHue() const
{
    // Asked at every call and not cached, so a new hue shows at the next paint. Whatever hueSource
    // captures must stay alive as long as this object can paint.
    return hueSource != nullptr ? hueSource() : fallbackHue;
}

juce::Colour LookAndFeel::accent (float saturation) const
{
    return juce::Colour::fromHSL (accentHue(), saturation, 0.65f, 1.0f);
}

//==============================================================================
void LookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                                        bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    auto colour = backgroundColour;

    // Down is tested first because a pressed button normally counts as highlighted too, and would
    // otherwise never reach the stronger step.
    if (shouldDrawButtonAsDown)
        colour = colour.brighter (0.35f);
    else if (shouldDrawButtonAsHighlighted)
        colour = colour.brighter (0.2f);

    g.setColour (colour);
    g.fillRoundedRectangle (button.getLocalBounds().toFloat(), 3.0f);
}

juce::Font LookAndFeel::getTextButtonFont (juce::TextButton&, int)
{
    // The size is fixed and ignores the button's height. drawToggleButton uses the same font
    // values, so change both together.
    return Fonts::regular (11.0f).withExtraKerningFactor (0.12f);
}

void LookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button,
                                    bool shouldDrawButtonAsHighlighted, bool)
{
    const auto h = (float) button.getHeight();
    // The box sits centred in a square as wide as the button is high. At height 24 the inset is
    // 6.72 on each side, leaving a box of 10.56.
    const auto box = juce::Rectangle<float> (0.0f, 0.0f, h, h).reduced (0.28f * h);   // never below 0

    g.setColour (shouldDrawButtonAsHighlighted ? Palette::surface.brighter (0.2f) : Palette::surface);
    g.fillRoundedRectangle (box, 2.0f);

    if (button.getToggleState())
    {
        g.setColour (button.findColour (juce::ToggleButton::tickColourId));
        // A quarter off each side leaves a mark half as wide as the box.
        g.fillRoundedRectangle (box.reduced (box.getWidth() / 4.0f), 1.0f);
    }

    g.setColour (shouldDrawButtonAsHighlighted ? Palette::strong
                                               : button.findColour (juce::ToggleButton::textColourId));
    g.setFont (Fonts::regular (11.0f).withExtraKerningFactor (0.12f));
    // The text starts where the square of the tick box ends; jmax keeps the width from going
    // negative on a button narrower than it is high.
    g.drawText (button.getButtonText(),
                juce::Rectangle<int> (button.getHeight(), 0,
                                      juce::jmax (button.getWidth() - button.getHeight(), 0), button.getHeight()),
                juce::Justification::centredLeft, true);
}

void LookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int, int)
{
    g.fillAll (findColour (juce::PopupMenu::backgroundColourId));
}

juce::Font LookAndFeel::getPopupMenuFont()
{
    return Fonts::regular (13.0f);
}

void LookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool,
                                int, int, int, int, juce::ComboBox& box)
{
    // The true passed to isMouseOver below counts child components as well. The box's label covers
    // most of it, so without that the light would go out over the text.
    auto background = box.findColour (juce::ComboBox::backgroundColourId);

    // A disabled box (or one in a disabled group) does not light up under the pointer.
    if (box.isEnabled() && box.isMouseOver (true))
        background = background.brighter (0.2f);

    g.setColour (background);
    g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, 3.0f);

    // The arrow lives in the rightmost part of the box, as wide as the box is high. For 136 x 26
    // that part starts at x = 110, and the inset of 9.88 leaves an arrow zone of 6.24 x 6.24.
    const auto m = (float) juce::jmin (width, height);
    const auto zone = juce::Rectangle<float> ((float) width - m, 0.0f, m, (float) height).reduced (0.38f * (float) height);

    juce::Path arrow;
    arrow.addTriangle (zone.getX(), zone.getY() + 0.25f * zone.getHeight(),
                       zone.getRight(), zone.getY() + 0.25f * zone.getHeight(),
                       zone.getCentreX(), zone.getY() + 0.85f * zone.getHeight());
    g.setColour (box.findColour (juce::ComboBox::arrowColourId));
    g.fillPath (arrow);
}

juce::Font LookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return Fonts::regular (12.0f);
}

void LookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // The label ends where the arrow's square begins: in a 136 x 26 box it runs from x = 8 to 110,
    // 102 wide.
    label.setBounds (8, 0, box.getWidth() - box.getHeight() - 8, box.getHeight());
    label.setFont (getComboBoxFont (box));
}

juce::Font LookAndFeel::getLabelFont (juce::Label& label)
{
    // A combo box draws its text through its own label, and the framework asks this function for
    // that label's font: give it the combo font of the look and feel the box uses.
    if (auto* box = dynamic_cast<juce::ComboBox*> (label.getParentComponent()))
        return box->getLookAndFeel().getComboBoxFont (*box);

    // JUCE draws a label in the font returned here and not in the one given to setFont, so every
    // label outside a combo box appears at 15.
    return Fonts::regular (15.0f);
}

void LookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                    float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider)
{
    // The 4 pixel margin takes the stroke's overhang on small knobs. With r = 10 the arc reaches
    // 8.8 + 1.5 = 10.3, slightly past r.
    const auto area = juce::Rectangle<float> ((float) x + 4.0f, (float) y + 4.0f,
                                              juce::jmax (0.0f, (float) width - 8.0f),
                                              juce::jmax (0.0f, (float) height - 8.0f));
    const auto cx = area.getCentreX();
    const auto cy = area.getCentreY();
    const auto r = juce::jmin (area.getWidth(), area.getHeight()) / 2.0f;

    auto colour = slider.isEnabled() ? Palette::text : Palette::muted;

    // Only a Knob carries a hover value: 0 keeps the base colour, 1 gives the full accent. Other
    // sliders stay in the base colour.
    if (auto* knob = dynamic_cast<corla::Knob*> (&slider))
        colour = colour.interpolatedWith (accent (0.85f), knob->hover.value);

    // The stroke grows with the knob only above r = 40, where 0.075 * r passes the minimum of 3.
    const juce::PathStrokeType stroke (juce::jmax (0.075f * r, 3.0f),
                                       juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    const auto arcRadius = 0.88f * r;

    juce::Path track;
    track.addCentredArc (cx, cy, arcRadius, arcRadius, 0.0f, rotaryStartAngle, rotaryEndAngle, true);
    g.setColour (Palette::surface);
    g.strokePath (track, stroke);

    // JUCE measures these angles clockwise from twelve o'clock. From 1.2 pi to 2.8 pi, position
    // 0.5 gives 2 pi, which points straight up.
    const auto angle = rotaryStartAngle + sliderPos * (rotaryEndAngle - rotaryStartAngle);
    g.setColour (colour);

    // At the start position there is no value arc to stroke, so only the track shows there.
    if (std::abs (angle - rotaryStartAngle) > 0.001f)
    {
        juce::Path arc;
        arc.addCentredArc (cx, cy, arcRadius, arcRadius, 0.0f, rotaryStartAngle, angle, true);
        g.strokePath (arc, stroke);
    }

    juce::Path pointer;
    // With the angle measured from the top, x takes the sine and y the negated cosine, since y
    // grows downwards.
    pointer.startNewSubPath (cx + 0.3f * r * std::sin (angle), cy - 0.3f * r * std::cos (angle));
    pointer.lineTo (cx + 0.66f * r * std::sin (angle), cy - 0.66f * r * std::cos (angle));
    g.strokePath (pointer, stroke);
}

juce::Label* LookAndFeel::createSliderTextBox (juce::Slider& slider)
{
    // The base class builds the label with its colours and editing set-up; only font and alignment
    // change here. The slider that asked for it takes ownership.
    auto* label = juce::LookAndFeel_V4::createSliderTextBox (slider);
    label->setFont (Fonts::regular (15.0f));
    label->setJustificationType (juce::Justification::centred);
    return label;
}

//==============================================================================
juce::TextLayout LookAndFeel::layoutTooltip (const juce::String& text) const
{
    juce::AttributedString s;
    s.setJustification (juce::Justification::centredLeft);
    s.setLineSpacing (2.0f);
    s.setWordWrap (juce::AttributedString::byWord);
    s.append (text, Fonts::regular (12.0f), Palette::text);

    juce::TextLayout layout;
    // Wraps at 230 at most and evens out the line lengths. Width and font are fixed here so that
    // the measured lines are the ones drawn.
    layout.createLayoutWithBalancedLineLengths (s, 230.0f);
    return layout;
}

juce::Rectangle<int> LookAndFeel::getTooltipBounds (const juce::String& tipText, juce::Point<int> pos,
                                                    juce::Rectangle<int> parentArea)
{
    const auto layout = layoutTooltip (tipText);
    // Rounded up, so that a fractional width or height does not cut the text.
    const auto tw = (int) std::ceil (layout.getWidth());
    const auto th = (int) std::ceil (layout.getHeight());
    // 8 pixels at each side and 5 above and below, which drawTooltip uses as its text origin.
    const auto w = tw + 16;
    const auto h = th + 10;

    // Right of the pointer, or left of it when that would overrun. With tw = 100, the pointer at
    // 500 and the area ending at 600, 628 is too far; x becomes 380 and the tip ends at 496, 4
    // short of the pointer.
    auto x = pos.x + 12;
    if (pos.x + 12 + w > parentArea.getRight())
        x = pos.x - tw - 20;

    // Below the pointer, or above it with a gap of 6. The test asks for 20 and not 18, so a tip
    // placed below keeps at least 2 pixels from the edge.
    auto y = pos.y + 18;
    if (pos.y + h + 20 > parentArea.getBottom())
        y = pos.y - th - 16;

    // A tip may fit on neither side of the pointer, so the result is pushed back into the area at
    // the end.
    return juce::Rectangle<int> (x, y, w, h).constrainedWithin (parentArea);
}

void LookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    g.fillAll (Palette::surface.brighter (0.12f));
    layoutTooltip (text).draw (g, juce::Rectangle<float> (8.0f, 5.0f,
                                                          (float) juce::jmax (width - 16, 0),
                                                          (float) juce::jmax (height - 10, 0)));
}

void LookAndFeel::drawCornerResizer (juce::Graphics& g, int w, int h, bool isMouseOver, bool isMouseDragging)
{
    g.setColour (isMouseOver || isMouseDragging ? Palette::text : Palette::surface.brighter (0.3f));

    const auto fw = (float) w;
    const auto fh = (float) h;

    // Three parallel diagonals from the bottom edge to the right edge; the larger the fraction,
    // the shorter the line and the nearer the corner.
    for (auto f : { 0.35f, 0.65f, 0.95f })
        g.drawLine (f * fw, fh, fw, f * fh, 1.0f);
}
} // namespace corla
