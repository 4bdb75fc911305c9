/*
 * Draws random hues that stay below 1: degree 90 gives 0.25.
 */
#include "corla/InstanceAccent.h"

namespace corla
{
const juce::Identifier InstanceAccent::propertyId { "accentHue" };

float InstanceAccent::randomHue()
{
    return (float) juce::Random::getSystemRandom().nextInt (360) / 360.0f;
}
} // namespace corla
