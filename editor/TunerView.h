#pragma once
// The tuner in the drawer's place (where the scopes and the library open): the note the guitar
// plays, its octave, and how far off it is, on a needle from -50 to +50 cents that settles instead
// of jumping, green within 2 cents. It reads the scope ring 30 times a second on the message
// thread (PitchDetector); with no single note (silence, noise, a chord) it shows none, holding the
// last one for a moment while a note dies away. The reference pitch (430 to 450 Hz) is the
// processor's, kept in the project.

#include "plugin/PitchDetector.h"
#include "plugin/TunerNote.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

class AmbyControlProcessor;

class TunerView : public juce::Component,
                  private juce::Timer
{
public:
    static constexpr int analysesPerSecond = 30;
    /** How long the last note stays after the audio stops holding one. */
    static constexpr double holdMs = 600.0;
    /** Within this many cents the note counts as in tune. */
    static constexpr double inTuneCents = 2.0;

    explicit TunerView (AmbyControlProcessor&);
    ~TunerView() override;

    /** Shown by the panel: analyses start; the panel keeps the scope ring filled meanwhile. */
    void start();
    /** Hidden: analyses stop and the reading goes. */
    void stop();

    /** One analysis, as the timer runs it, at a time in milliseconds. */
    void analyseNow (double nowMs);

    /** The note shown, if any. */
    std::optional<TunerNote> const& shownNote() const noexcept { return note; }
    /** Where the needle points now, in cents. */
    double needleCents() const noexcept { return needle; }

    void paint (juce::Graphics&) override;
    void resized() override;

    juce::TextButton lowerButton { juce::String (juce::CharPointer_UTF8 ("\xe2\x88\x92")) };
    juce::TextButton higherButton { "+" };

private:
    void timerCallback() override;
    void changeReference (double delta);

    AmbyControlProcessor& processor;
    PitchDetector detector;
    std::optional<TunerNote> note;
    double needle = 0.0;
    double lastHeardMs = -1.0e9;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TunerView)
};
