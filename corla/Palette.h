#pragma once
// The named colours of the window. Every widget paints with these (or with colours derived from
// them through juce::Colour's own operations), never with literal values of its own.

#include <juce_graphics/juce_graphics.h>

namespace corla
{
struct Palette
{
    static const juce::Colour background;   // window background
    static const juce::Colour text;         // normal text, knob arcs at rest
    static const juce::Colour muted;        // secondary text, disabled drawing, arrows
    static const juce::Colour strong;       // emphasised text, values
    static const juce::Colour icon;         // icons at rest
    static const juce::Colour iconHover;    // icons under the mouse
    static const juce::Colour surface;      // fields, buttons, tracks, menus
};
} // namespace corla
