#pragma once
// Builds the 36 host parameters from the slot table, with their ranges, choices and value texts.

#include "thr/Slots.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace ambyc
{
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

/** The choice texts of a choice slot (preset, amp model, cabinet and the three unit types). */
juce::StringArray choicesOf (int slot);

/** Value texts of the two continuous kinds, as the host and the editor show them. */
juce::String levelText (float value);
float levelFromText (juce::String const& text);
juce::String decibelText (float value);
float decibelFromText (juce::String const& text);
} // namespace ambyc
