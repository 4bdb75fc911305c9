/*
 * Draws a small box with a label and flips ticked on a mouse press, then passes the new state to
 * onChange. Painting reads ticked directly, while the hover fade asks for a repaint whenever its
 * value changes.
 */
#include "ui/CheckRow.h"

#include "corla/Fonts.h"
#include "corla/Palette.h"
#include "corla/HoverTint.h"

namespace ambyui
{
CheckRow::CheckRow (const juce::String& labelText)
    : label (labelText)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    hover.onChange = [this] { repaint(); };
}

void CheckRow::paint (juce::Graphics& g)
{
    const int h = getHeight();
    // Halved as a float, so an odd height keeps its half pixel: 15 gives 1.5.
    const float boxY = (float) (h - 12) / 2.0f;

    g.setColour (corla::Palette::surface);
    g.fillRoundedRectangle (0.0f, boxY, 12.0f, 12.0f, 2.0f);

    if (ticked)
    {
        g.setColour (corla::Palette::strong);
        g.fillRoundedRectangle (3.0f, boxY + 3.0f, 6.0f, 6.0f, 1.0f);
    }

    g.setFont (corla::Fonts::regular (13.2f).withExtraKerningFactor (0.12f));
    g.setColour (corla::hoverTint (*this, ticked ? corla::Palette::strong : corla::Palette::muted, hover.value));
    g.drawText (label, juce::Rectangle<float> (22.0f, 0.0f, (float) juce::jmax (getWidth() - 22, 0), (float) h),
                juce::Justification::centredLeft, false);
}

void CheckRow::mouseDown (const juce::MouseEvent&)
{
    // The framework delivers clicks to disabled components too.
    if (! isEnabled())
        return;

    ticked = ! ticked;
    repaint();
    // Called last, so the callback already sees the new ticked.
    if (onChange)
        onChange (ticked);
}

void CheckRow::mouseEnter (const juce::MouseEvent&) { hover.setTarget (isEnabled()); }
void CheckRow::mouseExit (const juce::MouseEvent&)  { hover.setTarget (false); }

void CheckRow::enablementChanged()
{
    // Disabling under the pointer brings no mouseExit, so the highlight is dropped here.
    if (! isEnabled())
        hover.setTarget (false);
}
} // namespace ambyui
