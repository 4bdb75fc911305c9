/*
 * Returns fixed font sizes for buttons and combo boxes, so their text does not grow with the
 * component.
 */
#include "ui/LookAndFeel.h"
#include "corla/Fonts.h"

namespace ambyui
{
juce::Font LookAndFeel::getTextButtonFont (juce::TextButton&, int)
{
    return corla::Fonts::regular (13.2f).withExtraKerningFactor (0.12f);
}

juce::Font LookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return corla::Fonts::regular (14.4f);
}
} // namespace ambyui
