#pragma once
// The sound the current one is compared with: the selected user preset as the amplifier stores it,
// or the preset file (a library sound's) the current sound was opened from. The engine tells from
// it whether the current parameters, or the current name, differ from what is stored.

#include "thr/Slots.h"

#include <juce_core/juce_core.h>

#include <array>
#include <optional>

struct StoredSound
{
    int preset = 0;                                            // 1..5; 0 = none
    std::array<std::optional<float>, ambyc::numSlots> values;  // plain values; empty where the preset holds none
    juce::File file;                                           // with preset 0: the file the sound was opened from
    juce::String name;                                         // with a file: the name the file holds

    bool fromFile() const noexcept { return preset == 0 && file != juce::File(); }
};
