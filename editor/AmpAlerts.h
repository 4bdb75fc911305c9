#pragma once
// What needs the guitarist's eye on the amp, beside the connection status: a low battery, an
// unplugged guitar, and the G10T transmitter out of its dock, each as a small amber icon with its
// text as a tooltip, shown only while it is so. The values are the engine's system values, which
// this asks the amp for every 10 seconds while it is connected (and when it connects).

#include <juce_gui_basics/juce_gui_basics.h>

class AmpSync;

class AmpAlerts : public juce::Component,
                  public juce::SettableTooltipClient,
                  private juce::Timer
{
public:
    static constexpr int askEveryMs = 10000;
    static constexpr int width = 3 * 18 + 2 * 2;   // three icons

    explicit AmpAlerts (AmpSync&);
    ~AmpAlerts() override;

    struct State
    {
        bool batteryLow = false, guitarUnplugged = false, transmitterOut = false;
        bool operator== (State const& o) const noexcept
        {
            return batteryLow == o.batteryLow && guitarUnplugged == o.guitarUnplugged && transmitterOut == o.transmitterOut;
        }
        bool operator!= (State const& o) const noexcept { return ! (*this == o); }
        bool any() const noexcept { return batteryLow || guitarUnplugged || transmitterOut; }
    };

    /** What the engine knows now (any value not reported yet counts as fine). */
    State read() const;
    State const& shown() const noexcept { return state; }

    /** The texts of what is shown, in order: "Battery low", "Guitar unplugged", "G10T out of dock". */
    juce::StringArray texts() const;

    /** Reads the engine now, and asks the amp when it is time, as the timer does. */
    void update (double nowMs);

    void paint (juce::Graphics&) override;

private:
    void timerCallback() override;

    AmpSync& sync;
    State state;
    bool wasConnected = false;
    double lastAskedMs = -1.0e12;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AmpAlerts)
};
