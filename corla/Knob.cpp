#include "corla/Knob.h"

#include "corla/Palette.h"

namespace corla
{
Knob::Knob()
{
    setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
    setColour (juce::Slider::textBoxBackgroundColourId, juce::Colours::transparentBlack);
    setColour (juce::Slider::textBoxTextColourId, Palette::strong);
    hover.onChange = [this] { repaint(); };
}

bool Knob::isHeldByAMouseSource() const
{
    for (auto& source : juce::Desktop::getInstance().getMouseSources())
        if (source.getComponentUnderMouse() == this && source.isDragging())
            return true;

    return false;
}

// The framework sends mouse events to disabled components too: a disabled knob never lights.
void Knob::mouseEnter (const juce::MouseEvent& e)
{
    juce::Slider::mouseEnter (e);
    hover.setTarget (isEnabled());
}

void Knob::mouseExit (const juce::MouseEvent& e)
{
    juce::Slider::mouseExit (e);
    hover.setTarget (isEnabled() && isHeldByAMouseSource());
}

void Knob::mouseDown (const juce::MouseEvent& e)
{
    juce::Slider::mouseDown (e);
}

void Knob::mouseDrag (const juce::MouseEvent& e)
{
    // juce::Slider drags only while the slider and all its parents are enabled.
    juce::Slider::mouseDrag (e);
}

void Knob::mouseUp (const juce::MouseEvent& e)
{
    juce::Slider::mouseUp (e);
    hover.setTarget (isEnabled() && isMouseOver (false));
}

void Knob::mouseDoubleClick (const juce::MouseEvent& e)
{
    // juce::Slider returns to the double-click value only while enabled.
    juce::Slider::mouseDoubleClick (e);
}

void Knob::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    juce::Slider::mouseWheelMove (e, wheel);
}

juce::String Knob::getTextFromValue (double value)
{
    return juce::Slider::getTextFromValue (value);
}

void Knob::enablementChanged()
{
    juce::Slider::enablementChanged();

    if (! isEnabled())
        hover.setTarget (false);
}
} // namespace corla
