// The tuner's ear and its reading: test tones across the range in tune to a cent, nothing where
// there is no single note, the ring read across its wrap, and frequencies named as notes.

#include "plugin/PitchDetector.h"
#include "plugin/TunerNote.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
constexpr double twoPi = 6.283185307179586;

/** A tone of these harmonics' levels (1 = the fundamental alone), at level. */
std::vector<float> tone (double frequency, double rate, std::vector<double> const& harmonics = { 1.0 },
                         float level = 0.3f, double seconds = 0.2)
{
    std::vector<float> out ((size_t) (rate * seconds));
    for (size_t i = 0; i < out.size(); ++i)
    {
        double v = 0.0;
        for (size_t h = 0; h < harmonics.size(); ++h)
            v += harmonics[h] * std::sin (twoPi * frequency * (double) (h + 1) * (double) i / rate + 0.3 * (double) h);
        // level scales the sum, not the peak. The six guitar-like harmonics add up to 2.5, so at
        // level 0.3 the signal stays within 0.75. Each harmonic's phase is shifted a further 0.3
        // radians so that they don't all start from zero together.
        out[i] = (float) (level * v);
    }
    return out;
}

// Adds the parts sample by sample. The first sets the length, so the list must not be empty and no
// other part may be shorter.
std::vector<float> mix (std::vector<std::vector<float>> const& parts)
{
    std::vector<float> out (parts[0].size(), 0.0f);
    for (auto const& p : parts)
        for (size_t i = 0; i < out.size(); ++i)
            out[i] += p[i];
    return out;
}

// Distance in hundredths of a semitone, positive when f is higher: 442 Hz against 440 Hz gives
// about 7.85.
double centsBetween (double f, double reference) { return 1200.0 * std::log2 (f / reference); }
} // namespace

TEST (PitchDetector, FindsTestTonesAcrossTheRangeToACent)
{
    const std::vector<double> guitarLike { 1.0, 0.6, 0.4, 0.25, 0.15, 0.1 };
    // The second harmonic is over three times as strong as the fundamental. A detector that
    // followed the strongest component would answer an octave too high, 1200 cents off.
    const std::vector<double> weakFundamental { 0.3, 1.0, 0.7, 0.4 };
    // From E1 to E6. 43.0 and 444.0 lie between the notes of the scale, so an answer rounded to
    // the nearest note would fail.
    const double frequencies[] { 41.2034, 43.0, 55.0, 82.4069, 110.0, 146.832, 196.0, 246.942, 329.628,
                                 440.0, 444.0, 659.255, 987.767, 1046.5, 1318.51 };
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
        for (const double f : frequencies)
            for (auto const* harmonics : { &guitarLike, &weakFundamental })
            {
                SCOPED_TRACE (juce::String (f) + " Hz at " + juce::String (rate) + (harmonics == &guitarLike ? ", guitar-like" : ", weak fundamental"));
                std::vector<double> h = *harmonics;
                if (f > 700.0)
                    h.resize (2);   // a high note's upper harmonics lie beyond what a pickup gives
                const auto samples = tone (f, rate, h);
                PitchDetector detector;
                const auto found = detector.analyse (samples.data(), (int) samples.size(), rate);
                ASSERT_TRUE (found.has_value());
                EXPECT_NEAR (centsBetween (found->frequency, f), 0.0, 1.0);
            }
}

