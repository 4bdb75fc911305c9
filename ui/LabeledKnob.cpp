/*
 * Stacks a caption and a rotary slider with its value box, and derives the component's size from
 * the knob size.
 */
#include "ui/LabeledKnob.h"

#include "corla/Fonts.h"
#include "corla/Palette.h"

namespace ambyui
{
LabeledKnob::LabeledKnob (const juce::String& labelText, int size)
    : label (labelText), knobSize (size)
{
    knob.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 80, 20);
    // Angles run clockwise from the top: 225 to 495 degrees, a sweep of 270 with the gap at the
    // bottom.
    knob.setRotaryParameters (1.25f * juce::MathConstants<float>::pi,
                              2.75f * juce::MathConstants<float>::pi, true);
    addAndMakeVisible (knob);

    // The caption lets clicks through to whatever lies behind; only the knob takes them.
    setInterceptsMouseClicks (false, true);
    // 18 for the caption plus 20 for the value box; a knob of 50 makes 88.
    setSize (130, knobSize + 38);
}

void LabeledKnob::setLabel (const juce::String& newLabel)
{
    if (newLabel == label)
        return;

    label = newLabel;
    repaint();
}

void LabeledKnob::resized()
{
    knob.setBounds ((getWidth() - 80) / 2, 18, 80, knobSize + 20);
}

void LabeledKnob::paint (juce::Graphics& g)
{
    g.setFont (corla::Fonts::regular (13.2f).withExtraKerningFactor (0.12f));
    g.setColour (corla::Palette::muted);
    g.drawText (label, juce::Rectangle<float> (0.0f, 0.0f, (float) getWidth(), 15.0f),
                juce::Justification::centred, false);
}
} // namespace ambyui
