/*
 * Draws a ring with a centred question mark and turns pointer events into a hover fade and a
 * click. Entering or leaving sets the fade's target, its timer asks for repaints through onChange,
 * and paint reads the current value for the tint.
 */
#include "corla/InfoButton.h"

#include "corla/Fonts.h"
#include "corla/HoverTint.h"
#include "corla/Palette.h"

namespace corla
{
InfoButton::InfoButton()
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    hover.onChange = [this] { repaint(); };
}

void InfoButton::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto m = juce::jmin (w, h);
    // The ring keeps one pixel free on each side for its stroke: a 20 by 30 button gets an
    // 18-pixel circle at (1, 6).
    const auto d = juce::jmax (m - 2.0f, 0.0f);
    const juce::Rectangle<float> circle ((w - m) / 2.0f + 1.0f, (h - m) / 2.0f + 1.0f, d, d);

    g.setColour (hoverTint (*this, Palette::icon, hover.value));
    g.drawEllipse (circle, 1.4f);

    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (Fonts::medium (0.6f * m), "?", 0.0f, 0.0f);
    juce::Path mark;
    glyphs.createPath (mark);

    if (! mark.isEmpty())
    {
        // Centring the outline's own bounds keeps font ascent and side bearings from shifting the
        // mark.
        const auto centre = mark.getBounds().getCentre();
        mark.applyTransform (juce::AffineTransform::translation (circle.getCentreX() - centre.x,
                                                                 circle.getCentreY() - centre.y));
        g.fillPath (mark);
    }
}

void InfoButton::mouseEnter (const juce::MouseEvent&) { hover.setTarget (true); }
void InfoButton::mouseExit (const juce::MouseEvent&)  { hover.setTarget (false); }

void InfoButton::mouseUp (const juce::MouseEvent& e)
{
    if (getLocalBounds().contains (e.getPosition()) && onClick != nullptr)
        onClick();
}
} // namespace corla
