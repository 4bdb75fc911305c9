#pragma once
// What the oscilloscope and the spectrum share: the plot rectangle inside a view, the grid lines,
// the level labels left of the plot, the trace colour, and the copy of the processor's scope ring.

#include "plugin/ScopeTap.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace ambyui
{
struct ScopePlot
{
    /** How many of the ring's newest samples a view copies on each tick. */
    static constexpr int viewSamples = 4096;

    /** The emphasised grid lines: the signal's centre, the spectrum's 0 dBFS and decade lines. */
    static const juce::Colour emphasis;

    /** The plot inside a view of the given size: 30 pixels for the labels on the left, 4 on the
        right, 18 above and 22 below for the time or frequency labels. */
    ScopePlot (float viewWidth, float viewHeight) noexcept;

    const float left = 30.0f, right, top = 18.0f, bottom, width, height;

    /** A 1-pixel line across the plot at y (rounded); nothing when the plot has no width. */
    void horizontalLine (juce::Graphics&, float y, juce::Colour) const;
    /** A 1-pixel line from top to bottom at x (rounded); nothing when the plot has no height. */
    void verticalLine (juce::Graphics&, float x, juce::Colour) const;

    /** A level's number right-aligned left of the plot, centred on its line at y. */
    static void levelLabel (juce::Graphics&, float y, const juce::String& text);
    /** "dBFS" above the level labels. */
    static void unitCaption (juce::Graphics&);

    /** The traces' colour: the instance's accent on the plug-in's look and feel, a light grey on
        any other. */
    static juce::Colour traceColour (const juce::Component& view);

    /** Copies the ring's newest viewSamples samples into dest, oldest first. Takes no lock: the
        tap's acquire load pairs with the audio thread's release store, and a block being written
        while we copy only shows as a torn edge for one frame. */
    static void readRing (const ScopeTap&, float* dest) noexcept;

    /** "−" (U+2212) followed by digits, as the level labels write negative numbers. */
    static juce::String minus (const juce::String& digits);
};
} // namespace ambyui
