/*
 * Defines three fully opaque dark greys, written as alpha, red, green, blue.
 */
#include "ui/Colours.h"

namespace ambyui
{
const juce::Colour Colours::zone     { 0xff2b2c30 };
const juce::Colour Colours::cell     { 0xff222325 };
const juce::Colour Colours::buttonOn { 0xff303135 };
} // namespace ambyui
