/*
 * Draws a switch that follows its parameter: a click only writes the parameter, and the
 * attachment's callback alone sets the state, repaints and tells the owner. Clicks and changes
 * made by the host thus take the same path.
 */
#include "ui/PowerSwitch.h"

#include "corla/Palette.h"
#include "corla/HoverTint.h"

namespace ambyui
{
PowerSwitch::PowerSwitch (juce::RangedAudioParameter& parameter)
    : attachment (parameter,
                  [this] (float value)
                  {
                      on = value > 0.5f;
                      repaint();
                      if (onChange)
                          onChange();
                  },
                  nullptr)
{
    hover.onChange = [this] { repaint(); };
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    // onChange is still empty here, so the owner has to read isOn() for the starting state.
    attachment.sendInitialUpdate();
}

void PowerSwitch::paint (juce::Graphics& g)
{
    const float x = (float) (getWidth() - 30) / 2.0f;
    const float y = (float) (getHeight() - 16) / 2.0f;

    g.setColour (corla::Palette::surface);
    g.fillRoundedRectangle (x, y, 30.0f, 16.0f, 8.0f);

    g.setColour (corla::hoverTint (*this, on ? corla::Palette::strong : corla::Palette::muted, hover.value));
    // The 10-pixel knob keeps 3 pixels from either end of the track: 30 - 3 - 10 = 17 when on.
    g.fillEllipse (x + (on ? 17.0f : 3.0f), y + 3.0f, 10.0f, 10.0f);
}

void PowerSwitch::mouseDown (const juce::MouseEvent&)
{
    // The framework delivers clicks to disabled components too.
    if (! isEnabled())
        return;

    // The state changes only when the parameter reports back.
    attachment.setValueAsCompleteGesture (on ? 0.0f : 1.0f);
}

void PowerSwitch::mouseEnter (const juce::MouseEvent&) { hover.setTarget (isEnabled()); }
void PowerSwitch::mouseExit (const juce::MouseEvent&)  { hover.setTarget (false); }

void PowerSwitch::enablementChanged()
{
    if (! isEnabled())
        hover.setTarget (false);
}
} // namespace ambyui
