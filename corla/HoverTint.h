#pragma once
// The hover light shared by the interactive widgets: a colour moved towards the instance's accent.

#include <juce_gui_basics/juce_gui_basics.h>

namespace corla
{
/** The colour a hovered widget moves towards: the accent of the component's look and feel with
    saturation 0.85, or Palette::iconHover when that look and feel is not a corla::LookAndFeel. */
juce::Colour hoverGoal (const juce::Component& component);

/** base towards hoverGoal (component) by amount (0…1). */
juce::Colour hoverTint (const juce::Component& component, juce::Colour base, float amount);
}
