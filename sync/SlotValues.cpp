/*
 * Converts numbers in both directions between the amplifier and the slots, with the slot's kind
 * choosing the rule. Incoming answers are decoded to a double and then reduced to the slot's
 * range; outgoing continuous values are nudged onto a grid. The nudge and the display step share a
 * tolerance of 0.001 step, so a value just under a step counts as on it in both. Nothing here
 * keeps state.
 */
#include "sync/SlotValues.h"

#include "thr/Requests.h"
#include "thr/UnitTypes.h"

#include <algorithm>
#include <cmath>

namespace ambyc
{
std::optional<double> numberFromAmp (thr::ValueAnswer const& answer)
{
    if (answer.type != thr::tagFloat)
        return (double) answer.value;

    const auto number = (double) thr::bitsToFloat (answer.value);
    if (! std::isfinite (number))
        return std::nullopt;
    return number;
}

float fromAmp (int32_t kind, double value)
{
    // NaN has to go first, since clamping would let it through. Infinities need no such care and
    // end at a limit of the range.
    if (std::isnan (value))
        value = kind == kindDecibels ? -96.0 : 0.0;

    switch (kind)
    {
        case kindPreset:
        case kindAmpModel:
        case kindUnitType:
        case kindChoice:   return (float) std::clamp (std::nearbyint (value), 0.0, 65535.0);
        case kindToggle:   return value > 0.5 ? 1.0f : 0.0f;
        case kindLevel:    return (float) std::clamp (value, 0.0, 1.0);
        case kindDecibels: return (float) std::clamp (value, -96.0, 0.0);
        default:           return 0.0f;
    }
}

float onAmpGrid (int32_t kind, float plain)
{
    // The amplifier truncates onto its grid, so a value a hair below a step would show one step
    // lower. Such a value is lifted just above the step.
    if (kind == kindDecibels)
    {
        // The two floors differ only within 0.001 step below a grid point. For -48.0005, o is
        // about 49.9995 and c is 50, so the value becomes -47.999; -48.5 gives 49 both times and
        // stays.
        const double o = ((double) plain + 96.0) / 0.96;
        const double c = std::floor (o + 0.001);
        if (std::floor (o) < c)
        {
            const auto w = (float) (c * 0.96 - 96.0 + 0.001);
            if (plain < w)
                plain = w;
        }
        return std::clamp (plain, -96.0f, 0.0f);
    }

    if (kind == kindLevel)
    {
        // In float arithmetic, as the level's display step: a value that is exactly k / 100 as
        // a float (what typing "42" gives) stays as it is.
        const float o = plain / 0.01f;
        const float c = std::floor (o + 0.001f);
        if (std::floor (o) < c)
        {
            const float w = c * 0.01f + 0.0001f;
            if (plain < w)
                plain = w;
        }
        return std::clamp (plain, 0.0f, 1.0f);
    }

    return plain;
}

int displayStep (int32_t kind, float plain)
{
    switch (kind)
    {
        case kindPreset:
        case kindAmpModel:
        case kindUnitType:
        case kindChoice:   return (int) std::nearbyint (plain);
        case kindToggle:   return plain > 0.5f ? 1 : 0;
        // The small addend absorbs float error before the floor, so 0.42 shows as 42 and not 41.
        // Decibels count from -96 in the same way: -96 is step 0 and 0 dB is step 100.
        case kindLevel:    return plain < 0.0f ? 0 : (int) std::floor (std::min (plain, 1.0f) * 100.0f + 0.001f);
        case kindDecibels: return (int) std::floor (((double) plain + 96.0) / 0.96 + 0.001);
        default:           return 0;
    }
}

uint32_t typeUnitOf (int slot) noexcept
{
    switch (slot)
    {
        case ampModel:   return 0x10C;
        case fxType:     return 0x10E;
        case echoType:   return 0x111;
        case reverbType: return 0x114;
        default:         return 0;
    }
}

uint32_t typeCodeOf (int slot, float plain) noexcept
{
    const int i = (int) std::lround (plain);
    switch (slot)
    {
        case ampModel:   return thr::ampModelCode (i);
        // Clamping keeps the index inside the four-entry table, so a choice of 7 selects the last
        // entry and a negative one the first.
        case fxType:     return thr::effectTypes[(size_t) std::clamp (i, 0, 3)].code;
        case echoType:   return thr::echoTypes[i > 0 ? 1 : 0].code;
        case reverbType: return thr::reverbTypes[(size_t) std::clamp (i, 0, 3)].code;
        default:         return 0;
    }
}

// The result follows the order of typedUnits, so reordering that array changes the index of each
// unit moved.
int typedUnitIndex (uint32_t unit) noexcept
{
    for (int i = 0; i < 4; ++i)
        if (typedUnits[i] == unit)
            return i;
    return -1;
}

} // namespace ambyc
