/*
 * Keeps section titles and menus looking alike wherever these two stateless functions are called.
 */
#include "editor/SectionStyle.h"

#include "corla/Fonts.h"
#include "corla/Palette.h"

void paintSectionTitle (juce::Graphics& g, const juce::String& text, float centreX, float top)
{
    g.setFont (corla::Fonts::medium (14.5f).withExtraKerningFactor (0.16f));
    g.setColour (corla::Palette::strong);
    // The area reaches 150 pixels to each side of centreX; a wider title is cut off there, without
    // an ellipsis.
    g.drawText (text, juce::Rectangle<float> (centreX - 150.0f, top, 300.0f, 18.0f),
                juce::Justification::centred, false);
}

void styleMenu (juce::ComboBox& box)
{
    box.setJustificationType (juce::Justification::centred);
    box.setColour (juce::ComboBox::textColourId, corla::Palette::strong);
    box.setColour (juce::ComboBox::arrowColourId, corla::Palette::icon);
    box.setMouseCursor (juce::MouseCursor::PointingHandCursor);
}
