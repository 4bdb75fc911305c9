#pragma once
// Audio that tests and benchmarks play through the processor: sines, silence and a strummed guitar
// chord, each a function of the sample's index, and playing one into a processor in blocks.

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <functional>

namespace testsignal
{
/** One sample of a signal by its index since the start of the feed. */
using Signal = std::function<float (juce::int64)>;

inline Signal sine (double frequency, double sampleRate, double amplitude = 1.0)
{
    return [=] (juce::int64 i) {
        return (float) (amplitude * std::sin (juce::MathConstants<double>::twoPi * frequency * (double) i / sampleRate));
    };
}

/** A sine whose period is a whole number of samples, computed from the phase within the period,
    so that equal phases give bit-equal samples however far apart they lie. */
inline Signal periodicSine (int period, double amplitude = 1.0)
{
    return [=] (juce::int64 i) {
        const auto phase = (double) (i % period) / (double) period;
        return (float) (amplitude * std::sin (juce::MathConstants<double>::twoPi * phase));
    };
}

inline Signal silence()
{
    return [] (juce::int64) { return 0.0f; };
}

/** An open E major chord strummed down, E2 B2 E3 G♯3 B3 E4, each string with its overtones dying
    away faster than its fundamental: peaks near 0.9 at the strum, about 0.45 (−7 dBFS) 300 ms on. */
inline Signal guitarChord (double sampleRate)
{
    return [=] (juce::int64 i) {
        static const double strings[] = { 82.41, 123.47, 164.81, 207.65, 246.94, 329.63 };
        double sum = 0.0;
        for (int s = 0; s < 6; ++s)
        {
            const double t = (double) i / sampleRate - 0.012 * s;   // 12 ms between strings
            if (t < 0.0)
                continue;
            for (int h = 1; h <= 10; ++h)
                sum += 0.12 / h * std::exp (-t * (1.5 + 0.8 * h))
                     * std::sin (juce::MathConstants<double>::twoPi * strings[s] * h * t + 0.7 * h);
        }
        return (float) sum;
    };
}

/** Plays numSamples of the signal, from index first on, through processBlock in stereo blocks of
    up to 512, the same on both channels. Returns the index after the last sample played. */
inline juce::int64 play (juce::AudioProcessor& processor, const Signal& signal, int numSamples, juce::int64 first = 0)
{
    juce::AudioBuffer<float> block (2, 512);
    juce::MidiBuffer midi;
    while (numSamples > 0)
    {
        const int n = juce::jmin (512, numSamples);
        block.setSize (2, n, false, false, true);
        for (int i = 0; i < n; ++i)
        {
            const float v = signal (first + i);
            block.setSample (0, i, v);
            block.setSample (1, i, v);
        }
        processor.processBlock (block, midi);
        first += n;
        numSamples -= n;
    }
    return first;
}
} // namespace testsignal
