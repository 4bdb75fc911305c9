#pragma once
// A two-way switch between a left and a right choice, the labels on either side of the track.

#include "corla/HoverFade.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace ambyui
{
class ChoiceSwitch : public juce::Component,
                     public juce::SettableTooltipClient
{
public:
    ChoiceSwitch (const juce::String& leftLabel, const juce::String& rightLabel);

    /** Called with the new state after every click: true = the right choice. */
    std::function<void (bool)> onChange;

    /** false selects the left choice, true the right one. The owner may set it directly (no
        callback) and then repaints. */
    bool right = false;

    const corla::HoverFade& getHover() const noexcept { return hover; }

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void enablementChanged() override;

private:
    juce::String leftLabel, rightLabel;
    corla::HoverFade hover;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChoiceSwitch)
};
} // namespace ambyui
