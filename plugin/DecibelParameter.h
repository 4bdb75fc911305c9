#pragma once
// The host parameter of a decibel setting: a continuous range that gives a host back exactly the
// normalised value it set.

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace ambyc
{
/** A continuous parameter over a decibel range that keeps the normalised value as the host set it.

    juce::AudioParameterFloat keeps the plain value as a float, and over a range like -96..0 dB the
    way from a normalised value to the plain float and back is not exact: a VST3 host that reads
    every parameter back after handing over a component state saw the value move. Here the plain
    value is worked out from the normalised one, in double precision and rounded once.

    Text: one decimal place and " dB"; reading takes the leading number of the text. */
class DecibelParameter : public juce::RangedAudioParameter
{
public:
    DecibelParameter (juce::ParameterID const& id, juce::String const& parameterName,
                      float minimumDb, float maximumDb, float defaultDb);

    float getValue() const override;
    void setValue (float newValue) override;
    float getDefaultValue() const override;
    juce::String getText (float normalised, int maximumLength) const override;
    float getValueForText (juce::String const& text) const override;
    juce::NormalisableRange<float> const& getNormalisableRange() const override { return range; }

    /** The plain value of a normalised one, unrounded: exact for every normalised float from 2^-28
        up and for 0, so that normalisedOf (plainOf (v)) gives v back. */
    double plainOf (float normalised) const noexcept;

    /** The normalised value of a plain one, clamped to 0..1; a value that is not a number gives 0. */
    float normalisedOf (double plain) const noexcept;

private:
    const double start, length;
    const juce::NormalisableRange<float> range;
    const float defaultNormalised;
    std::atomic<float> value;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DecibelParameter)
};

} // namespace ambyc
