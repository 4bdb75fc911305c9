#include "plugin/PitchDetector.h"

#include <algorithm>
#include <cmath>

int PitchDetector::samplesNeeded (double sampleRate)
{
    const auto lag = (int) std::ceil (sampleRate / lowestFrequency) + 2;
    return 2 * lag;
}

void PitchDetector::prepare (double sampleRate)
{
    if (sampleRate == preparedRate)
        return;
    preparedRate = sampleRate;
    maxLag = (int) std::ceil (sampleRate / lowestFrequency) + 2;
    minLag = std::max (2, (int) std::floor (sampleRate / highestFrequency));
    window = maxLag;
    latest.assign ((size_t) samplesNeeded (sampleRate), 0.0f);
    newestFirst.assign (latest.size(), 0.0f);
    difference.assign ((size_t) maxLag + 2, 0.0f);
    normalised.assign ((size_t) maxLag + 2, 1.0f);
    int order = 1;
    while ((1 << order) < window + maxLag + 1)
        ++order;
    fft = std::make_unique<juce::dsp::FFT> (order);
    spectrumA.assign ((size_t) (2 << order), 0.0f);
    spectrumB.assign ((size_t) (2 << order), 0.0f);
    squares.assign ((size_t) (window + maxLag + 1), 0.0);

    taper.resize ((size_t) window);
    for (size_t i = 0; i < taper.size(); ++i)
        taper[i] = (float) (0.5 - 0.5 * std::cos (6.283185307179586 * ((double) i + 0.5) / (double) taper.size()));
}

double PitchDetector::shareAt (const float* x, double frequency) const
{
    const auto n = taper.size();
    double total = 0.0, weights = 0.0;
    for (size_t i = 0; i < n; ++i)
    {
        total += (double) taper[i] * x[i] * x[i];
        weights += taper[i];
    }
    if (total <= 0.0)
        return 0.0;
    total /= weights;   // the mean square: a sine's is half its amplitude squared

    double share = 0.0;
    for (const double f : { frequency, 2.0 * frequency })
    {
        // The tapered projection on the frequency, by a rotating phasor.
        const auto step = 6.283185307179586 * f / preparedRate;
        const double stepCos = std::cos (step), stepSin = std::sin (step);
        double c = 1.0, s = 0.0, re = 0.0, im = 0.0;
        for (size_t i = 0; i < n; ++i)
        {
            const double v = (double) taper[i] * x[i];
            re += v * c;
            im -= v * s;
            const double nc = c * stepCos - s * stepSin;
            s = s * stepCos + c * stepSin;
            c = nc;
        }
        share += 2.0 * (re * re + im * im) / (weights * weights);
    }
    return share / total;
}

std::optional<PitchDetector::Pitch> PitchDetector::analyse (ScopeTap const& tap)
{
    const auto rate = tap.sampleRate();
    if (! (rate >= 8000.0 && rate <= 400000.0))
        return std::nullopt;
    prepare (rate);

    const auto needed = (uint32_t) latest.size();
    const auto written = tap.written();
    if (written < needed || needed > (uint32_t) ScopeTap::ringSize)
        return std::nullopt;

    const auto* ring = tap.ring();
    const auto start = written - needed;
    for (uint32_t i = 0; i < needed; ++i)
        latest[i] = ring[(start + i) % (uint32_t) ScopeTap::ringSize];
    return analyse (latest.data(), (int) needed, rate);
}

std::optional<PitchDetector::Pitch> PitchDetector::analyse (const float* samples, int count, double sampleRate)
{
    if (! (sampleRate >= 8000.0 && sampleRate <= 400000.0) || samples == nullptr)
        return std::nullopt;
    if (samples != latest.data())
        prepare (sampleRate);
    const auto needed = samplesNeeded (sampleRate);
    if (count < needed)
        return std::nullopt;
    // Newest first: the window compared with the lags is the latest audio, so a new note is
    // read as soon as the window and one period of it have arrived.
    std::reverse_copy (samples + (count - needed), samples + count, newestFirst.begin());
    const float* x = newestFirst.data();

    // Too quiet to hold a note.
    double energy = 0.0;
    for (int i = 0; i < window; ++i)
        energy += (double) x[i] * x[i];
    if (! std::isfinite (energy) || std::sqrt (energy / window) < silenceLevel)
        return std::nullopt;

    // The squared difference between the window and the window a lag later,
    //   d(lag) = sum x[i]^2 + sum x[i + lag]^2 - 2 sum x[i] x[i + lag]   (i over the window),
    // the last sum for every lag from the spectra of the window and of all samples.
    const auto size = (size_t) fft->getSize();
    const auto span = (size_t) (window + maxLag);
    std::fill (spectrumA.begin(), spectrumA.end(), 0.0f);
    std::fill (spectrumB.begin(), spectrumB.end(), 0.0f);
    std::copy (x, x + window, spectrumA.begin());
    std::copy (x, x + span, spectrumB.begin());
    fft->performRealOnlyForwardTransform (spectrumA.data(), true);
    fft->performRealOnlyForwardTransform (spectrumB.data(), true);
    for (size_t k = 0; k <= size / 2; ++k)
    {
        // conj (A) * B
        const float ar = spectrumA[2 * k], ai = spectrumA[2 * k + 1];
        const float br = spectrumB[2 * k], bi = spectrumB[2 * k + 1];
        spectrumB[2 * k] = ar * br + ai * bi;
        spectrumB[2 * k + 1] = ar * bi - ai * br;
    }
    fft->performRealOnlyInverseTransform (spectrumB.data());   // the correlation by lag, scaled

    squares[0] = 0.0;
    for (size_t i = 0; i < span; ++i)
        squares[i + 1] = squares[i] + (double) x[i] * x[i];
    const double windowEnergy = squares[(size_t) window];

    difference[0] = 0.0f;
    normalised[0] = 1.0f;
    double running = 0.0;
    for (int lag = 1; lag <= maxLag; ++lag)
    {
        const double lagged = squares[(size_t) (lag + window)] - squares[(size_t) lag];
        const double sum = std::max (0.0, windowEnergy + lagged - 2.0 * (double) spectrumB[(size_t) lag]);
        difference[(size_t) lag] = (float) sum;
        running += sum;
        normalised[(size_t) lag] = running > 0.0 ? (float) (sum * lag / running) : 1.0f;
    }

    // The first lag in range whose dip goes below the threshold, then the bottom of that dip.
    int lag = minLag;
    while (lag < maxLag && normalised[(size_t) lag] >= clarityThreshold)
        ++lag;
    if (lag >= maxLag)
        return std::nullopt;
    while (lag + 1 < maxLag && normalised[(size_t) lag + 1] < normalised[(size_t) lag])
        ++lag;
    if (lag + 1 >= maxLag || lag <= minLag)
        return std::nullopt;   // the dip runs off the range: a note outside it

    // A parabola through the raw difference at the bottom and its neighbours.
    const double a = difference[(size_t) lag - 1], b = difference[(size_t) lag], c = difference[(size_t) lag + 1];
    const double curvature = a - 2.0 * b + c;
    const double shift = curvature > 0.0 ? std::clamp (0.5 * (a - c) / curvature, -0.5, 0.5) : 0.0;
    const double period = lag + shift;

    Pitch p;
    p.frequency = sampleRate / period;
    p.clarity = 1.0f - normalised[(size_t) lag];
    if (p.frequency < lowestFrequency || p.frequency > highestFrequency)
        return std::nullopt;
    if (shareAt (x, p.frequency) < fundamentalShare)
        return std::nullopt;   // several notes, repeating together below all of them
    return p;
}
