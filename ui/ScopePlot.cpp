#include "ui/ScopePlot.h"

#include "corla/Fonts.h"
#include "corla/HoverTint.h"
#include "corla/Palette.h"

#include <algorithm>
#include <cstring>

namespace ambyui
{
const juce::Colour ScopePlot::emphasis { 0xff36373b };

ScopePlot::ScopePlot (float viewWidth, float viewHeight) noexcept
    : right (viewWidth - 4.0f),
      bottom (viewHeight - 22.0f),
      width (right - left),
      height (bottom - top)
{
}

void ScopePlot::horizontalLine (juce::Graphics& g, float y, juce::Colour colour) const
{
    if (right <= left)
        return;

    g.setColour (colour);
    g.fillRect (juce::Rectangle<float> (left, (float) juce::roundToInt (y), width, 1.0f));
}

void ScopePlot::verticalLine (juce::Graphics& g, float x, juce::Colour colour) const
{
    if (height <= 0.0f)
        return;

    g.setColour (colour);
    g.fillRect (juce::Rectangle<float> ((float) juce::roundToInt (x), top, 1.0f, height));
}

void ScopePlot::levelLabel (juce::Graphics& g, float y, const juce::String& text)
{
    g.setFont (corla::Fonts::regular (12.0f));
    g.setColour (corla::Palette::muted);
    g.drawText (text, juce::Rectangle<float> (0.0f, y - 7.5f, 25.0f, 15.0f), juce::Justification::centredRight, false);
}

void ScopePlot::unitCaption (juce::Graphics& g)
{
    g.setFont (corla::Fonts::regular (10.2f));
    g.setColour (corla::Palette::muted);
    g.drawText ("dBFS", juce::Rectangle<float> (0.0f, -0.5f, 25.0f, 11.0f), juce::Justification::centredRight, false);
}

juce::Colour ScopePlot::traceColour (const juce::Component& view)
{
    // The same rule as the hover light of the interactive widgets.
    return corla::hoverGoal (view);
}

void ScopePlot::readRing (const ScopeTap& tap, float* dest) noexcept
{
    constexpr uint32_t ringSize = (uint32_t) ScopeTap::ringSize;
    static_assert ((ringSize & (ringSize - 1)) == 0 && ringSize >= 2 * viewSamples,
                   "the ring's index arithmetic needs a power of two that holds twice the view");

    // The oldest sample we want sits viewSamples before the newest, i.e. at written - viewSamples,
    // which modulo the ring is written + (ringSize - viewSamples). The counter wraps at 2^32, a
    // multiple of the ring size, so the index stays right across the wrap.
    const auto written = tap.written();
    const auto start = (size_t) ((written + ringSize - (uint32_t) viewSamples) & (ringSize - 1));
    const auto first = std::min ((size_t) viewSamples, (size_t) ringSize - start);

    const float* ring = tap.ring();
    std::memcpy (dest, ring + start, first * sizeof (float));
    std::memcpy (dest + first, ring, ((size_t) viewSamples - first) * sizeof (float));
}

juce::String ScopePlot::minus (const juce::String& digits)
{
    return juce::String (juce::CharPointer_UTF8 ("\xe2\x88\x92")) + digits;
}
} // namespace ambyui
