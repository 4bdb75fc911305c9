/*
 * Draws a text that lights up under the pointer and runs onClick on release. The enter and exit
 * handlers only set the fade's target; the fade's onChange then triggers the repaint.
 */
#include "corla/TextLink.h"

#include "corla/Fonts.h"
#include "corla/HoverTint.h"
#include "corla/Palette.h"

namespace corla
{
TextLink::TextLink (const juce::String& linkText)
    : text (linkText)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setTitle (text);
    hover.onChange = [this] { repaint(); };
}

juce::Font TextLink::font()
{
    return Fonts::regular (13.0f);
}

int TextLink::getTextWidth() const
{
    return juce::roundToInt (font().getStringWidthFloat (text));
}

void TextLink::paint (juce::Graphics& g)
{
    g.setFont (font());
    g.setColour (hoverTint (*this, Palette::text, hover.value));
    g.drawText (text, getLocalBounds().toFloat(), juce::Justification::centred, false);
}

void TextLink::mouseEnter (const juce::MouseEvent&) { hover.setTarget (true); }
void TextLink::mouseExit (const juce::MouseEvent&)  { hover.setTarget (false); }

void TextLink::mouseUp (const juce::MouseEvent& e)
{
    if (! getLocalBounds().contains (e.getPosition()) || onClick == nullptr)
        return;

    // Set directly and not through setTarget, so the light goes out without fading. All this comes
    // before onClick, which may change what is on screen.
    hover.target = false;
    hover.value = 0.0f;
    hover.stopTimer();
    repaint();

    onClick();
}
} // namespace corla
