/*
 * Shows the amplifier's system settings as a page of controls and passes the user's edits to the
 * sync engine. Values come in through timerCallback() and refresh(), which looks them up with
 * systemValue() and writes them into the controls without notification. Edits go out through the
 * controls' callbacks to send(), the two menus passing through sendPick() first, since their
 * notifications arrive late. Layout is in fixed pixels for a page 1100 wide, so the captions and
 * boxes in paint() and the bounds in resized() have to be changed together.
 */
#include "editor/SystemOverlay.h"

#include "corla/Fonts.h"
#include "corla/Palette.h"
#include "editor/SectionStyle.h"
#include "plugin/AmbyControlProcessor.h"
#include "sync/AmpSync.h"
#include "ui/Colours.h"

#include <cmath>
#include <mutex>

namespace
{
// The amplifier's system ids as this page uses them.
constexpr unsigned ledId = 2, wirelessModeId = 3, channelId = 4, eqId = 7, blendId = 8, usbOutId = 9,
                   batteryId = 12, dryId = 13, tuningId = 14, ecoId = 15, autoOffId = 17;

/** What the information row shows for a value the amplifier has not reported. */
juce::String dash() { return juce::String::fromUTF8 ("\xe2\x80\x94"); }

// paint() draws the captions with this font and resized() measures the label of dryCheck with it,
// so a change here also changes the width of that row.
juce::Font captionFont() { return corla::Fonts::regular (13.2f).withExtraKerningFactor (0.12f); }

/** A value from the amplifier rounded to a whole number; far-out values are limited first, so
    that nothing overflows. */
int rounded (double value)
{
    // Limiting does not remove a NaN, so callers pass finite values: systemValue() and
    // batteryLevel() both filter the others out first.
    return juce::roundToInt (juce::jlimit (-1.0e6, 1.0e6, value));
}

/** Sets a check row's state without its callback; repaints only a change. */
void show (ambyui::CheckRow& row, bool ticked)
{
    if (row.ticked == ticked)
        return;
    // Writing the field directly leaves onChange uncalled, so a value from the engine is not sent
    // back as an edit.
    row.ticked = ticked;
    row.repaint();
}

void show (ambyui::ChoiceSwitch& choice, bool right)
{
    if (choice.right == right)
        return;
    // As with the check row, onChange is not called, so whatever else it does, such as enabling
    // channelBox, refresh() has to do itself.
    choice.right = right;
    choice.repaint();
}

/** The guitar / music balance as a whole percentage, without a unit: 0.5 shows as 50. */
juce::String blendText (double value)
{
    // The small addition makes up for binary fractions: 0.29 * 100 comes out just below 29 and
    // would be floored to 28. Other values are cut, not rounded, so 0.579 shows as 57.
    return juce::String ((int) std::floor (juce::jlimit (0.0, 1.0, value) * 100.0 + 0.001));
}

/** The USB level in dB with one decimal and a plus sign above zero: "+12.0 dB", "0.0 dB". */
juce::String usbOutText (double value)
{
    auto number = juce::String (value, 1);
    if (number == "-0.0")
        number = "0.0";   // a value just below zero reads as zero, not as minus zero
    // The sign is decided on the value before rounding: 0.04 prints as "0.0 dB" without a plus,
    // 0.06 as "+0.1 dB".
    return (value > 0.05 ? "+" : "") + number + " dB";
}
} // namespace

