#pragma once
// The per-instance accent hue: each plug-in instance tints its highlights with its own hue, kept
// by the processor and saved with the project under propertyId.

#include <juce_core/juce_core.h>

namespace corla
{
struct InstanceAccent
{
    /** The state property that holds the hue: "accentHue". */
    static const juce::Identifier propertyId;

    /** A hue drawn from the shared random generator: a whole degree 0..359, divided by 360. */
    static float randomHue();
};
} // namespace corla
