#pragma once
// The spectrum analyser: a 4096-point FFT of the latest audio, drawn from 20 Hz to 20 kHz on a
// logarithmic axis and from 0 to −96 dBFS, rising at once and falling smoothly. When the mouse
// rests on it for two seconds it marks the nearest peak and shows its frequency.

#include "plugin/ScopeTap.h"

#include <juce_dsp/juce_dsp.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>
#include <vector>

namespace ambyui
{
struct ScopePlot;

class ScopeSpectrum : public juce::Component,
                      public juce::Timer
{
public:
    static constexpr int fftOrder = 12;
    static constexpr int fftSize = 1 << fftOrder;
    static constexpr int numBins = fftSize / 2 + 1;
    static constexpr float floorDb = -120.0f;        // level of a silent bin
    static constexpr double restMs = 2000.0;         // the mouse rests this long before the read-out
    static constexpr float restRadius = 6.0f;        // moves within this distance still count as resting

    /** Stores the tap; every buffer is allocated here, none on a tick. */
    explicit ScopeSpectrum (const ScopeTap&);

    /** The high-resolution millisecond clock that times the mouse's rest before the read-out. A
        member so that tests can step through the two seconds without waiting for them. */
    std::function<double()> clock = [] { return juce::Time::getMillisecondCounterHiRes(); };

    /** A refined spectral peak. */
    struct Peak
    {
        double frequency;   // Hz
        float level;        // dB
    };

    /** The highest bin in lo … hi (kept inside 1 … levels.size() − 2; the first of equal maxima
        wins), refined by a parabola through it and its neighbours. Nothing when that bin is below
        −90 dB or not strictly above both neighbours (a plateau is no peak). */
    static std::optional<Peak> peakBetween (const std::vector<float>& levels, int lo, int hi, double binWidth);

    /** The read-out's text: "440 Hz", "1.23 kHz", "12.3 kHz". */
    static juce::String readoutText (double frequency);

    /** Width of one FFT bin at the sample rate of the ring's samples (48 kHz's while it is unknown). */
    double binWidth() const;

    /** The smoothed level of each bin 0 … 2048, in dB. */
    const std::vector<float>& getLevels() const noexcept { return levels; }
    bool isHovering() const noexcept { return hovering; }
    bool isReadoutShown() const noexcept { return readoutShown; }

    /** Forgets the mouse: no read-out until it comes to rest on the view again. */
    void clearHover() noexcept;

    void paint (juce::Graphics&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;

    /** Reads the ring, analyses it into the levels, advances the read-out timing, repaints. */
    void timerCallback() override;

private:
    void analyse() noexcept;
    void paintCurve (juce::Graphics&, const ScopePlot&, double bw);
    void paintReadout (juce::Graphics&, const ScopePlot&, double bw);

    const ScopeTap tap;
    juce::dsp::FFT fft { fftOrder };
    std::vector<float> window;     // Hann, not normalised
    std::vector<float> fftData;    // transform work buffer, 2 × fftSize
    std::vector<float> levels;     // smoothed dB per bin
    juce::Point<float> hoverPoint;
    double hoverSince = 0.0;
    bool hovering = false;
    bool readoutShown = false;
    juce::Path curve, area;        // kept between paints so their storage is reused

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScopeSpectrum)
};
} // namespace ambyui
