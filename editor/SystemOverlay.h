#pragma once
// The page of the amplifier's own settings (front light, speaker voicing, USB and streaming
// options, wireless channel, power options), its battery, a read-only information row and the
// back-up and restore buttons. It covers the main panel below the title bar while open.
//
// The page never talks to the amplifier itself: it shows what the sync engine last read and sends
// every edit through AmpSync::setSystem; an edit shows as the engine's value once the amplifier has
// confirmed it. Message thread only.

#include "ui/BatteryIcon.h"
#include "ui/CheckRow.h"
#include "ui/ChoiceSwitch.h"
#include "ui/LabeledKnob.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

class AmbyControlProcessor;
class AmpSync;

class SystemOverlay : public juce::Component,
                      public juce::Timer
{
public:
    explicit SystemOverlay (AmbyControlProcessor&);
    ~SystemOverlay() override;

    /** Called after the page closed itself (close button or Escape). */
    std::function<void()> onClose;
    /** Called by the back-up button; the owner chooses the file and runs the operation. */
    std::function<void()> onBackUp;
    /** Called by the restore button; the owner chooses the file, confirms and runs the operation. */
    std::function<void()> onRestore;

    ambyui::LabeledKnob ledKnob { "FRONT LED", 50 };
    ambyui::LabeledKnob blendKnob { "GUITAR / AUDIO", 50 };
    ambyui::LabeledKnob usbOutKnob { "USB OUT", 50 };
    ambyui::ChoiceSwitch tuningSwitch { "OPEN", "FOCUS" };
    ambyui::ChoiceSwitch wirelessSwitch { "AUTO", "MANUAL" };
    juce::ComboBox eqBox;
    juce::ComboBox channelBox;
    ambyui::CheckRow dryCheck { "RECORD DRY" };
    ambyui::CheckRow ecoCheck { "ECO RECHARGE" };
    ambyui::CheckRow autoOffCheck { "AUTO POWER OFF" };
    ambyui::BatteryIcon battery;
    juce::TextButton backUpButton { juce::String::fromUTF8 ("BACK UP\xe2\x80\xa6") };
    juce::TextButton restoreButton { juce::String::fromUTF8 ("RESTORE\xe2\x80\xa6") };
    juce::TextButton closeButton { "CLOSE" };

    AmpSync& sync;

    /** True while refresh() writes the engine's values into the controls: edits are not sent then. */
    bool refreshing = false;
    /** Timer ticks since the page was opened; the owner resets it when opening. */
    int ticks = 0;

    /** Copies the engine's values into the controls without sending anything back. A knob held
        with the mouse, a menu whose pop-up is open and a menu holding a pick not yet sent are left
        as they are. */
    void refresh();

    /** Stops the timer, hides the page and calls onClose. */
    void close();

    /** 4 Hz while open: refreshes, and asks the amplifier again every 40th tick (10 s). */
    void timerCallback() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress&) override;

    //==============================================================================
    /** One label and value of the information row. */
    struct InfoItem
    {
        juce::String label, value;
    };

    /** The information row as it is drawn now: firmware, guitar input, wireless transmitter. */
    std::array<InfoItem, 3> informationRow() const;

    /** The amplifier's firmware word as shown: "1.31.0a" for 0x01310061; a dash for 0. */
    static juce::String firmwareText (uint32_t word);

    /** The battery gauge's lit quarters for the amplifier's battery value; -1 without one. */
    static int batteryLevel (std::optional<double> value);

private:
    /** The engine's value under key, the lock held only for the look-up; nothing when it is
        absent or not a finite number. */
    std::optional<double> systemValue (uint32_t key) const;

    /** Sends one edit, unless refresh() is writing the controls. */
    void send (unsigned id, double value);

    /** A menu's pick reaches its onChange asynchronously. settled is the item refresh() last put
        in the menu or the last pick sent; a menu showing another item holds a pick not yet sent. */
    struct Menu
    {
        juce::ComboBox& box;
        int settled = 0;

        bool holdsUnsentPick() const { return box.getSelectedId() != settled; }
    };
    Menu eqMenu { eqBox }, channelMenu { channelBox };

    /** Sends a menu's pick from its onChange. */
    void sendPick (Menu&, unsigned id);

    /** Shows the engine's value in a menu unless its pop-up is open or it holds a pick not yet sent. */
    void showValue (Menu&, int id);

    void setUpKnob (ambyui::LabeledKnob&, unsigned id, const juce::String& tooltip);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SystemOverlay)
};
