#pragma once
// The demo's own sound library: a few dozen sounds in groups, written into a new folder of the
// system's temporary folder when the demo starts (never into the user's library), and removed with
// everything in it when the demo ends. While it exists, every editor's library drawer shows it.

#include "library/SoundLibrary.h"

#include <juce_core/juce_core.h>

namespace ambydemo
{
class DemoLibrary
{
public:
    DemoLibrary();
    ~DemoLibrary();

    /** The folder, or none when it could not be made (the drawer then says so). */
    juce::File const& getFolder() const noexcept { return folder; }

    /** A tone of the amp's preset files: this amp ("@asset"), effect, echo and reverb, the blocks
        switched on as given, and every other setting at the middle of its range. */
    static juce::var tone (juce::String const& amp, juce::String const& effect, juce::String const& echo,
                           juce::String const& reverb, bool compressor, bool gate, bool effectOn, bool echoOn,
                           bool reverbOn, double drive);

private:
    void fill();

    juce::File folder;

    JUCE_DECLARE_NON_COPYABLE (DemoLibrary)
};
} // namespace ambydemo
