#include "editor/PresetGroup.h"

#include "corla/Fonts.h"
#include "corla/Palette.h"
#include "editor/ParameterBinding.h"
#include "thr/Slots.h"

#include <cmath>
#include <initializer_list>

namespace
{
const char* const titleText = "PRESET";

juce::Font titleFont()
{
    return corla::Fonts::medium (14.5f).withExtraKerningFactor (0.16f);
}
} // namespace

PresetGroup::PresetGroup (AmbyControlProcessor& processor)
    : selector (parameterOf (processor, ambyc::preset))
{
    selector.setComponentID ("presetSelector");
    selector.setSize (170, 31);
    nameField.setComponentID ("soundName");
    saveFileButton.setComponentID ("saveFileButton");
    openFileButton.setComponentID ("openFileButton");
    saveToAmpButton.setComponentID ("saveToAmpButton");

    for (auto* c : std::initializer_list<juce::Component*> { &selector, &nameField, &saveFileButton,
                                                             &openFileButton, &saveToAmpButton })
        addAndMakeVisible (c);
}

int PresetGroup::titleWidth()
{
    return (int) std::ceil (titleFont().getStringWidthFloat (titleText));
}

int PresetGroup::idealWidth() const
{
    return titleWidth() + nameField.getIdealWidth() + 332;
}

void PresetGroup::resized()
{
    const auto t = titleWidth();
    const auto nameWidth = nameField.getIdealWidth();

    selector.setBounds (t + 12, 0, 170, 31);
    nameField.setBounds (t + 194, 0, nameWidth, 26);
    saveFileButton.setBounds (t + nameWidth + 218, 0, 34, 26);
    openFileButton.setBounds (t + nameWidth + 258, 0, 34, 26);
    saveToAmpButton.setBounds (t + nameWidth + 298, 0, 34, 26);
}

void PresetGroup::paint (juce::Graphics& g)
{
    g.setFont (titleFont());
    g.setColour (corla::Palette::strong);
    g.drawText (titleText, juce::Rectangle<float> (0.0f, 0.0f, (float) (titleWidth() + 2), 26.0f),
                juce::Justification::centredLeft, false);
}
