#pragma once
// The mark beside the sound's name that says the sound was edited since it was loaded (changed or
// renamed, against the preset as stored or the file it came from): a small amber tag reading
// "EDITED", with a tooltip that says what the sound differs from.

#include <juce_gui_basics/juce_gui_basics.h>

namespace ambyui
{
class EditedMark : public juce::Component,
                   public juce::SettableTooltipClient
{
public:
    EditedMark();

    static constexpr int width = 54;
    static const juce::Colour colour;

    void paint (juce::Graphics&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditedMark)
};
} // namespace ambyui
