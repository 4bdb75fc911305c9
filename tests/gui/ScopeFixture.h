#pragma once
// Fixtures for the scope tests: a real processor with the scopes switched on, fed through
// processBlock at a chosen sample rate, signals to feed it (sines, a strummed guitar chord), and
// pixel tests that tell the trace (drawn in a green accent) from the grey grid and labels.

#include "tests/TestProcessor.h"
#include "tests/TestSignals.h"
#include "tests/gui/WidgetHarness.h"
#include "ui/LookAndFeel.h"

#include <cmath>
#include <functional>

namespace scopetest
{
using testsignal::Signal;
using testsignal::sine;
using testsignal::periodicSine;
using testsignal::silence;
using testsignal::guitarChord;

/** A processor on the simulated amp with the scopes switched on, and a look and feel whose green
    accent sets the traces apart from everything grey. */
struct ScopeFixture : ::testing::Test
{
    testsupport::TestProcessor processor;
    widgettest::FixedHue<ambyui::LookAndFeel> lookAndFeel { 1.0f / 3.0f };
    juce::int64 fed = 0;   // samples fed since the last restart

    ScopeFixture() { processor.scopeEnabled = true; }

    /** The host announces a sample rate (0: none yet). */
    void setRate (double rate)
    {
        processor.setRateAndBufferSizeDetails (rate, 512);
        processor.prepareToPlay (rate, 512);
    }

    /** Plays numSamples of the signal through processBlock in stereo blocks of up to 512, the same
        on both channels, continuing from where the last feed stopped. */
    void feed (const Signal& signal, int numSamples)
    {
        fed = testsignal::play (processor, signal, numSamples, fed);
    }

    /** Starts a new signal from index 0 and fills the whole view (4096 samples) with it. */
    void fill (const Signal& signal)
    {
        fed = 0;
        feed (signal, 4096);
    }

    /** The view on black, with this fixture's look and feel. */
    juce::Image render (juce::Component& view, float scale = 1.0f)
    {
        view.setLookAndFeel (&lookAndFeel);
        auto image = lookprobe::snapshot (view, scale);
        view.setLookAndFeel (nullptr);
        return image;
    }
};

/** How far green stands above the other channels: 0 for the greys of grid and labels, about 150
    for the trace's accent, some 20 for the spectrum's faint fill. */
inline int greenness (juce::Colour c)
{
    return (int) c.getGreen() - juce::jmax ((int) c.getRed(), (int) c.getBlue());
}

/** A pixel of a trace's stroke (not its anti-aliased fringe, nor the spectrum's fill). */
inline bool isStroke (juce::Colour c) { return greenness (c) > 60; }

/** Any pixel that carries the trace colour at all. */
inline bool isTinted (juce::Colour c) { return greenness (c) > 2; }

/** A pixel of the read-out (marker and text in Palette::strong): light grey, far above the muted
    labels. */
inline bool isReadout (juce::Colour c)
{
    return juce::jmin (c.getRed(), c.getGreen(), c.getBlue()) > 0x90 && std::abs (greenness (c)) < 12;
}

/** The pixels of image that pass the test. */
inline juce::Array<juce::Point<int>> pixelsWhere (const juce::Image& image, const std::function<bool (juce::Colour)>& test)
{
    juce::Array<juce::Point<int>> found;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (test (image.getPixelAt (x, y)))
                found.add ({ x, y });
    return found;
}

/** The smallest rectangle around the points (empty for none). */
inline juce::Rectangle<int> boundsOf (const juce::Array<juce::Point<int>>& points)
{
    if (points.isEmpty())
        return {};
    auto r = juce::Rectangle<int> (points[0], points[0]).withSize (1, 1);
    for (auto p : points)
        r = r.getUnion (juce::Rectangle<int> (p.x, p.y, 1, 1));
    return r;
}
} // namespace scopetest
