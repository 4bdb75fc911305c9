#pragma once
// A check box with its label, as the system overlay shows its on/off settings.

#include "corla/HoverFade.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace ambyui
{
class CheckRow : public juce::Component,
                 public juce::SettableTooltipClient
{
public:
    explicit CheckRow (const juce::String& label);

    /** Called with the new state after every click. */
    std::function<void (bool)> onChange;

    /** The shown state. The owner may set it directly (no callback) and then repaints. */
    bool ticked = false;

    const juce::String& getLabel() const noexcept { return label; }
    const corla::HoverFade& getHover() const noexcept { return hover; }

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void enablementChanged() override;

private:
    juce::String label;
    corla::HoverFade hover;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CheckRow)
};
} // namespace ambyui
