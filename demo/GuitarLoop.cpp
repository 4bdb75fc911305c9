#include "demo/GuitarLoop.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>

namespace ambydemo
{
namespace
{
constexpr double openStrings[6] { 82.41, 110.0, 146.83, 196.0, 246.94, 329.63 };   // E A D G B E
constexpr double ringSeconds = 6.0;      // time to fall by 60 dB
constexpr double eighthSeconds = 0.3;    // 100 beats per minute
constexpr double firstStrum = 0.05;      // the loop starts just before the first strum
constexpr double tailSeconds = 2.0;      // rendered past the end and folded onto the start
constexpr float drive = 3.0f;            // how hard the loudest strum goes into the rounding

struct Chord
{
    int frets[6];   // per string, low to high; -1: not played
};

constexpr Chord chords[] { { { 0, 2, 2, 0, 0, 0 } },      // Em
                           { { -1, 3, 2, 0, 1, 0 } },     // C
                           { { 3, 2, 0, 0, 0, 3 } },      // G
                           { { -1, -1, 0, 2, 3, 2 } } };  // D

struct Strum
{
    int eighth;       // position in the bar
    bool down;        // down strums sweep every string from the low E, up strums the top four
    float velocity;
};

constexpr Strum pattern[] { { 0, true, 1.0f }, { 2, true, 0.8f }, { 3, false, 0.5f },
                            { 5, false, 0.55f }, { 6, true, 0.85f }, { 7, false, 0.45f } };

/** One string: a delay line one period long (fractional, read with linear interpolation) whose
    two-point average is fed back with a loss per period. */
class PluckedString
{
public:
    /** A string at this rate whose pick noise starts from noiseStart, so every render is the same. */
    PluckedString (double sampleRate, int64_t noiseStart) : rate (sampleRate), random (noiseStart)
    {
        size_t n = 1;
        while (n < (size_t) (rate / 60.0) + 4)
            n <<= 1;
        line.assign (n, 0.0f);
        mask = (int64_t) n - 1;
    }

    /** A new pluck: the excitation (low-passed noise without its mean) goes into the last period
        of the line; what still rang keeps a quarter of its level, as under a pick. */
    void pluck (double frequency, float velocity, float brightness)
    {
        delay = rate / frequency - 0.5;   // the two-point average adds half a sample
        gain = (float) std::pow (0.001, 1.0 / (frequency * ringSeconds));

        const auto period = (int) std::lround (rate / frequency);
        burst.resize ((size_t) period);
        float lowPassed = 0.0f;
        for (auto& b : burst)
        {
            lowPassed += brightness * ((random.nextFloat() * 2.0f - 1.0f) - lowPassed);
            b = lowPassed;
        }
        const auto mean = std::accumulate (burst.begin(), burst.end(), 0.0f) / (float) period;

        for (int k = 0; k < period; ++k)
        {
            auto& s = at (written - period + k);
            s = 0.25f * s + velocity * (burst[(size_t) k] - mean);
        }
    }

    float next()
    {
        const auto out = gain * 0.5f * (read (delay) + read (delay + 1.0));
        at (written++) = out;
        return out;
    }

private:
    float& at (int64_t index) { return line[(size_t) (index & mask)]; }

    /** The output d samples ago (d ≥ 1), between samples by linear interpolation. */
    float read (double d)
    {
        const auto position = (double) written - d;
        const auto i = (int64_t) std::floor (position);
        const auto fraction = (float) (position - (double) i);
        const auto a = at (i), b = at (i + 1);
        return a + fraction * (b - a);
    }

    double rate;
    juce::Random random;
    std::vector<float> line, burst;
    int64_t mask = 0, written = 0;
    double delay = 100.0;
    float gain = 0.0f;
};

struct Pluck
{
    double time;
    double frequency;
    float velocity;
};

/** Every pluck of one string over the four bars, in time order. */
std::vector<Pluck> plucksOf (int string, juce::Random& feel)
{
    std::vector<Pluck> out;
    for (int bar = 0; bar < 4; ++bar)
    {
        const auto fret = chords[bar].frets[string];
        if (fret < 0)
            continue;

        for (auto const& strum : pattern)
        {
            if (! strum.down && string < 2)
                continue;

            // A strum sweeps across the strings: down from the low E, up from the high E.
            const auto sweep = strum.down ? 0.009 * string : 0.007 * (5 - string);
            const auto time = firstStrum + (bar * 8 + strum.eighth) * eighthSeconds + sweep;
            const auto velocity = strum.velocity * (0.9f + 0.2f * feel.nextFloat());
            out.push_back ({ time, openStrings[string] * std::pow (2.0, fret / 12.0), velocity });
        }
    }
    return out;
}
} // namespace

std::vector<float> GuitarLoop::pluck (double frequency, double lengthSeconds, double sampleRate)
{
    PluckedString string (sampleRate, 7);
    string.pluck (frequency, 1.0f, 0.5f);

    std::vector<float> out ((size_t) std::max (0L, std::lround (lengthSeconds * sampleRate)));
    for (auto& s : out)
        s = string.next();
    return out;
}

juce::AudioBuffer<float> GuitarLoop::render (double sampleRate)
{
    const auto loopLength = (int) std::lround (seconds * sampleRate);
    const auto total = loopLength + (int) std::lround (tailSeconds * sampleRate);
    std::vector<float> left ((size_t) total, 0.0f), right ((size_t) total, 0.0f);

    juce::Random feel (1);
    for (int s = 0; s < 6; ++s)
    {
        // The low strings lean left, the high ones right.
        const auto angle = (0.5 + 0.09 * (s - 2.5)) * juce::MathConstants<double>::halfPi;
        const auto toLeft = (float) std::cos (angle), toRight = (float) std::sin (angle);

        PluckedString string (sampleRate, 100 + s);
        const auto plucks = plucksOf (s, feel);
        size_t next = 0;
        for (int n = 0; n < total; ++n)
        {
            while (next < plucks.size() && plucks[next].time * sampleRate <= n)
            {
                string.pluck (plucks[next].frequency, plucks[next].velocity, 0.35f + 0.1f * (float) s / 5.0f);
                ++next;
            }
            const auto v = string.next();
            left[(size_t) n] += toLeft * v;
            right[(size_t) n] += toRight * v;
        }
    }

    // What rings past the end continues at the start, so the loop repeats without a seam.
    for (int n = loopLength; n < total; ++n)
    {
        left[(size_t) (n - loopLength)] += left[(size_t) n];
        right[(size_t) (n - loopLength)] += right[(size_t) n];
    }

    // Rounded off: the loudest sample reaches the drive's knee, the rest keeps its shape.
    float highest = 0.0f;
    for (int n = 0; n < loopLength; ++n)
        highest = std::max ({ highest, std::abs (left[(size_t) n]), std::abs (right[(size_t) n]) });
    const auto toKnee = highest > 0.0f ? drive / highest : 0.0f;
    const auto scale = peak / std::tanh (drive);

    juce::AudioBuffer<float> loop (2, loopLength);
    for (int n = 0; n < loopLength; ++n)
    {
        loop.setSample (0, n, scale * std::tanh (left[(size_t) n] * toKnee));
        loop.setSample (1, n, scale * std::tanh (right[(size_t) n] * toKnee));
    }
    return loop;
}
} // namespace ambydemo
