// The synthesised guitar: strings in tune, and a loop that repeats without a click.

#include "demo/GuitarLoop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using ambydemo::GuitarLoop;

namespace
{
/** The fundamental of a ringing string, from the autocorrelation peak between 0.8 and 1.25 times
    the expected period, refined by a parabola through the peak and its neighbours. */
double measuredFrequency (std::vector<float> const& s, double expected, double rate)
{
    const auto period = rate / expected;
    const auto lo = (int) std::floor (period * 0.8), hi = (int) std::ceil (period * 1.25);
    const auto n = (int) s.size() - hi - 1;

    auto correlation = [&] (int lag)
    {
        double sum = 0.0;
        for (int i = 0; i < n; ++i)
            sum += (double) s[(size_t) i] * s[(size_t) (i + lag)];
        return sum;
    };

    int best = lo;
    double bestValue = correlation (lo);
    for (int lag = lo + 1; lag <= hi; ++lag)
        if (const auto v = correlation (lag); v > bestValue)
            best = lag, bestValue = v;

    const auto a = correlation (best - 1), b = bestValue, c = correlation (best + 1);
    const auto shift = 0.5 * (a - c) / (a - 2.0 * b + c);
    return rate / (best + shift);
}
} // namespace

TEST (GuitarLoop, StringsRingAtTheirPitch)
{
    struct Case
    {
        double frequency, rate;
    };
    const Case cases[] { { 82.41, 44100.0 }, { 82.41, 48000.0 }, { 196.0, 48000.0 },
                         { 329.63, 44100.0 }, { 329.63, 96000.0 }, { 440.0, 48000.0 } };
    for (auto const& c : cases)
    {
        SCOPED_TRACE (juce::String (c.frequency) + " Hz at " + juce::String (c.rate));
        const auto string = GuitarLoop::pluck (c.frequency, 1.0, c.rate);
        // Within 0.1 % (under two cents) of the note.
        EXPECT_NEAR (measuredFrequency (string, c.frequency, c.rate) / c.frequency, 1.0, 0.001);
    }
}

TEST (GuitarLoop, RepeatsWithoutAClick)
{
    for (auto rate : { 44100.0, 48000.0 })
    {
        SCOPED_TRACE (rate);
        const auto loop = GuitarLoop::render (rate);
        ASSERT_EQ (loop.getNumChannels(), 2);
        ASSERT_EQ (loop.getNumSamples(), (int) std::lround (GuitarLoop::seconds * rate));
        const auto last = loop.getNumSamples() - 1;

        for (int ch = 0; ch < 2; ++ch)
        {
            const auto* x = loop.getReadPointer (ch);
            std::vector<float> steps;
            float highest = 0.0f;
            for (int i = 0; i < last; ++i)
            {
                steps.push_back (std::abs (x[i + 1] - x[i]));
                highest = std::max (highest, std::abs (x[i]));
            }
            EXPECT_NEAR (highest, GuitarLoop::peak, 0.02f) << "channel " << ch;

            // From the last sample back to the first is a step like any other, not a jump.
            std::sort (steps.begin(), steps.end());
            const auto usual = steps[steps.size() * 999 / 1000];
            EXPECT_LE (std::abs (x[0] - x[last]), usual) << "channel " << ch;
        }
    }
}
