#include "plugin/DecibelParameter.h"

#include "plugin/ParameterLayout.h"

#include <algorithm>
#include <cmath>

namespace ambyc
{
namespace
{
double toPlain (double start, double end, double normalised) noexcept
{
    return start + (end - start) * normalised;
}

float toNormalised (double start, double end, double plain) noexcept
{
    const auto v = (plain - start) / (end - start);
    return v >= 0.0 ? (float) std::min (v, 1.0) : 0.0f;   // clamped before it becomes a float; NaN counts as 0
}

juce::NormalisableRange<float> rangeOf (float minimumDb, float maximumDb)
{
    // The range's own conversions are the parameter's, so that code working with the range (the
    // editor's attachments, the value tree) gets the same numbers.
    return { minimumDb, maximumDb,
             [] (float s, float e, float v) { return (float) toPlain (s, e, v); },
             [] (float s, float e, float p) { return toNormalised (s, e, p); } };
}
} // namespace

DecibelParameter::DecibelParameter (juce::ParameterID const& id, juce::String const& parameterName,
                                    float minimumDb, float maximumDb, float defaultDb)
    : RangedAudioParameter (id, parameterName, juce::AudioProcessorParameterWithIDAttributes().withLabel ("dB")),
      start (minimumDb),
      length ((double) maximumDb - minimumDb),
      range (rangeOf (minimumDb, maximumDb)),
      defaultNormalised (toNormalised (minimumDb, maximumDb, defaultDb)),
      value (defaultNormalised)
{
}

float DecibelParameter::getValue() const
{
    return value.load (std::memory_order_relaxed);
}

void DecibelParameter::setValue (float newValue)
{
    if (std::isnan (newValue))
        return;   // not a position on the range: the parameter keeps its value

    value.store (std::clamp (newValue, 0.0f, 1.0f), std::memory_order_relaxed);
}

float DecibelParameter::getDefaultValue() const
{
    return defaultNormalised;
}

juce::String DecibelParameter::getText (float normalised, int) const
{
    return decibelText (convertFrom0to1 (normalised));
}

float DecibelParameter::getValueForText (juce::String const& text) const
{
    return convertTo0to1 (decibelFromText (text));
}

double DecibelParameter::plainOf (float normalised) const noexcept
{
    return start + length * (double) std::clamp (normalised, 0.0f, 1.0f);
}

float DecibelParameter::normalisedOf (double plain) const noexcept
{
    return toNormalised (start, start + length, plain);
}

} // namespace ambyc