//==============================================================================
SystemOverlay::SystemOverlay (AmbyControlProcessor& processor)
    : sync (processor.getSync())
{
    // Without keyboard focus keyPressed() would not receive Escape.
    setWantsKeyboardFocus (true);
    // An opaque component promises to cover its whole area, which the fillAll in paint() does;
    // what lies behind is then not drawn.
    setOpaque (true);

    // Knobs: range, value text, double-click value (Alt-click as well), the edit they send.
    ledKnob.knob.setRange (0.0, 127.0, 1.0);
    ledKnob.knob.textFromValueFunction = [] (double v) { return juce::String (juce::roundToInt (v)); };
    ledKnob.knob.setDoubleClickReturnValue (true, 127.0, juce::ModifierKeys::altModifier);

    blendKnob.knob.setRange (0.0, 1.0);
    blendKnob.knob.textFromValueFunction = blendText;
    // The box shows a percentage, so a typed number is one too.
    blendKnob.knob.valueFromTextFunction = [] (const juce::String& t)
    {
        // Reads the leading number and ignores what follows it, so "50 %" gives 0.5. It has to
        // stay the inverse of blendText, or confirming the box unchanged would move the knob.
        return t.initialSectionContainingOnly ("0123456789.,-").getDoubleValue() / 100.0;
    };
    blendKnob.knob.setDoubleClickReturnValue (true, 0.5, juce::ModifierKeys::altModifier);

    usbOutKnob.knob.setRange (-60.0, 12.0);
    usbOutKnob.knob.textFromValueFunction = usbOutText;
    usbOutKnob.knob.setDoubleClickReturnValue (true, 0.0, juce::ModifierKeys::altModifier);

    // These calls come after the ranges and text functions are set, because setUpKnob() rewrites
    // the value box with them.
    setUpKnob (ledKnob, ledId, "Brightness of the light on the front of the amp");
    setUpKnob (blendKnob, blendId, "Guitar / music balance on the line out only");
    setUpKnob (usbOutKnob, usbOutId, "Level of the guitar sent over USB");

    // Switches and check rows: 1 for on (or the right choice), 0 for off.
    tuningSwitch.onChange = [this] (bool focus) { send (tuningId, focus ? 1.0 : 0.0); };
    dryCheck.onChange = [this] (bool on) { send (dryId, on ? 1.0 : 0.0); };
    ecoCheck.onChange = [this] (bool on) { send (ecoId, on ? 1.0 : 0.0); };
    autoOffCheck.onChange = [this] (bool on) { send (autoOffId, on ? 1.0 : 0.0); };

    wirelessSwitch.onChange = [this] (bool manual)
    {
        // The menu follows the switch at once instead of waiting for the amplifier to report the
        // new mode.
        channelBox.setEnabled (manual);   // also while refreshing
        // The mode is sent as 1 for Auto and 2 for Manual, unlike the 0 and 1 of the other
        // switches; refresh() tells them apart at 1.5.
        send (wirelessModeId, manual ? 2.0 : 1.0);
    };

    // Item ids double as the values sent: picking "V Shaped", which has id 2, sends 2.0 under
    // eqId.
    eqBox.onChange = [this] { sendPick (eqMenu, eqId); };
    channelBox.onChange = [this] { sendPick (channelMenu, channelId); };

    backUpButton.onClick = [this] { if (onBackUp != nullptr) onBackUp(); };
    restoreButton.onClick = [this] { if (onRestore != nullptr) onRestore(); };
    closeButton.onClick = [this] { close(); };

    // Menus.
    eqBox.addItem ("Flat", 1);
    eqBox.addItem ("V Shaped", 2);
    eqBox.addItem ("Low Boost", 3);
    for (int channel = 1; channel <= 14; ++channel)
        channelBox.addItem (juce::String (channel), channel);
    styleMenu (eqBox);
    styleMenu (channelBox);
    // Stays disabled until the switch is set to Manual or the amplifier reports that mode.
    channelBox.setEnabled (false);

    // Tooltips.
    tuningSwitch.setTooltip ("Speaker voicing of the amp: Open or Focus");
    dryCheck.setTooltip ("Sends the dry guitar (DI) over USB, for recording");
    eqBox.setTooltip ("EQ of the music played through the amp");
    wirelessSwitch.setTooltip ("Wireless channel of the guitar transmitter: chosen by the amp (Auto) or fixed (Manual)");
    channelBox.setTooltip ("Wireless channel used in Manual mode");
    ecoCheck.setTooltip ("Eco battery charging mode");
    autoOffCheck.setTooltip ("Switches the amp off after a while without use");
    backUpButton.setTooltip ("Save all the presets of the amp to a .thrl6a file");
    restoreButton.setTooltip ("Replace all the presets of the amp with a .thrl6a file");

    // IDs and children, bottom to top.
    struct Child { juce::Component& component; const char* id; };
    const Child children[] {
        { ledKnob, "ledKnob" },           { blendKnob, "blendKnob" },       { usbOutKnob, "usbOutKnob" },
        { tuningSwitch, "tuningSwitch" }, { eqBox, "eqBox" },               { dryCheck, "dryCheck" },
        { wirelessSwitch, "wirelessSwitch" }, { channelBox, "channelBox" }, { ecoCheck, "ecoCheck" },
        { autoOffCheck, "autoOffCheck" }, { battery, "battery" },           { backUpButton, "backUpButton" },
        { restoreButton, "restoreButton" }, { closeButton, "closeButton" },
    };
    for (auto& child : children)
    {
        child.component.setComponentID (child.id);
        addAndMakeVisible (child.component);
    }

    for (auto* button : { &backUpButton, &restoreButton, &closeButton })
        button->setMouseCursor (juce::MouseCursor::PointingHandCursor);

    // No timer is started here, so until one runs the controls change only through a direct call
    // of refresh().
    setVisible (false);
}

