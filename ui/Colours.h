#pragma once
// The plug-in's own colours, on top of corla::Palette.

#include <juce_graphics/juce_graphics.h>

namespace ambyui
{
struct Colours
{
    static const juce::Colour zone;       // section (zone) backgrounds, the dialog box
    static const juce::Colour cell;       // cells of the model matrix
    static const juce::Colour buttonOn;   // icon buttons that are toggled on
};
} // namespace ambyui
