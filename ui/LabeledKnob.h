#pragma once
// A knob with its caption above and its value box below, as every section lays its knobs out.

#include "corla/Knob.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace ambyui
{
class LabeledKnob : public juce::Component
{
public:
    /** knobSize: height of the knob's drawing area (50 for effect and system knobs, 44 for the
        amp knobs). The component is 130 × (knobSize + 38). */
    LabeledKnob (const juce::String& label, int knobSize);

    /** The slider itself; sections attach it to its parameter. */
    corla::Knob knob;

    const juce::String& getLabel() const noexcept { return label; }
    /** Changes the caption and repaints it. */
    void setLabel (const juce::String& newLabel);
    int getKnobSize() const noexcept { return knobSize; }

    void resized() override;
    void paint (juce::Graphics&) override;

private:
    juce::String label;
    int knobSize;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LabeledKnob)
};
} // namespace ambyui
