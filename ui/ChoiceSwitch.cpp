/*
 * Draws two labels around a sliding track and flips right on a mouse press anywhere in the
 * component, then reports the new state. The text widths are measured at each paint, so the group
 * stays centred whatever the labels or the size.
 */
#include "ui/ChoiceSwitch.h"

#include "corla/Fonts.h"
#include "corla/Palette.h"
#include "corla/HoverTint.h"

namespace ambyui
{
ChoiceSwitch::ChoiceSwitch (const juce::String& left, const juce::String& rightText)
    : leftLabel (left), rightLabel (rightText)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    hover.onChange = [this] { repaint(); };
}

void ChoiceSwitch::paint (juce::Graphics& g)
{
    const auto font = corla::Fonts::regular (13.2f).withExtraKerningFactor (0.12f);
    const float w = (float) getWidth(), h = (float) getHeight();
    const float a = font.getStringWidthFloat (leftLabel);
    const float b = font.getStringWidthFloat (rightLabel);
    // 48 is the track's 30 plus a gap of 9 on each side. With w = 200, a = 50 and b = 52, x0 is
    // 25, the track starts at 84 and the right label at 123.
    const float x0 = (w - (a + b + 48.0f)) / 2.0f;   // may be negative: the group is centred, never squeezed

    g.setFont (font);

    g.setColour (right ? corla::Palette::muted : corla::Palette::strong);
    g.drawText (leftLabel, juce::Rectangle<float> (x0, 0.0f, a + 1.0f, h), juce::Justification::centredLeft, false);

    const float trackX = x0 + a + 9.0f, trackY = (h - 16.0f) / 2.0f;
    g.setColour (corla::Palette::surface);
    g.fillRoundedRectangle (trackX, trackY, 30.0f, 16.0f, 8.0f);

    g.setColour (corla::hoverTint (*this, corla::Palette::strong, hover.value));
    // The 10 wide dot keeps 3 from either end: 30 - 10 - 3 = 17.
    g.fillEllipse (trackX + (right ? 17.0f : 3.0f), trackY + 3.0f, 10.0f, 10.0f);

    g.setColour (right ? corla::Palette::strong : corla::Palette::muted);
    g.drawText (rightLabel, juce::Rectangle<float> (x0 + a + 48.0f, 0.0f, b + 1.0f, h), juce::Justification::centredLeft, false);
}

void ChoiceSwitch::mouseDown (const juce::MouseEvent&)
{
    // The framework delivers clicks to disabled components too.
    if (! isEnabled())
        return;

    right = ! right;
    repaint();
    if (onChange)
        onChange (right);
}

void ChoiceSwitch::mouseEnter (const juce::MouseEvent&) { hover.setTarget (isEnabled()); }
void ChoiceSwitch::mouseExit (const juce::MouseEvent&)  { hover.setTarget (false); }

void ChoiceSwitch::enablementChanged()
{
    // Otherwise the dot would stay lit until the pointer left.
    if (! isEnabled())
        hover.setTarget (false);
}
} // namespace ambyui
