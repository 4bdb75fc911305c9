#pragma once
// A frequency as a tuner shows it: the nearest note of the equal-tempered scale around a reference
// pitch for the A above middle C, its octave (scientific: A4, the bass's low E is E1) and how many
// cents the frequency is above (+) or below (-) it. Pure; any thread.

#include <juce_core/juce_core.h>

struct TunerNote
{
    static constexpr double lowestReference = 430.0;
    static constexpr double highestReference = 450.0;
    static constexpr double defaultReference = 440.0;

    juce::String name;   // "E", "F#"
    int octave = 0;
    double cents = 0.0;  // -50 to +50
    double target = 0.0; // the note's own frequency

    /** The note nearest a frequency (> 0) at a reference pitch (clamped to 430 to 450 Hz). */
    static TunerNote of (double frequency, double reference = defaultReference);
};
