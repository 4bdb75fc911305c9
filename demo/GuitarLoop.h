#pragma once
// The demo's stand-in for a guitar: four bars of strummed chords (Em, C, G, D) on six plucked
// strings, synthesised with a plucked-string model (a delay line one period long whose content is
// averaged and damped on every pass), rendered once for a sample rate as a seamless stereo loop,
// gently rounded off at its peaks as a pickup into a preamp would.
// Deterministic: the same sample rate gives the same samples.

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace ambydemo
{
struct GuitarLoop
{
    /** Length of the loop: four bars of four beats at 100 beats per minute. */
    static constexpr double seconds = 9.6;

    /** Highest absolute sample value of the rendered loop: a guitar's level at an interface
        input, loud enough to fill the scopes. */
    static constexpr float peak = 0.5f;

    /** The whole loop at this rate: two channels, seconds × rate samples, ready to repeat. */
    static juce::AudioBuffer<float> render (double sampleRate);

    /** One string of the given frequency plucked at the start and left to ring (mono). */
    static std::vector<float> pluck (double frequency, double lengthSeconds, double sampleRate);
};
} // namespace ambydemo
