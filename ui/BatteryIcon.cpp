/*
 * Draws a battery outline with four bars and gives the charge as text, both from level alone, so a
 * change of level shows only after a repaint.
 */
#include "ui/BatteryIcon.h"

#include "corla/Palette.h"

namespace ambyui
{
juce::String BatteryIcon::getTooltip()
{
    if (level < 0)
        return "Battery: unknown";

    // Levels above 4 read as full: 3 gives 75%, 6 gives 100%.
    return "Battery: " + juce::String (juce::jmin (level, 4) * 25) + "%";
}

void BatteryIcon::paint (juce::Graphics& g)
{
    g.setColour (corla::Palette::icon);
    g.drawRoundedRectangle (1.0f, 1.0f, 44.0f, 18.0f, 3.0f, 1.5f);
    g.fillRoundedRectangle (46.0f, 6.5f, 3.0f, 7.0f, 1.0f);

    for (int i = 0; i < 4; ++i)
    {
        g.setColour (level > i ? corla::Palette::strong : corla::Palette::surface);
        g.fillRoundedRectangle (4.0f + 10.0f * (float) i, 4.0f, 8.0f, 12.0f, 1.0f);
    }
}
} // namespace ambyui
