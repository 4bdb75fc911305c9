/*
 * Paints a pill 18 px high, whatever the component's height, with a faint fill and the outline and
 * text in full amber.
 */
#include "ui/EditedMark.h"

#include "corla/Fonts.h"

namespace ambyui
{
const juce::Colour EditedMark::colour { 0xffe0aa5a };

EditedMark::EditedMark()
{
    setInterceptsMouseClicks (true, false);   // for its tooltip
}

void EditedMark::paint (juce::Graphics& g)
{
    // The half pixel inset keeps the 1 px outline from being clipped at the sides.
    const auto box = getLocalBounds().toFloat().withSizeKeepingCentre ((float) getWidth(), 18.0f).reduced (0.5f);
    g.setColour (colour.withAlpha (0.16f));
    g.fillRoundedRectangle (box, 9.0f);
    g.setColour (colour);
    g.drawRoundedRectangle (box, 9.0f, 1.0f);
    g.setFont (corla::Fonts::medium (10.5f).withExtraKerningFactor (0.12f));
    g.drawText ("EDITED", box, juce::Justification::centred, false);
}
} // namespace ambyui
