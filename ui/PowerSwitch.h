#pragma once
// The on/off switch of an effect section, bound to the section's on/off parameter.

#include "corla/HoverFade.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace ambyui
{
class PowerSwitch : public juce::Component
{
public:
    /** parameter: the section's on/off toggle. The state shows the parameter at once. */
    explicit PowerSwitch (juce::RangedAudioParameter& parameter);

    /** Called after the state was updated from the parameter. */
    std::function<void()> onChange;

    /** The parameter's state: value > 0.5. */
    bool isOn() const noexcept { return on; }
    const corla::HoverFade& getHover() const noexcept { return hover; }

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void enablementChanged() override;

private:
    juce::ParameterAttachment attachment;
    corla::HoverFade hover;
    bool on = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PowerSwitch)
};
} // namespace ambyui