TEST (PitchDetector, FindsNothingWhereThereIsNoSingleNote)
{
    const double rate = 48000.0;
    // The fixed seed gives the same noise on every run. Its amplitude matches the tones' level of
    // 0.3, so it can't be rejected merely for being quiet.
    juce::Random random (27);
    std::vector<float> noise ((size_t) (rate * 0.2));
    for (auto& v : noise)
        v = random.nextFloat() * 0.6f - 0.3f;

    const std::vector<double> strings { 1.0, 0.5, 0.3, 0.2 };
    // The E major chord is a hard case: its notes are close to 4, 5 and 6 times 41.2 Hz, which is
    // itself within the range. The 25 Hz tone lasts longer, 7.5 periods, so that its pitch and not
    // its length decides. The last case has 960 samples, little more than two periods.
    const struct { const char* what; std::vector<float> samples; } cases[] = {
        { "silence", std::vector<float> ((size_t) (rate * 0.2), 0.0f) },
        { "a tone far below a hum's level", tone (110.0, rate, { 1.0 }, 0.0005f) },
        { "white noise", noise },
        { "an E major chord", mix ({ tone (164.814, rate, strings), tone (207.652, rate, strings), tone (246.942, rate, strings) }) },
        { "a C major seventh", mix ({ tone (130.813, rate, strings), tone (164.814, rate, strings), tone (195.998, rate, strings),
                                     tone (246.942, rate, strings) }) },
        { "a note below the range", tone (25.0, rate, { 1.0 }, 0.3f, 0.3) },
        { "too few samples", tone (110.0, rate, { 1.0 }, 0.3f, 0.02) },
    };
    for (auto const& c : cases)
    {
        PitchDetector detector;
        const auto found = detector.analyse (c.samples.data(), (int) c.samples.size(), rate);
        EXPECT_FALSE (found.has_value()) << c.what << ": " << (found ? found->frequency : 0.0) << " Hz";
    }

    // Not a number in the audio is no note either.
    auto broken = tone (110.0, rate);
    // One bad sample among 9600 is enough, since NaN carries through every sum it enters.
    broken[broken.size() - 10] = std::numeric_limits<float>::quiet_NaN();
    PitchDetector detector;
    EXPECT_FALSE (detector.analyse (broken.data(), (int) broken.size(), rate).has_value());
}

TEST (PitchDetector, ReadsTheNewestSamplesOfTheRingAcrossItsWrap)
{
    ScopeTap::Ring ring {};
    std::atomic<uint32_t> written { 0 };
    std::atomic<double> rate { 0.0 };
    // The tap refers to the ring, the counter and the rate, so the later changes to them are seen
    // without building a new one.
    const ScopeTap tap (ring, written, rate);
    PitchDetector detector;
    EXPECT_FALSE (detector.analyse (tap).has_value());   // no audio yet

    // An old note, then a new one written across the counter's wrap at 2^32.
    const auto old = tone (220.0, 48000.0);
    const auto now = tone (329.628, 48000.0);
    // Unsigned arithmetic wraps, so this is 4294964296. After the two tones' 19200 samples the
    // counter stands at 16200.
    uint32_t n = 0u - 3000u;
    for (auto const* part : { &old, &now })
        for (const float v : *part)
            ring[(n++) % (uint32_t) ScopeTap::ringSize] = v;
    // The counter is set once the samples are in place, and it tells the reader where the newest
    // ones end.
    written = n;
    EXPECT_FALSE (detector.analyse (tap).has_value());   // the rate is not known yet
    rate = 48000.0;
    const auto found = detector.analyse (tap);
    ASSERT_TRUE (found.has_value());
    EXPECT_NEAR (centsBetween (found->frequency, 329.628), 0.0, 1.0);
}

TEST (TunerNote, NamesTheNearestNoteAndTheCentsOff)
{
    // Octave numbers change at C, so B3 is followed by C4. 427 Hz is about 52 cents below A4,
    // hence G#4 plus 48. With a reference of 400 raised to 430, 430 Hz reads as A4 exactly;
    // unlimited it would be 125 cents sharp.
    const struct { double frequency, reference; const char* name; int octave; double cents; } cases[] = {
        { 440.0, 440.0, "A", 4, 0.0 },
        { 41.2034, 440.0, "E", 1, 0.0 },
        { 82.4069, 440.0, "E", 2, 0.0 },
        { 1318.51, 440.0, "E", 6, 0.0 },
        { 261.626, 440.0, "C", 4, 0.0 },
        { 246.942, 440.0, "B", 3, 0.0 },
        { 446.0, 440.0, "A", 4, 23.45 },
        { 427.0, 440.0, "G#", 4, 48.08 },                   // nearer G#4 than A4
        { 442.0, 442.0, "A", 4, 0.0 },
        { 440.0, 450.0, "A", 4, -38.91 },
        { 430.0, 400.0, "A", 4, 0.0 },                      // the reference is kept to 430 to 450 Hz
        { 116.54, 440.0, "A#", 2, 0.0 },
    };
    for (auto const& c : cases)
    {
        SCOPED_TRACE (juce::String (c.frequency) + " Hz at A = " + juce::String (c.reference));
        const auto n = TunerNote::of (c.frequency, c.reference);
        EXPECT_EQ (n.name, c.name);
        EXPECT_EQ (n.octave, c.octave);
        // The tolerance covers the table's frequencies, which are rounded to about six digits.
        EXPECT_NEAR (n.cents, c.cents, 0.05);
    }
}
