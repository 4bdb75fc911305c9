#pragma once
// The scope area right of the effect sections: the oscilloscope under "OUTPUT SCOPE" and the
// spectrum under "OUTPUT SPECTRUM", each in its own framed box.

#include "ui/ScopeSignal.h"
#include "ui/ScopeSpectrum.h"

#include <juce_gui_basics/juce_gui_basics.h>

class AmbyControlProcessor;

class ScopeArea : public juce::Component
{
public:
    explicit ScopeArea (AmbyControlProcessor&);

    /** The main panel shows the area: both views follow the audio 30 times a second. */
    void startScopes();
    /** The main panel hides it: both views stop, and the spectrum forgets the mouse. */
    void stopScopes();

    void paint (juce::Graphics&) override;
    void resized() override;

    ambyui::ScopeSignal signal;
    ambyui::ScopeSpectrum spectrum;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScopeArea)
};
