/*
 * Defines the window's opaque colours, written as 0xAARRGGBB. Other files' static initialisers
 * must not read them: initialisation order across files is not fixed.
 */
#include "corla/Palette.h"

namespace corla
{
const juce::Colour Palette::background { 0xff1d1e20 };
const juce::Colour Palette::text       { 0xffa9a9b3 };
const juce::Colour Palette::muted      { 0xff6f7078 };
const juce::Colour Palette::strong     { 0xffe4e4e7 };
const juce::Colour Palette::icon       { 0xff8a8b93 };
const juce::Colour Palette::iconHover  { 0xffdcdce0 };
const juce::Colour Palette::surface    { 0xff26272a };
} // namespace corla
