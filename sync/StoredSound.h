#pragma once
// The sound of the selected user preset as the amplifier stores it, kept so that the engine can
// tell whether the current parameters differ from it.

#include "thr/Slots.h"

#include <array>
#include <optional>

struct StoredSound
{
    int preset = 0;                                            // 1..5; 0 = none
    std::array<std::optional<float>, ambyc::numSlots> values;  // plain values; empty where the preset holds none
};
