#pragma once
// The amplifier's battery gauge: an outline with four bars, one per quarter of charge.

#include <juce_gui_basics/juce_gui_basics.h>

namespace ambyui
{
class BatteryIcon : public juce::Component,
                    public juce::TooltipClient
{
public:
    BatteryIcon() = default;

    /** Lit quarters 0…4, or −1 while the amplifier has not reported its battery. The owner sets
        it and repaints. */
    int level = -1;

    juce::String getTooltip() override;
    void paint (juce::Graphics&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BatteryIcon)
};
} // namespace ambyui
