/*
 * Shows a window's zoom and size, then fades out. update sets text and position on every call, but
 * starts the cycle only with show; the timer then counts holdTicks down, lowers alpha and finally
 * hides the badge and stops itself.
 */
#include "corla/SizeBadge.h"
#include "corla/Fonts.h"
#include "corla/Palette.h"

namespace corla
{
SizeBadge::SizeBadge()
{
    setVisible (false);
    setInterceptsMouseClicks (false, false);
}

juce::String SizeBadge::textFor (float scale, int width, int height)
{
    const juce::String middleDot (juce::CharPointer_UTF8 ("\xc2\xb7"));
    const juce::String times (juce::CharPointer_UTF8 ("\xc3\x97"));

    return juce::String (juce::roundToInt (scale * 100.0f)) + " %  " + middleDot + "  "
         + juce::String (width) + " " + times + " " + juce::String (height);
}

void SizeBadge::update (juce::Rectangle<int> area, float scale, bool show)
{
    text = textFor (scale, area.getWidth(), area.getHeight());

    const auto tw = juce::roundToInt (Fonts::regular (12.0f).getStringWidthFloat (text));
    // With a text 100 wide the badge is 116 wide and ends 22 from the area's right edge and 6
    // above its bottom.
    setBounds (area.getX() + area.getWidth() - tw - 38, area.getY() + area.getHeight() - 28, tw + 16, 22);
    toFront (false);

    if (show)
    {
        alpha = 1.0f;
        // 30 ticks at 30 Hz are one second. An update during the fade starts again at full alpha.
        holdTicks = 30;
        setVisible (true);
        startTimerHz (30);
        repaint();
    }
}

void SizeBadge::timerCallback()
{
    if (holdTicks > 0)
    {
        --holdTicks;
        return;
    }

    // Nine steps of one ninth; the last one may leave a float crumb, which counts as gone.
    alpha = alpha - 0.11111111f;
    if (alpha < 1.0e-4f)
        alpha = 0.0f;

    repaint();

    if (alpha <= 0.0f)
    {
        stopTimer();
        setVisible (false);
    }
}

void SizeBadge::paint (juce::Graphics& g)
{
    g.setColour (Palette::surface.brighter (0.15f).withMultipliedAlpha (alpha));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 3.0f);

    g.setColour (Palette::strong.withMultipliedAlpha (alpha));
    g.setFont (Fonts::regular (12.0f));
    g.drawText (text, getLocalBounds(), juce::Justification::centred, true);
}
} // namespace corla
