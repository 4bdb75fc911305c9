/*
 * Places a power switch beside a section title and colours the title by the switch's state. A
 * change of the switch first repaints the title, then goes on to onToggle.
 */
#include "ui/EffectTitle.h"

#include "corla/Fonts.h"
#include "corla/Palette.h"

namespace ambyui
{
EffectTitle::EffectTitle (const juce::String& titleText, juce::RangedAudioParameter& onOffParameter)
    : powerSwitch (onOffParameter), title (titleText)
{
    powerSwitch.onChange = [this]
    {
        repaint();
        if (onToggle)
            onToggle();
    };
    addAndMakeVisible (powerSwitch);
}

void EffectTitle::resized()
{
    powerSwitch.setBounds (0, (getHeight() - 16) / 2, 30, 16);
}

void EffectTitle::paint (juce::Graphics& g)
{
    g.setFont (corla::Fonts::medium (14.5f).withExtraKerningFactor (0.16f));
    g.setColour (powerSwitch.isOn() ? corla::Palette::strong : corla::Palette::muted);
    // The text starts 10 to the right of the 30 wide switch; jmax keeps its width from going
    // negative in a narrow component.
    g.drawText (title, juce::Rectangle<float> (40.0f, 0.0f, (float) juce::jmax (getWidth() - 40, 0), (float) getHeight()),
                juce::Justification::centredLeft, false);
}
} // namespace ambyui
