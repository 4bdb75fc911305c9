#pragma once
// Puts a preset or file name between typographic quotation marks for the window's messages.

#include <juce_core/juce_core.h>

namespace ambyui
{
/** The text between “ (U+201C) and ” (U+201D). */
juce::String quoted (const juce::String& text);
}
