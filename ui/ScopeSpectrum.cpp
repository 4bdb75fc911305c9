#include "ui/ScopeSpectrum.h"

#include "corla/Fonts.h"
#include "corla/Palette.h"
#include "ui/ScopePlot.h"

#include <algorithm>
#include <cmath>

namespace ambyui
{
namespace
{
static_assert (ScopeSpectrum::fftSize == ScopePlot::viewSamples, "the transform takes the samples a view copies");

constexpr double lowestHz = 20.0;
constexpr double decades = 3.0;                      // 20 Hz … 20 kHz
constexpr float rangeDb = 96.0f;                     // 0 … −96 dBFS from top to bottom
constexpr float pinnedDb = -104.0f;                  // quieter bins are drawn here, out of sight
constexpr float fallPerTick = 0.18f;                 // share of the gap a falling bin closes per tick
constexpr float fullScaleMagnitude = ScopeSpectrum::fftSize / 4;  // a full-scale sine through the Hann window
constexpr float quietestPeakDb = -90.0f;
constexpr float searchRadius = 16.0f;                // the read-out looks this far left and right

/** The frequency at a proportion t of the plot's width, held to 20 Hz … 20 kHz. */
double frequencyAt (double t) noexcept
{
    if (t < 0.0)
        return lowestHz;

    return lowestHz * std::pow (1000.0, std::min (t, 1.0));
}

float xOf (const ScopePlot& plot, double frequency) noexcept
{
    return plot.left + plot.width * (float) (std::log (frequency / lowestHz) / (decades * std::log (10.0)));
}

float yOf (const ScopePlot& plot, float db) noexcept
{
    return plot.top + plot.height * (-db / rangeDb);
}

/** A bin position as an index, held just outside 0 … numBins − 1 so that the conversion cannot
    overflow at an absurd sample rate; the callers limit it further. */
int binIndex (double b) noexcept
{
    return (int) juce::jlimit (-1.0, (double) ScopeSpectrum::numBins + 1.0, b);
}
} // namespace

ScopeSpectrum::ScopeSpectrum (const ScopeTap& t)
    : tap (t),
      window ((size_t) fftSize),
      fftData ((size_t) fftSize * 2, 0.0f),
      levels ((size_t) numBins, floorDb)
{
    juce::dsp::WindowingFunction<float>::fillWindowingTables (window.data(), (size_t) fftSize,
                                                              juce::dsp::WindowingFunction<float>::hann, false);
    curve.preallocateSpace (3 * 256);
    area.preallocateSpace (3 * 256 + 16);
}

double ScopeSpectrum::binWidth() const
{
    const double rate = tap.sampleRate();
    return (rate > 0.0 ? rate : 48000.0) / (double) fftSize;
}

void ScopeSpectrum::clearHover() noexcept
{
    hovering = false;
    readoutShown = false;
}

void ScopeSpectrum::timerCallback()
{
    analyse();

    if (hovering && ! readoutShown && clock() - hoverSince >= restMs)
        readoutShown = true;

    repaint();
}

void ScopeSpectrum::analyse() noexcept
{
    float* data = fftData.data();
    ScopePlot::readRing (tap, data);
    juce::FloatVectorOperations::multiply (data, window.data(), fftSize);

    fft.performRealOnlyForwardTransform (data, true);

    // Bin k's real and imaginary parts sit at 2k and 2k + 1; its magnitude goes to k. Rising k
    // never overwrites a pair still to be read. The rest is cleared for the next tick's copy.
    for (int k = 0; k < numBins; ++k)
        data[k] = std::hypot (data[2 * k], data[2 * k + 1]);
    std::fill (data + numBins, data + 2 * fftSize, 0.0f);

    for (size_t k = 0; k < (size_t) numBins; ++k)
    {
        const float m = data[k] / fullScaleMagnitude;

        // A non-finite sample (a broken source upstream) must not stick in the levels: its
        // frame counts as silence and the next clean frame shows again.
        float d = floorDb;
        if (m > 0.0f && std::isfinite (m))
            d = std::max (floorDb, 20.0f * std::log10 (m));

        auto& level = levels[k];
        level = d > level ? d : level + fallPerTick * (d - level);
    }
}

void ScopeSpectrum::mouseMove (const juce::MouseEvent& e)
{
    if (hovering && e.position.getDistanceFrom (hoverPoint) <= restRadius)
        return;

    // Coming to rest again: the next tick at least restMs from now shows the read-out.
    hoverPoint = e.position;
    hoverSince = clock();
    readoutShown = false;
    hovering = true;
}

void ScopeSpectrum::mouseExit (const juce::MouseEvent&)
{
    clearHover();
    repaint();
}

std::optional<ScopeSpectrum::Peak> ScopeSpectrum::peakBetween (const std::vector<float>& lv, int lo, int hi,
                                                              double bw)
{
    lo = std::max (lo, 1);
    hi = std::min (hi, (int) lv.size() - 2);
    if (hi < lo)
        return std::nullopt;

    int p = lo;
    for (int k = lo + 1; k <= hi; ++k)
        if (lv[(size_t) k] > lv[(size_t) p])
            p = k;

    const float a = lv[(size_t) p - 1], b = lv[(size_t) p], c = lv[(size_t) p + 1];
    if (! (b >= quietestPeakDb && b > a && b > c))
        return std::nullopt;

    // b above both neighbours keeps the denominator negative and the offset within ±0.5 bin.
    const float delta = 0.5f * (a - c) / (a - 2.0f * b + c);
    return Peak { bw * ((double) p + (double) delta), b - 0.25f * (a - c) * delta };
}

juce::String ScopeSpectrum::readoutText (double f)
{
    if (f < 1000.0)
        return juce::String (juce::roundToInt (f)) + " Hz";

    return juce::String (f / 1000.0, f < 10000.0 ? 2 : 1) + " kHz";
}

void ScopeSpectrum::paint (juce::Graphics& g)
{
    struct GridLine
    {
        double frequency;
        const char* label;   // only on the emphasised decades
    };
    static const GridLine frequencyGrid[] = {
        { 20, nullptr }, { 50, nullptr }, { 100, "100" }, { 200, nullptr }, { 500, nullptr },
        { 1000, "1k" }, { 2000, nullptr }, { 5000, nullptr }, { 10000, "10k" }, { 20000, nullptr },
    };
    static const juce::String levelLabels[] = {
        ScopePlot::minus ("12"), ScopePlot::minus ("24"), ScopePlot::minus ("36"), ScopePlot::minus ("48"),
        ScopePlot::minus ("60"), ScopePlot::minus ("72"), ScopePlot::minus ("84"), ScopePlot::minus ("96"),
    };

    const ScopePlot plot ((float) getWidth(), (float) getHeight());
    const double bw = binWidth();

    g.setFont (corla::Fonts::regular (12.0f));

    for (const auto& line : frequencyGrid)
    {
        const float x = xOf (plot, line.frequency);
        plot.verticalLine (g, x, line.label != nullptr ? ScopePlot::emphasis : corla::Palette::surface);

        if (line.label != nullptr)
        {
            g.setColour (corla::Palette::muted);
            g.drawText (line.label, juce::Rectangle<float> (x - 20.0f, plot.bottom + 4.0f, 40.0f, 15.0f),
                        juce::Justification::centred, false);
        }
    }

    plot.horizontalLine (g, plot.top, ScopePlot::emphasis);
    ScopePlot::levelLabel (g, plot.top, "0");
    for (int i = 0; i < 8; ++i)
    {
        const float y = yOf (plot, -12.0f * (float) (i + 1));
        plot.horizontalLine (g, y, corla::Palette::surface);
        ScopePlot::levelLabel (g, y, levelLabels[i]);
    }

    ScopePlot::unitCaption (g);

    if (plot.right >= plot.left)
        paintCurve (g, plot, bw);

    if (readoutShown)
        paintReadout (g, plot, bw);
}

void ScopeSpectrum::paintCurve (juce::Graphics& g, const ScopePlot& plot, double bw)
{
    curve.clear();
    for (int x = (int) plot.left, column = 0; (float) x <= plot.right; x += 2, ++column)
    {
        // The column covers the frequencies one pixel either side of x.
        const double bLo = frequencyAt (((double) x - 1.0 - plot.left) / plot.width) / bw;
        const double bHi = frequencyAt (((double) x + 1.0 - plot.left) / plot.width) / bw;

        float v = floorDb;
        if (bHi - bLo < 1.0)
        {
            // Narrower than a bin (the low end): interpolate between the two nearest bins.
            const int i = juce::jlimit (0, numBins - 2, binIndex (bLo));
            const float t = (float) juce::jlimit (0.0, 1.0, bLo - i);
            v = levels[(size_t) i] + t * (levels[(size_t) i + 1] - levels[(size_t) i]);
        }
        else
        {
            // Several bins: the loudest, so that no narrow peak is lost between columns.
            const int lo = std::max (binIndex (bLo), 0);
            const int hi = std::min (binIndex (std::ceil (bHi)), numBins - 1);
            if (lo <= hi)
                v = *std::max_element (levels.begin() + lo, levels.begin() + hi + 1);
        }

        const float y = v < pinnedDb ? plot.top + plot.height * -pinnedDb / rangeDb
                                     : yOf (plot, std::min (v, 0.0f));
        if (column == 0)
            curve.startNewSubPath ((float) x, y);
        else
            curve.lineTo ((float) x, y);
    }

    area = curve;
    area.lineTo (plot.right, plot.bottom + 4.0f);
    area.lineTo (plot.left, plot.bottom + 4.0f);
    area.closeSubPath();

    // The clip hides the curve of quiet bins, pinned below the bottom edge.
    juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (juce::Rectangle<int> ((int) plot.left, 16, (int) std::ceil (plot.right) - (int) plot.left,
                                              (int) std::ceil (plot.height + 20.0f) - 16));
    const auto colour = ScopePlot::traceColour (*this);
    g.setColour (colour.withAlpha ((juce::uint8) 0x24));
    g.fillPath (area);
    g.setColour (colour.withAlpha ((juce::uint8) 0xe6));
    g.strokePath (curve, juce::PathStrokeType (1.1f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

void ScopeSpectrum::paintReadout (juce::Graphics& g, const ScopePlot& plot, double bw)
{
    const double fLo = frequencyAt (((double) hoverPoint.x - searchRadius - plot.left) / plot.width);
    const double fHi = frequencyAt (((double) hoverPoint.x + searchRadius - plot.left) / plot.width);
    const auto peak = peakBetween (levels, binIndex (std::floor (fLo / bw)), binIndex (std::ceil (fHi / bw)), bw);
    if (! peak.has_value())
        return;

    const float x = xOf (plot, peak->frequency);
    const float y = peak->level < -rangeDb ? plot.bottom : yOf (plot, std::min (peak->level, 0.0f));
    g.setColour (corla::Palette::strong);
    g.fillEllipse (x - 3.5f, y - 3.5f, 7.0f, 7.0f);

    const auto text = readoutText (peak->frequency);
    const auto font = corla::Fonts::medium (14.4f);
    const float w = font.getStringWidthFloat (text) + 2.0f;

    // Inside the plot sideways; above the marker, or below it where there is no room above.
    float centreX = x;
    if (centreX < plot.left + w / 2.0f)
        centreX = plot.left + w / 2.0f;
    else if (centreX > plot.right - w / 2.0f)
        centreX = plot.right - w / 2.0f;
    const float top = y >= 24.0f ? y - 23.0f : y + 7.0f;

    g.setFont (font);
    g.drawText (text, juce::Rectangle<float> (centreX - w / 2.0f, top, w, 16.0f), juce::Justification::centred, false);
}
} // namespace ambyui
