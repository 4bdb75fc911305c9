/*
 * Counts the semitones from the reference pitch to a frequency and rounds them to the nearest
 * note, from which name, octave, cents and target follow.
 */
#include "plugin/TunerNote.h"

#include <algorithm>
#include <cmath>

TunerNote TunerNote::of (double frequency, double reference)
{
    static const char* const names[] { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    reference = std::clamp (reference, lowestReference, highestReference);

    const auto fromA4 = 12.0 * std::log2 (frequency / reference);
    const auto nearest = std::round (fromA4);
    const auto midi = (int) nearest + 69;

    TunerNote n;
    // The second modulo keeps negative numbers in the table: -1 gives 11, "B".
    n.name = names[((midi % 12) + 12) % 12];
    n.octave = (int) std::floor (midi / 12.0) - 1;
    n.cents = (fromA4 - nearest) * 100.0;
    n.target = reference * std::exp2 (nearest / 12.0);
    return n;
}
