#include "ui/ScopeSignal.h"

#include "corla/Fonts.h"
#include "corla/Palette.h"
#include "ui/ScopePlot.h"

#include <cmath>

namespace ambyui
{
namespace
{
// Half the buffer, so that the search for a crossing has room before the newest trace.
constexpr int maxTrace = ScopePlot::viewSamples / 2;

/** A sample as drawn: beyond ±1 on the edge, a NaN from a broken source on the centre line. */
float onPlot (float v) noexcept
{
    // Tested first because a NaN fails every comparison and would pass through jlimit unchanged.
    if (std::isnan (v))
        return 0.0f;

    return juce::jlimit (-1.0f, 1.0f, v);
}
} // namespace

ScopeSignal::ScopeSignal (const ScopeTap& t)
    : tap (t), samples ((size_t) ScopePlot::viewSamples, 0.0f)
{
    trace.preallocateSpace (3 * maxTrace + 8);
}

int ScopeSignal::traceLength (double sampleRate) noexcept
{
    // Written as a negation so that a NaN rate also takes this branch.
    if (! (sampleRate > 0.0))
        return 960;

    // Compared in double first, so that an absurd rate cannot overflow the conversion.
    const double n = sampleRate * 0.02;
    if (n >= (double) maxTrace)
        return maxTrace;

    // 44.1 kHz gives 882 and 48 kHz 960. The minimum of 16 also keeps the divisor n - 1 in paint
    // above zero.
    return juce::jmax (16, juce::roundToInt (n));
}

int ScopeSignal::triggerStart (const float* s, int n) noexcept
{
    // The limit keeps s[i - 1] inside the buffer: at n = 2048 the search ends at i = 1 and reads
    // s[0].
    n = juce::jlimit (1, maxTrace, n);
    const int size = ScopePlot::viewSamples;

    // Searches backwards, so the latest crossing wins. For n = 960 it tries 3135 down to 2177,
    // else returns 3136; silence has no negative sample and always ends there.
    for (int i = size - n - 1; i >= size - 2 * n + 1; --i)
        if (s[i - 1] < 0.0f && s[i] >= 0.0f)
            return i;

    return size - n;
}

void ScopeSignal::timerCallback()
{
    ScopePlot::readRing (tap, samples.data());
    repaint();
}

void ScopeSignal::paint (juce::Graphics& g)
{
    static const juce::String timeLabels[] = { "0", "5", "10", "15", "20 ms" };
    static const juce::String levelLabels[] = { "0", ScopePlot::minus ("6"), ScopePlot::minus ("12") };
    static const juce::String silence = ScopePlot::minus (juce::String (juce::CharPointer_UTF8 ("\xe2\x88\x9e")));

    const ScopePlot plot ((float) getWidth(), (float) getHeight());
    const float centre = plot.top + plot.height / 2.0f;
    const float half = plot.height / 2.0f;

    g.setFont (corla::Fonts::regular (12.0f));

    // Time grid. The labels are fixed: the axis always reads 0 to 20 ms, even at 192 kHz where
    // the trace holds fewer than 20 ms.
    for (int k = 0; k <= 4; ++k)
    {
        const float x = plot.left + plot.width * (float) k / 4.0f;
        const float y = plot.bottom + 4.0f;
        plot.verticalLine (g, x, corla::Palette::surface);

        g.setColour (corla::Palette::muted);
        if (k == 0)
            g.drawText (timeLabels[k], juce::Rectangle<float> (x, y, 40.0f, 15.0f), juce::Justification::centredLeft, false);
        else if (k < 4)
            g.drawText (timeLabels[k], juce::Rectangle<float> (x - 20.0f, y, 40.0f, 15.0f), juce::Justification::centred, false);
        else
            g.drawText (timeLabels[k], juce::Rectangle<float> (x - 60.0f, y, 60.0f, 15.0f), juce::Justification::centredRight, false);
    }

    // Level lines at 0, −6 and −12 dBFS above and below the centre; 0 dBFS are the plot's edges.
    const float levels[] = { 0.0f, -6.0f, -12.0f };
    for (int i = 0; i < 3; ++i)
    {
        const float a = std::pow (10.0f, levels[i] / 20.0f);
        for (const float y : { centre - half * a, centre + half * a })
        {
            plot.horizontalLine (g, y, corla::Palette::surface);
            ScopePlot::levelLabel (g, y, levelLabels[i]);
        }
    }

    plot.horizontalLine (g, centre, ScopePlot::emphasis);
    ScopePlot::levelLabel (g, centre, silence);
    ScopePlot::unitCaption (g);

    const int n = traceLength (tap.sampleRate());
    const int start = triggerStart (samples.data(), n);

    trace.clear();
    for (int j = 0; j < n; ++j)
    {
        const float x = plot.left + plot.width * (float) j / (float) (n - 1);
        const float y = centre - half * onPlot (samples[(size_t) (start + j)]);
        if (j == 0)
            trace.startNewSubPath (x, y);
        else
            trace.lineTo (x, y);
    }

    g.setColour (ScopePlot::traceColour (*this));
    g.strokePath (trace, juce::PathStrokeType (1.4f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}
} // namespace ambyui