SystemOverlay::~SystemOverlay()
{
    // Stops the ticks while the controls still exist; the Timer base is destroyed only after the
    // members.
    stopTimer();
}

void SystemOverlay::setUpKnob (ambyui::LabeledKnob& labeled, unsigned id, const juce::String& tooltip)
{
    auto& knob = labeled.knob;
    // The box may still hold text made before the range and text function were set.
    knob.updateText();
    // The reference to the knob stays valid because the knobs are members of this page, and the
    // callback lives inside the knob itself.
    knob.onValueChange = [this, id, &knob] { send (id, knob.getValue()); };

    // The value box under the knob shows the same tooltip as the knob.
    knob.setTooltip (tooltip);
    for (auto* child : knob.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            label->setTooltip (tooltip);
}

void SystemOverlay::send (unsigned id, double value)
{
    // refresh() already writes without notification; the flag also holds back an edit from any
    // callback that fires during it.
    if (! refreshing)
        sync.setSystem (id, value);
}

void SystemOverlay::sendPick (Menu& menu, unsigned id)
{
    const auto picked = menu.box.getSelectedId();
    if (picked == menu.settled)
        return;   // nothing new: put back before the notification came
    // Settled before sending, so the menu no longer counts as holding an unsent pick and the next
    // refresh() may show the engine's value again, whatever it is by then.
    menu.settled = picked;
    // Id 0 means that no item is selected, so there is no value to send.
    if (picked >= 1)
        send (id, picked);
}

void SystemOverlay::showValue (Menu& menu, int id)
{
    // A pick changes the selected id at once but reaches sendPick() later. If a refresh in between
    // wrote the old value back, sendPick() would find nothing new and the pick would be lost.
    if (menu.box.isPopupActive() || menu.holdsUnsentPick())
        return;
    menu.box.setSelectedId (id, juce::dontSendNotification);
    // Read back rather than copied from id: for an id that is not in the menu, getSelectedId()
    // returns 0. Storing id itself would make the menu look as if it held an unsent pick, and
    // later refreshes would skip it.
    menu.settled = menu.box.getSelectedId();
}

//==============================================================================
std::optional<double> SystemOverlay::systemValue (uint32_t key) const
{
    std::optional<double> value;
    {
        // The value is copied out, so no reference into the map outlives the lock.
        const std::lock_guard<std::mutex> guard (sync.lock);
        const auto found = sync.systemValues.find (key);
        if (found != sync.systemValues.end())
            value = found->second;
    }

    if (value && ! std::isfinite (*value))
        return std::nullopt;   // not a number the controls can show
    return value;
}

int SystemOverlay::batteryLevel (std::optional<double> value)
{
    if (! value || ! std::isfinite (*value))
        return -1;
    // The amplifier's value is one less than the level shown: 0 gives 1 and 3 gives 4. Anything
    // above stays at 4, anything below -1 at 0.
    return juce::jlimit (0, 4, rounded (*value) + 1);
}

void SystemOverlay::refresh()
{
    // The earlier state is put back at the end rather than false, so a nested call does not end
    // the outer one's protection.
    const auto wasRefreshing = refreshing;
    refreshing = true;

    // Knobs, unless the user holds one: the drag wins.
    const std::pair<ambyui::LabeledKnob*, unsigned> knobs[] { { &ledKnob, ledId }, { &blendKnob, blendId },
                                                              { &usbOutKnob, usbOutId } };
    // A value that has not been reported leaves its knob alone. isMouseButtonDown (true) also
    // counts a press on the knob's child components, such as the value box.
    for (auto [labeled, id] : knobs)
        if (const auto v = systemValue (id))
            if (! labeled->knob.isMouseButtonDown (true))
                labeled->knob.setValue (*v, juce::dontSendNotification);

    if (const auto v = systemValue (tuningId))
        show (tuningSwitch, *v > 0.5);
    if (const auto v = systemValue (dryId))
        show (dryCheck, *v > 0.5);

    if (const auto v = systemValue (wirelessModeId))
    {
        show (wirelessSwitch, *v > 1.5);
        channelBox.setEnabled (wirelessSwitch.right);
    }

    if (const auto v = systemValue (channelId))
    {
        // A menu can select only items it has, so a channel beyond the usual 14, say 20, is added
        // first and stays in the list; the index check avoids adding it twice. Zero or less clears
        // the selection.
        const auto channel = rounded (*v);
        if (channel >= 1 && channelBox.indexOfItemId (channel) < 0)
            channelBox.addItem (juce::String (channel), channel);
        showValue (channelMenu, channel >= 1 ? channel : 0);
    }

    if (const auto v = systemValue (ecoId))
        show (ecoCheck, *v > 0.5);
    if (const auto v = systemValue (autoOffId))
        show (autoOffCheck, *v > 0.5);

    // Unlike the channel menu, this one gets no new items: a value other than 1 to 3 leaves it
    // without a selection.
    if (const auto v = systemValue (eqId))
        showValue (eqMenu, rounded (*v));

    // A missing value gives -1, so the gauge also changes when the engine no longer has a battery
    // value.
    const auto level = batteryLevel (systemValue (batteryId));
    if (battery.level != level)
    {
        battery.level = level;
        battery.repaint();
    }

    // Back up and restore need the amplifier, and no other operation running or settling.
    const bool canOperate = sync.getLink().state.load() == thr::ThrLink::State::Connected
                         && ! sync.operationInProgress();
    backUpButton.setEnabled (canOperate);
    restoreButton.setEnabled (canOperate);

    // Only the information row is drawn from live values; the controls repaint themselves.
    repaint (20, 342, 1060, 98);

    refreshing = wasRefreshing;
}

void SystemOverlay::timerCallback()
{
    // The counter is raised before the test, so after a reset to 0 the first request comes on the
    // 40th tick, not on the first.
    if (++ticks % 40 == 0)
        sync.readSystem();
    refresh();
}

void SystemOverlay::close()
{
    stopTimer();
    setVisible (false);
    // Called last, so the owner finds the page already hidden and its timer stopped.
    if (onClose != nullptr)
        onClose();
}

bool SystemOverlay::keyPressed (const juce::KeyPress& key)
{
    // Escape together with a modifier such as Shift is not taken.
    if (key.getKeyCode() == juce::KeyPress::escapeKey && ! key.getModifiers().isAnyModifierKeyDown())
    {
        close();
        return true;
    }
    // Returning false lets JUCE offer the key to the parent components.
    return false;
}

//==============================================================================
juce::String SystemOverlay::firmwareText (uint32_t word)
{
    if (word == 0)
        return dash();

    // Each byte is printed in hexadecimal because its hex digits are the version's digits: for
    // 0x01310061 the second byte, 0x31, has to read "31", where decimal would give "49". The third
    // byte, 0x00, gives "0".
    auto text = juce::String::toHexString ((int) (word >> 24)) + "."
              + juce::String::toHexString ((int) ((word >> 16) & 0xff)) + "."
              + juce::String::toHexString ((int) ((word >> 8) & 0xff));

    // The lowest byte is a suffix only if it is a lower-case letter: 0x61 adds "a", while 0x00
    // adds nothing and leaves "1.31.0".
    const auto letter = (char) (word & 0xff);
    if (letter >= 'a' && letter <= 'z')
        text << juce::String::charToString ((juce::juce_wchar) letter);
    return text;
}

std::array<SystemOverlay::InfoItem, 3> SystemOverlay::informationRow() const
{
    // Looked up before the block below takes the lock: systemValue() locks the same mutex, and a
    // std::mutex must not be locked twice by one thread.
    const auto guitar = systemValue (AmpSync::guitarInputKey);

    std::optional<thr::TransmitterInfo> transmitter;
    {
        const std::lock_guard<std::mutex> guard (sync.lock);
        transmitter = sync.transmitter;
    }

    // The dash remains both when nothing is known of the transmitter and when it is connected but
    // its firmware text is empty.
    auto transmitterText = dash();
    if (transmitter)
    {
        if (! transmitter->connected)
            transmitterText = "not docked to amp";
        else if (transmitter->firmware.isNotEmpty())
            transmitterText = transmitter->firmware;
    }

    return { { { "Firmware", firmwareText (sync.getLink().firmware.load()) },
               { "Guitar input", ! guitar ? dash() : juce::String (*guitar > 0.5 ? "plugged" : "unplugged") },
               { "G10T transmitter", transmitterText } } };
}

//==============================================================================
void SystemOverlay::resized()
{
    // One height serves all three knobs, since they are constructed with the same size.
    const auto knobHeight = ledKnob.getKnobSize() + 38;
    // The row is made as wide as its label needs, so that it can be centred on x = 148, the middle
    // of the AMP box (20 + 128).
    const auto dryWidth = juce::roundToInt (captionFont().getStringWidthFloat (dryCheck.getLabel())) + 24;

    ledKnob.setBounds (83, 112, 130, knobHeight);
    tuningSwitch.setBounds (48, 234, 200, 26);
    dryCheck.setBounds (148 - dryWidth / 2, 292, dryWidth, 20);
    eqBox.setBounds (331, 138, 170, 28);
    // The two knobs of this box have their centres at 366 and 466, 50 pixels to either side of its
    // middle at 416.
    blendKnob.setBounds (301, 182, 130, knobHeight);
    usbOutKnob.setBounds (401, 182, 130, knobHeight);
    wirelessSwitch.setBounds (584, 138, 200, 26);
    channelBox.setBounds (634, 234, 100, 28);
    ecoCheck.setBounds (882, 116, 200, 20);
    autoOffCheck.setBounds (882, 156, 200, 20);
    battery.setBounds (927, 237, 50, 20);
    backUpButton.setBounds (396, 502, 150, 26);
    restoreButton.setBounds (554, 502, 150, 26);
    closeButton.setBounds (510, 568, 80, 26);
}

void SystemOverlay::paint (juce::Graphics& g)
{
    g.fillAll (corla::Palette::background);

    auto box = [&g] (float x, float y, float w, float h)
    {
        // This changes the current colour, so text drawn after a box has to set its own.
        g.setColour (ambyui::Colours::zone);
        g.fillRoundedRectangle (x, y, w, h, 8.0f);
    };

    box (20.0f, 0.0f, 1060.0f, 46.0f);
    paintSectionTitle (g, "SYSTEM", 550.0f, 14.0f);

    const char* titles[] { "AMP", "AUDIO", "WIRELESS", "POWER" };
    for (int i = 0; i < 4; ++i)
    {
        // Each box is 256 wide with a gap of 12, so they start at 20, 288, 556 and 824; the last
        // ends at 1080, level with the wide boxes.
        const auto x = 20.0f + 268.0f * (float) i;
        box (x, 58.0f, 256.0f, 272.0f);
        paintSectionTitle (g, titles[i], x + 128.0f, 76.0f);
    }

    // Set after the titles, because paintSectionTitle() leaves its own font and colour behind.
    g.setFont (captionFont());
    g.setColour (corla::Palette::muted);
    struct Caption { const char* text; juce::Rectangle<float> area; };
    const Caption captions[] {
        { "SPEAKER TUNING", { 48.0f, 208.0f, 200.0f, 15.0f } },
        { "STREAMING EQ", { 331.0f, 112.0f, 170.0f, 15.0f } },
        { "MODE", { 584.0f, 112.0f, 200.0f, 15.0f } },
        { "CHANNEL", { 634.0f, 208.0f, 100.0f, 15.0f } },
        { "BATTERY", { 852.0f, 208.0f, 200.0f, 15.0f } },
    };
    for (auto& c : captions)
        g.drawText (c.text, c.area, juce::Justification::centred, false);

    // refresh() repaints exactly this rectangle; if the box is moved or enlarged, the area there
    // has to follow, or live values would go stale on screen.
    box (20.0f, 342.0f, 1060.0f, 98.0f);
    paintSectionTitle (g, "INFORMATION", 550.0f, 360.0f);

    // The information row: "label: value" pairs centred as a whole, 80 pixels apart.
    const auto row = informationRow();
    const auto font = corla::Fonts::regular (16.0f);
    g.setFont (font);

    float total = 0.0f;
    std::array<std::pair<float, float>, 3> widths;
    for (size_t i = 0; i < row.size(); ++i)
    {
        // Measured with the colon, just as the label is drawn below.
        widths[i] = { font.getStringWidthFloat (row[i].label + ":"), font.getStringWidthFloat (row[i].value) };
        // Only the second and third pair add a gap. Three pairs of 100 + 8 + 60 make 504, plus 160
        // for the gaps is 664, so the row starts at (1100 - 664) / 2 = 218.
        total += widths[i].first + 8.0f + widths[i].second + (i > 0 ? 80.0f : 0.0f);
    }

    auto x = (1100.0f - total) / 2.0f;
    for (size_t i = 0; i < row.size(); ++i)
    {
        const auto [wl, wv] = widths[i];
        g.setColour (corla::Palette::text);
        g.drawText (row[i].label + ":", juce::Rectangle<float> (x, 392.0f, wl + 1.0f, 28.0f),
                    juce::Justification::centredLeft, false);
        g.setColour (corla::Palette::strong);
        g.drawText (row[i].value, juce::Rectangle<float> (x + wl + 8.0f, 392.0f, wv + 1.0f, 28.0f),
                    juce::Justification::centredLeft, false);
        // Advances by the same 8 and 80 that went into total; if they differed, the row would no
        // longer be centred.
        x += wl + 8.0f + wv + 80.0f;
    }

    box (20.0f, 452.0f, 1060.0f, 96.0f);
    paintSectionTitle (g, "BACKUP", 550.0f, 470.0f);
}
