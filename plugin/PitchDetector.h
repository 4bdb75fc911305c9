#pragma once
// The tuner's ear: finds the pitch of one note in the latest audio of the scope ring, from a bass's
// low E (41 Hz) to a guitar's 24th fret on the high E (1.3 kHz), or finds that there is none (too
// quiet, noise, several notes at once). The method is YIN's: the squared difference of the signal
// and itself a period later, normalised by its running mean, whose first deep dip is the period;
// the dip's place is refined by a parabola through the raw difference around it. A period is only
// taken for a note when the audio has power at its fundamental or its octave.
//
// The difference at every lag comes from the signal's energy and its correlation with itself,
// which one pair of FFTs gives for all lags at once.
//
// Message thread (or any one thread): the buffers are made once for a sample rate, an analysis
// allocates nothing.

#include "plugin/ScopeTap.h"

#include <juce_dsp/juce_dsp.h>

#include <memory>
#include <optional>
#include <vector>

class PitchDetector
{
public:
    static constexpr double lowestFrequency = 38.0;    // a little below the bass's low E
    static constexpr double highestFrequency = 1400.0; // a little above the 24th fret on the high E
    /** Quieter audio (RMS) holds no note worth showing: -54 dBFS. */
    static constexpr float silenceLevel = 0.002f;
    /** A dip of the normalised difference that is not this deep is no single note. */
    static constexpr float clarityThreshold = 0.12f;
    /** The share of the audio's power that a note's fundamental and its octave hold at least: a
        plucked low string's hold 3 % and more. Several notes at once repeat together only at a
        period far longer than any of theirs (an E major chord every 41 Hz), where nothing of the
        audio sounds (under 0.01 %). */
    static constexpr double fundamentalShare = 0.01;

    struct Pitch
    {
        double frequency = 0.0;
        float clarity = 0.0f;   // 1 minus the dip's depth: 1 for a pure tone
    };

    /** The samples an analysis needs at a sample rate. */
    static int samplesNeeded (double sampleRate);

    /** The pitch of the latest samples, or none. samples points at the oldest of count samples;
        fewer than samplesNeeded gives none. */
    std::optional<Pitch> analyse (const float* samples, int count, double sampleRate);

    /** The pitch of the tap's latest samples, or none (a rate of 0, fewer samples than needed). */
    std::optional<Pitch> analyse (ScopeTap const& tap);

private:
    void prepare (double sampleRate);
    /** The share of the newest samples' power at the frequency and its octave. */
    double shareAt (const float* x, double frequency) const;

    double preparedRate = 0.0;
    int window = 0, maxLag = 0, minLag = 0;
    std::vector<float> latest;       // the tap's samples, oldest first
    std::vector<float> newestFirst;  // the samples analysed, newest first
    std::vector<float> difference;   // by lag
    std::vector<float> normalised;   // by lag
    std::vector<float> taper;        // a Hann window over the newest samples, those compared with the lags
    std::unique_ptr<juce::dsp::FFT> fft;        // for the correlation of the window with its lags
    std::vector<float> spectrumA, spectrumB;    // twice the FFT's size each
    std::vector<double> squares;                // running sums of the squared samples
};
