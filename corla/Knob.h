#pragma once
// A rotary slider that lights up in the instance's accent while the pointer is over it or while
// a drag that began on it continues. The face itself is drawn by corla::LookAndFeel.

#include "corla/HoverFade.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace corla
{
class Knob : public juce::Slider
{
public:
    Knob();

    /** Hover amount; the look and feel tints the value arc and pointer with it. */
    HoverFade hover;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    juce::String getTextFromValue (double value) override;
    void enablementChanged() override;

private:
    /** True while a mouse button that went down on this knob is still held. */
    bool isHeldByAMouseSource() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Knob)
};
} // namespace corla
