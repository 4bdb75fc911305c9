#pragma once
// An effect section's title with its power switch at the left; the text dims while the effect is off.

#include "ui/PowerSwitch.h"

#include <functional>

namespace ambyui
{
class EffectTitle : public juce::Component
{
public:
    EffectTitle (const juce::String& title, juce::RangedAudioParameter& onOffParameter);

    /** Called whenever the switch's state changed. */
    std::function<void()> onToggle;

    /** The switch on the section's on/off parameter, a visible child. */
    PowerSwitch powerSwitch;

    const juce::String& getTitle() const noexcept { return title; }

    void resized() override;
    void paint (juce::Graphics&) override;

private:
    juce::String title;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EffectTitle)
};
} // namespace ambyui
