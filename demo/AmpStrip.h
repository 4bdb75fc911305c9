#pragma once
// The strip beside the plug-in's window: what a guitarist can do to the amplifier itself. Turn its
// knobs, recall one of its user presets, change its amp model or an effect's type; pull and plug its
// USB cable and the guitar, dock the wireless transmitter, drain and charge its battery; make it
// stop answering or refuse every request; open another Amby Control that holds it. Each action
// goes to the simulated amp only: the editor learns of it the way it would from a real amp. Below
// them, a foot controller sends MIDI to the processor as a host would (FootController).
//
// Laid out at a base size of 340 × 680 pixels and scaled with the editor by the owner. The controls
// follow the amp's state ten times a second, also when the editor changed it. Message thread only.

#include "corla/LocalTooltipWindow.h"
#include "demo/FootController.h"
#include "ui/BatteryIcon.h"
#include "ui/CheckRow.h"
#include "ui/ChoiceSwitch.h"
#include "ui/LabeledKnob.h"
#include "ui/LookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace ambydemo
{
class DemoRig;

class AmpStrip : public juce::Component,
                 private juce::Timer
{
public:
    static constexpr int baseWidth = 340;
    static constexpr int baseHeight = 680;

    /** The amp's own knobs that the strip turns. */
    struct AmpKnob
    {
        uint32_t unit, param;
        const char* label;
        const char* componentId;
    };
    static const std::array<AmpKnob, 5> ampKnobs;

    /** The items of the requests menu. */
    enum Replies : int
    {
        answered = 1,
        notAnswered = 2,
        refused = 3,
    };

    explicit AmpStrip (DemoRig& rig);
    ~AmpStrip() override;

    /** Brings every control in line with the amp, without acting on it (also on a timer). */
    void refresh();

    void paint (juce::Graphics&) override;
    void resized() override;

    ambyui::LookAndFeel lookAndFeel;
    std::vector<std::unique_ptr<ambyui::LabeledKnob>> knobs;           // in the order of ampKnobs
    std::vector<std::unique_ptr<juce::TextButton>> memoryButtons;      // user presets 1 to 5
    juce::ComboBox ampBox, effectBox, echoBox, reverbBox;
    ambyui::ChoiceSwitch usbSwitch { "OUT", "IN" };            // the cable in the amp's USB port
    ambyui::ChoiceSwitch guitarSwitch { "OUT", "IN" };         // the guitar's cable in the input jack
    ambyui::ChoiceSwitch transmitterSwitch { "OUT", "IN" };    // the G10T in its dock on the amp
    ambyui::BatteryIcon battery;
    juce::TextButton drainButton { "DRAIN" };
    juce::TextButton chargeButton { "CHARGE" };
    juce::ComboBox repliesBox;
    ambyui::CheckRow otherInstanceCheck { "ANOTHER AMBY CONTROL" };
    FootController footController;
    corla::LocalTooltipWindow tooltipWindow { *this, 500 };   // the strip's own tips

    /** Whether the USB cable is plugged in (the strip is the one that pulls it). */
    bool usbPlugged = true;

private:
    void timerCallback() override { refresh(); }
    void setBattery (int value);
    void setReplies (int choice);

    DemoRig& rig;
    bool refreshing = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AmpStrip)
};
} // namespace ambydemo
