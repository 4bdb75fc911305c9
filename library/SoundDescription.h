#pragma once
// A sound described in a few words, for the library's list and its search: the amp model, and the
// blocks that are switched on with their types ("Modern Clean · Gate · Chorus · Plate"). Pure; any
// thread.

#include "thr/PresetFile.h"

#include <juce_core/juce_core.h>

namespace library
{
struct SoundDescription
{
    juce::String ampModel;     // "Boutique Crunch"
    juce::StringArray blocks;  // the blocks switched on, in signal order: "Compressor", "Gate", effect, echo and reverb types
    juce::String text;         // the amp model and the blocks, joined by " · "
};

/** Describes the values that opening a preset file would put into the parameters. */
SoundDescription describe (thr::PresetSound const& sound);

} // namespace library
