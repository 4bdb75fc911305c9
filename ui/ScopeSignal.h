#pragma once
// The oscilloscope: the last 20 ms of the audio passing through, started at a rising zero
// crossing so that a steady tone stands still, over level lines in dBFS. It reads the processor's
// scope ring through a tap on its timer (30 Hz while the scope area is shown) and takes no mouse input.

#include "plugin/ScopeTap.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace ambyui
{
class ScopeSignal : public juce::Component,
                    public juce::Timer
{
public:
    /** Only stores the tap; the buffer starts silent. */
    explicit ScopeSignal (const ScopeTap&);

    /** Samples in a trace at this sample rate: 20 ms, at least 16 and at most half the buffer
        (2048, about 10.7 ms at 192 kHz); 960 while the rate is unknown (not positive). */
    static int traceLength (double sampleRate) noexcept;

    /** Where a trace of n samples starts in a buffer of ScopePlot::viewSamples samples: the latest
        rising zero crossing that still leaves n samples after it, else the newest n samples. */
    static int triggerStart (const float* samples, int n) noexcept;

    void paint (juce::Graphics&) override;

    /** Copies the newest samples of the ring, then repaints. */
    void timerCallback() override;

private:
    const ScopeTap tap;
    std::vector<float> samples;   // the ring's newest samples, oldest first
    juce::Path trace;             // kept between paints so its storage is reused

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScopeSignal)
};
} // namespace ambyui
