#pragma once
// What stands on the demo's desk: one simulated THR30II, the Amby Control that talks to it (the
// real processor, on a cable to the simulated amp instead of the USB port), the audio that plays
// the guitar loop through it, and, when asked for, another Amby Control that holds the amp.
//
// The amplifier outlives every processor. Message thread only.

#include "demo/DemoAudio.h"
#include "sim/SimulatedThr30.h"

#include <functional>
#include <memory>

class AmbyControlProcessor;

namespace ambydemo
{
class DemoRig
{
public:
    explicit DemoRig (DemoAudio::Output output = DemoAudio::Output::defaultDevice);
    ~DemoRig();

    /** The amplifier on the desk. */
    thr::SimulatedThr30 amp;
    /** The loop through the processor. */
    DemoAudio audio;

    /** The Amby Control the window shows. It is replaced when another instance takes the amp. */
    AmbyControlProcessor& getProcessor() noexcept { return *processor; }

    /** Whether another Amby Control holds the amp. */
    bool hasOtherInstance() const noexcept { return other != nullptr; }

    /** Opens or closes another Amby Control on the same amp. An instance keeps the amp for as
        long as it lives, so opening the other one first closes the demo's own instance, lets the
        other one claim the amp and then opens the demo's instance anew, which finds the amp taken
        (as an instance opened second in a DAW does). The new instance gets the old one's saved
        state, as a host gives a reopened project its own: the same values, sound name and colour.
        Closing the other one leaves the amp free, and the demo's instance takes it on its next
        try, every 3 seconds, and gives it its sound. */
    void setOtherInstance (bool open);

    /** Called before the demo's processor is deleted, and after its successor was made: the
        window drops and makes its editor. */
    std::function<void()> beforeProcessorGoes, afterProcessorCame;

    /** The name under which this process's instances claim the amp: never the product's own, so
        the demo does not take the real amp from a DAW. Their link keeps the product's intervals
        otherwise (a new try every 3 seconds), so the demo shows the times a user will see. */
    static juce::String claimName();

private:
    std::unique_ptr<AmbyControlProcessor> makeProcessor();

    std::unique_ptr<AmbyControlProcessor> processor;
    std::unique_ptr<AmbyControlProcessor> other;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DemoRig)
};
} // namespace ambydemo
