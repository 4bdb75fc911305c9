// The tuner on the demo's guitar: a clean note plucked after silence is read, in tune, within
// 100 ms of the pluck, with the analysis running at the tuner's 30 Hz on the audio as it arrives in
// blocks; before the pluck nothing is read.

#include "demo/GuitarLoop.h"
#include "plugin/PitchDetector.h"
#include "plugin/TunerNote.h"

#include <gtest/gtest.h>

#include <cmath>

using ambydemo::GuitarLoop;

TEST (TunerOnTheDemoGuitar, ReadsAPluckedNoteWithin100Milliseconds)
{
    const struct { double frequency; const char* name; int octave; } notes[] = {
        { 82.4069, "E", 2 }, { 110.0, "A", 2 }, { 146.832, "D", 3 }, { 196.0, "G", 3 }, { 246.942, "B", 3 }, { 329.628, "E", 4 },
    };
    for (const double rate : { 44100.0, 48000.0 })
        for (auto const& n : notes)
        {
            SCOPED_TRACE (juce::String (n.name) + juce::String (n.octave) + " at " + juce::String (rate));
            const auto silence = (size_t) (0.3 * rate);
            const auto string = GuitarLoop::pluck (n.frequency, 1.0, rate);

            ScopeTap::Ring ring {};
            std::atomic<uint32_t> written { 0 };
            std::atomic<double> tapRate { rate };
            const ScopeTap tap (ring, written, tapRate);
            PitchDetector detector;

            const int block = 256;
            const auto frame = rate / 30.0;
            double nextAnalysis = frame;
            double readAfterMs = -1.0;
            TunerNote reading;
            for (size_t at = 0; at < silence + string.size() && readAfterMs < 0.0; at += block)
            {
                for (size_t i = at; i < at + block; ++i)
                    ring[i % (size_t) ScopeTap::ringSize] = i < silence ? 0.0f : GuitarLoop::peak * string[i - silence];
                written = (uint32_t) (at + block);
                if ((double) written.load() < nextAnalysis)
                    continue;
                nextAnalysis += frame;

                const auto found = detector.analyse (tap);
                if (at + block <= silence)
                {
                    EXPECT_FALSE (found.has_value()) << "a note in the silence";
                    continue;
                }
                if (found)
                {
                    reading = TunerNote::of (found->frequency);
                    readAfterMs = 1000.0 * (double) (at + block - silence) / rate;
                }
            }
            ASSERT_GE (readAfterMs, 0.0) << "never read";
            EXPECT_LE (readAfterMs, 100.0);
            EXPECT_EQ (reading.name, n.name);
            EXPECT_EQ (reading.octave, n.octave);
            EXPECT_NEAR (reading.cents, 0.0, 3.0);   // the synthesised string is in tune to two cents
        }
}
