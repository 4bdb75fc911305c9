#pragma once
// The plug-in's variant of the look and feel: the same colours and drawing, with the larger button
// and combo box text of the main panel.

#include "corla/LookAndFeel.h"

namespace ambyui
{
class LookAndFeel : public corla::LookAndFeel
{
public:
    LookAndFeel() = default;

    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
};
} // namespace ambyui
