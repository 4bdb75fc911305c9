/*
 * Builds the demo's panel for the simulated amp and keeps it in step with that amp. A handler on a
 * control writes straight to the rig's amp, its audio or its other-instance flag, and refresh()
 * reads the same state back into the controls, so changes made elsewhere show up too. The
 * refreshing flag marks that read-back, so that the knobs and type menus don't send a value they
 * were just given back to the amp. The layout is a fixed set of coordinates shared by resized()
 * and paint().
 */
#include "demo/AmpStrip.h"

#include "corla/Fonts.h"
#include "corla/Palette.h"
#include "demo/DemoRig.h"
#include "editor/SectionStyle.h"
#include "plugin/AmbyControlProcessor.h"
#include "thr/UnitTypes.h"
#include "ui/Colours.h"

#include <algorithm>
#include <cmath>

namespace ambydemo
{
namespace
{
// These unit codes are used both to address the amp and to pick a list in typesOf(), so a new menu
// needs its code in both places.
constexpr uint32_t ampUnit = 0x10C, effectUnit = 0x10E, echoUnit = 0x111, reverbUnit = 0x114;
constexpr uint32_t guitarInputParam = 0x147;   // of the global unit: the guitar input, 1 = plugged
constexpr uint32_t batteryId = 12;
constexpr int fullBattery = 3;   // the amp reports its battery as 0 (low) to 3 (full)

// Four boxes, each with its title 10 pixels below its top and its first row 34 below it.
const juce::Rectangle<int> controlsBox { 0, 40, 320, 264 };
// The boxes are stacked with gaps of 10: 40 + 264 + 10 = 314, 314 + 158 + 10 = 482, 482 + 98 + 10
// = 590. The row constants below are absolute, so making a box taller means moving by hand every
// box and row beneath it.
const juce::Rectangle<int> connectionsBox { 0, 314, 320, 158 };
const juce::Rectangle<int> behaviourBox { 0, 482, 320, 98 };
const juce::Rectangle<int> footBox { 0, 590, 320, 70 };   // ends with the editor's sections, at 660

/** A row of a box: its caption on the left, its control from x = 112 to the box's inner edge. */
juce::Rectangle<int> captionArea (int y) { return { 16, y, 96, 26 }; }
// The right edge is 112 + 192 = 304, which leaves the same margin of 16 inside the 320 wide box as
// the caption has on the left.
juce::Rectangle<int> rowControl (int y) { return { 112, y, 192, 26 }; }

constexpr int knobsRow = 74;
constexpr int memoryRow = 164;
constexpr int connectionRows[] { 348, 378, 408, 438 };   // USB, guitar, transmitter, battery
constexpr int repliesRow = 516;
constexpr int otherInstanceRow = 552;

/** The type menus: a caption above each, two columns, two rows. */
juce::Rectangle<int> typeMenu (int column, int row) { return { 16 + 152 * column, 212 + 52 * row, 136, 26 }; }
// Derived from the menu's own rectangle so that the two move together. The menu at column 1, row 1
// starts at (168, 264); its caption starts at y = 246 and is 15 high, leaving 3 pixels between
// them.
juce::Rectangle<int> typeCaption (int column, int row) { return typeMenu (column, row).translated (0, -18).withHeight (15); }

juce::Font captionFont() { return corla::Fonts::regular (13.2f).withExtraKerningFactor (0.12f); }

juce::String levelText (double v)
{
    // Rounds down, so 0.996 reads 99. The added 0.001 makes up for binary fractions: 0.29 * 100
    // comes out just under 29 and would otherwise read 28.
    return juce::String ((int) std::floor (juce::jlimit (0.0, 1.0, v) * 100.0 + 0.001));
}

// The position in this list is what links a menu to the amp: item id = index + 1. The constructor
// and refresh() both depend on the order being the same on every call. A unit without a list gives
// an empty result.
std::vector<std::pair<uint32_t, juce::String>> typesOf (uint32_t unit)
{
    std::vector<std::pair<uint32_t, juce::String>> out;
    auto add = [&out] (auto const& list)
    {
        for (auto const& t : list)
            out.push_back ({ t.code, t.name });
    };

    switch (unit)
    {
        case ampUnit:
            for (int i = 0; i < thr::numAmpModels; ++i)
                out.push_back ({ thr::ampModelCode (i),
                                 juce::String (thr::ampModelFamily (i)) + " " + thr::ampModelCharacter (i) });
            break;
        case effectUnit: add (thr::effectTypes); break;
        case echoUnit:   add (thr::echoTypes); break;
        case reverbUnit: add (thr::reverbTypes); break;
        default: break;
    }
    return out;
}
} // namespace

// The order matters beyond the layout: refresh() pairs knobs[i] with ampKnobs[i], so the
// constructor must create exactly one knob per entry, in this order.
const std::array<AmpStrip::AmpKnob, 5> AmpStrip::ampKnobs {{
    { ampUnit, 0x58, "GAIN", "ampGainKnob" },
    { ampUnit, 0x4C, "MASTER", "ampMasterKnob" },
    { ampUnit, 0x54, "BASS", "ampBassKnob" },
    { ampUnit, 0x56, "MID", "ampMidKnob" },
    { ampUnit, 0x57, "TREBLE", "ampTrebleKnob" },
}};

AmpStrip::AmpStrip (DemoRig& r)
    : footController (r), rig (r)
{
    // The rig is captured by reference here and kept for the handlers below, so it has to outlive
    // the strip.
    lookAndFeel.hueSource = [&r] { return r.getProcessor().accentHue.load(); };
    setLookAndFeel (&lookAndFeel);

    // The amp's knobs: turning one is what the amp reports as a knob turned on it.
    for (auto const& k : ampKnobs)
    {
        auto labeled = std::make_unique<ambyui::LabeledKnob> (k.label, 44);
        auto& knob = labeled->knob;
        knob.setRange (0.0, 1.0);
        knob.textFromValueFunction = levelText;
        knob.setComponentID (k.componentId);
        knob.setTooltip (juce::String ("The ") + k.label + " knob on the amp");
        // The captured knob reference stays valid after the move into knobs, because the vector
        // holds pointers and the labelled knob itself doesn't change address, even when the vector
        // grows.
        knob.onValueChange = [this, &knob, unit = k.unit, param = k.param]
        {
            if (! refreshing)
                rig.amp.turnKnob (unit, param, (float) knob.getValue());
        };
        addAndMakeVisible (*labeled);
        knobs.push_back (std::move (labeled));
    }

    for (int i = 0; i < 5; ++i)
    {
        auto button = std::make_unique<juce::TextButton> (juce::String (i + 1));
        button->setComponentID ("memoryButton" + juce::String (i + 1));
        button->setTooltip ("Recalls user preset " + juce::String (i + 1) + " on the amp");
        button->setMouseCursor (juce::MouseCursor::PointingHandCursor);
        button->setColour (juce::TextButton::buttonOnColourId, ambyui::Colours::buttonOn.brighter (0.25f));
        button->setColour (juce::TextButton::textColourOnId, corla::Palette::strong);
        button->onClick = [this, i] { rig.amp.recallPreset (i + 1); };
        addAndMakeVisible (*button);
        memoryButtons.push_back (std::move (button));
    }

    const std::pair<juce::ComboBox*, uint32_t> menus[] { { &ampBox, ampUnit }, { &effectBox, effectUnit },
                                                         { &echoBox, echoUnit }, { &reverbBox, reverbUnit } };
    const char* ids[] { "ampBox", "effectBox", "echoBox", "reverbBox" };
    const char* tips[] { "The amp model chosen on the amp", "The modulation effect's type, chosen on the amp",
                         "The echo's type, chosen on the amp", "The reverb's type, chosen on the amp" };
    for (size_t m = 0; m < std::size (menus); ++m)
    {
        auto& [box, unit] = menus[m];
        const auto types = typesOf (unit);
        // Ids start at 1 because a JUCE combo box uses 0 for "nothing selected".
        for (size_t t = 0; t < types.size(); ++t)
            box->addItem (types[t].second, (int) t + 1);
        styleMenu (*box);
        box->setComponentID (ids[m]);
        box->setTooltip (tips[m]);
        // The handler keeps its own copy of the list, so the chosen id maps to the code that stood
        // at that place when the menu was filled: id 3 gives types[2]. The range check drops id 0,
        // which would otherwise index before the start.
        box->onChange = [this, box = box, unit = unit, types]
        {
            const auto id = box->getSelectedId();
            if (! refreshing && id >= 1 && id <= (int) types.size())
                rig.amp.changeType (unit, types[(size_t) id - 1].first);
        };
        addAndMakeVisible (*box);
    }

    usbSwitch.setComponentID ("usbSwitch");
    usbSwitch.setTooltip ("The USB cable between the computer and the amp");
    usbSwitch.right = true;
    usbSwitch.onChange = [this] (bool plugged)
    {
        // The strip remembers the cable's position itself: refresh() sets the switch from
        // usbPlugged, not from the amp's state.
        usbPlugged = plugged;
        if (plugged)
            rig.amp.replug();
        else
            rig.amp.unplug();
    };

    guitarSwitch.setComponentID ("guitarSwitch");
    guitarSwitch.setTooltip ("The guitar's cable in the amp's input jack: pulled out, the loop goes quiet");
    guitarSwitch.onChange = [this] (bool plugged)
    {
        // The jack is recorded in two places, the amp's globals and the audio. refresh() copies
        // the first to the second again, so a change to the global made elsewhere reaches the
        // sound as well.
        rig.amp.modify ([plugged] (thr::Thr30State& s) { s.globals[guitarInputParam] = plugged ? 1u : 0u; });
        rig.audio.setGuitarPlugged (plugged);
    };

    transmitterSwitch.setComponentID ("transmitterSwitch");
    transmitterSwitch.setTooltip ("The G10T wireless transmitter in its dock on the amp");
    transmitterSwitch.onChange = [this] (bool docked)
    {
        rig.amp.modify ([docked] (thr::Thr30State& s) { s.transmitter.docked = docked; });
    };

    battery.setComponentID ("battery");
    drainButton.setComponentID ("drainButton");
    drainButton.setTooltip ("Runs the amp's battery down by a quarter");
    chargeButton.setComponentID ("chargeButton");
    chargeButton.setTooltip ("Charges the amp's battery by a quarter");
    drainButton.onClick = [this] { setBattery (-1); };
    chargeButton.onClick = [this] { setBattery (+1); };

    repliesBox.addItem ("Answered", answered);
    repliesBox.addItem ("Not answered", notAnswered);
    repliesBox.addItem ("Refused", refused);
    styleMenu (repliesBox);
    repliesBox.setComponentID ("repliesBox");
    repliesBox.setTooltip ("How the amp deals with every request from now on: it answers, stays silent "
                           "(the editor notices at its next request) or refuses");
    // Selected without a notification, so building the strip doesn't call setReplies() and clear
    // faults already set on the amp.
    repliesBox.setSelectedId (answered, juce::dontSendNotification);
    repliesBox.onChange = [this] { setReplies (repliesBox.getSelectedId()); };

    otherInstanceCheck.setComponentID ("otherInstanceCheck");
    otherInstanceCheck.setTooltip ("Another Amby Control (say, in a DAW) holds the amp; this one waits "
                                   "and takes it once the other one closes");
    otherInstanceCheck.onChange = [this] (bool open) { rig.setOtherInstance (open); };

    for (auto* c : std::initializer_list<juce::Component*> { &usbSwitch, &guitarSwitch, &transmitterSwitch, &battery,
                                                             &drainButton, &chargeButton, &repliesBox, &otherInstanceCheck,
                                                             &footController })
        addAndMakeVisible (c);
    for (auto* b : { &drainButton, &chargeButton })
        b->setMouseCursor (juce::MouseCursor::PointingHandCursor);
    tooltipWindow.setComponentID ("tooltip");

    // Setting the size triggers resized(), so it comes after all the knobs, buttons and menus
    // exist. The refresh that follows gives them the amp's values before the first timer tick.
    setSize (baseWidth, baseHeight);
    refresh();
    startTimerHz (10);
}

AmpStrip::~AmpStrip()
{
    // The timer stops before the controls go. The look and feel is detached because, as a member,
    // it is destroyed before the Component base that would still refer to it.
    stopTimer();
    setLookAndFeel (nullptr);
}

void AmpStrip::setBattery (int step)
{
    rig.amp.modify ([step] (thr::Thr30State& s)
    {
        // Capped while still unsigned, so a huge stored value can't turn negative in the cast. A
        // stored 7 with step -1 counts as 3 and becomes 2; stepping up from 3 or down from 0
        // changes nothing.
        const auto now = (int) std::min<uint32_t> (s.system[batteryId], fullBattery);
        s.system[batteryId] = (uint32_t) juce::jlimit (0, fullBattery, now + step);
    });
    refresh();
}

void AmpStrip::setReplies (int choice)
{
    using FaultAction = thr::SimulatedThr30::FaultAction;
    // Earlier faults are removed first, so choices replace each other instead of piling up.
    // Nothing more is needed for "Answered", and an unknown id ends up the same way.
    rig.amp.clearFaults();
    if (choice != notAnswered && choice != refused)
        return;

    thr::SimulatedThr30::Fault everyRequest;   // of every kind, every time
    everyRequest.action = choice == notAnswered ? FaultAction::Silence : FaultAction::Refuse;
    rig.amp.addFault (everyRequest);
}

void AmpStrip::refresh()
{
    // One copy of the state serves the whole pass, so all the controls that read it show the same
    // moment.
    const auto amp = rig.amp.state();
    const juce::ScopedValueSetter<bool> quiet (refreshing, true);

    for (size_t i = 0; i < knobs.size(); ++i)
    {
        auto& knob = knobs[i]->knob;
        if (knob.isMouseButtonDown())
            continue;   // the hand on the knob wins
        // A parameter the amp has no value for leaves its knob where it is.
        if (const auto v = amp.value (ampKnobs[i].unit, ampKnobs[i].param))
            knob.setValue (*v, juce::dontSendNotification);
    }

    // The selection counts from 0 here, while recallPreset() is given i + 1. A value outside 0 to
    // 4 lights no button.
    for (size_t i = 0; i < memoryButtons.size(); ++i)
        memoryButtons[i]->setToggleState ((int) i == amp.selected, juce::dontSendNotification);

    const std::pair<juce::ComboBox*, uint32_t> menus[] { { &ampBox, ampUnit }, { &effectBox, effectUnit },
                                                         { &echoBox, echoUnit }, { &reverbBox, reverbUnit } };
    for (auto& [box, unit] : menus)
    {
        // An open menu is left alone so that its selection doesn't change while the user is
        // choosing.
        if (box->isPopupActive())
            continue;
        const auto types = typesOf (unit);
        const auto type = amp.unitType (unit);
        const auto at = std::find_if (types.begin(), types.end(), [&] (auto const& t) { return type && t.first == *type; });
        // A missing or unlisted type selects id 0, which empties the box rather than leaving the
        // previous type showing.
        box->setSelectedId (at == types.end() ? 0 : (int) (at - types.begin()) + 1, juce::dontSendNotification);
    }

    auto setSwitch = [] (ambyui::ChoiceSwitch& s, bool right)
    {
        // Repaints only on a real change, as with the battery and the tick box below, so a
        // repeated refresh with nothing new causes no redraw of them.
        if (s.right != right)
        {
            s.right = right;
            s.repaint();
        }
    };
    setSwitch (usbSwitch, usbPlugged);
    // An absent entry counts as unplugged. The lookup uses find() because the snapshot is const
    // and must not gain an entry.
    const auto guitar = amp.globals.find (guitarInputParam);
    const auto guitarPlugged = guitar != amp.globals.end() && guitar->second != 0;
    setSwitch (guitarSwitch, guitarPlugged);
    rig.audio.setGuitarPlugged (guitarPlugged);
    setSwitch (transmitterSwitch, amp.transmitter.docked);

    const auto charge = amp.system.count (batteryId) != 0 ? (int) std::min<uint32_t> (amp.system.at (batteryId), fullBattery) : 0;
    // The drawn level is one above the charge, so it runs from 1 to 4: charge 2 gives level 3 and
    // leaves both buttons enabled, while charge 0 disables draining and charge 3 disables
    // charging.
    if (battery.level != charge + 1)
    {
        battery.level = charge + 1;
        battery.repaint();
    }
    drainButton.setEnabled (charge > 0);
    chargeButton.setEnabled (charge < fullBattery);

    if (otherInstanceCheck.ticked != rig.hasOtherInstance())
    {
        otherInstanceCheck.ticked = rig.hasOtherInstance();
        otherInstanceCheck.repaint();
    }
    footController.refresh();
}

void AmpStrip::resized()
{
    for (size_t i = 0; i < knobs.size(); ++i)
        knobs[i]->setBounds (32 + 64 * (int) i - 65, knobsRow, 130, knobs[i]->getKnobSize() + 38);

    for (size_t i = 0; i < memoryButtons.size(); ++i)
        memoryButtons[i]->setBounds (112 + 40 * (int) i, memoryRow, 32, 26);

    ampBox.setBounds (typeMenu (0, 0));
    effectBox.setBounds (typeMenu (1, 0));
    echoBox.setBounds (typeMenu (0, 1));
    reverbBox.setBounds (typeMenu (1, 1));

    usbSwitch.setBounds (rowControl (connectionRows[0]));
    guitarSwitch.setBounds (rowControl (connectionRows[1]));
    transmitterSwitch.setBounds (rowControl (connectionRows[2]));
    battery.setBounds (112, connectionRows[3] + 3, 50, 20);
    drainButton.setBounds (178, connectionRows[3], 58, 26);
    chargeButton.setBounds (244, connectionRows[3], 60, 26);

    repliesBox.setBounds (rowControl (repliesRow));
    otherInstanceCheck.setBounds (16, otherInstanceRow, 288, 20);
    footController.setBounds (footBox);
}

void AmpStrip::paint (juce::Graphics& g)
{
    g.fillAll (corla::Palette::background);

    g.setFont (corla::Fonts::regular (14.625f).withExtraKerningFactor (0.12f));
    g.setColour (corla::Palette::text);
    g.drawText ("SIMULATED THR30II", juce::Rectangle<int> (0, 8, 320, 28), juce::Justification::centred, false);

    g.setColour (ambyui::Colours::zone);
    // The fourth box isn't filled here because footController occupies that area.
    for (auto box : { controlsBox, connectionsBox, behaviourBox })
        g.fillRoundedRectangle (box.toFloat(), 8.0f);

    paintSectionTitle (g, "ON THE AMP", 160.0f, (float) controlsBox.getY() + 10.0f);
    paintSectionTitle (g, "CABLES AND POWER", 160.0f, (float) connectionsBox.getY() + 10.0f);
    paintSectionTitle (g, "BEHAVIOUR", 160.0f, (float) behaviourBox.getY() + 10.0f);

    g.setFont (captionFont());
    g.setColour (corla::Palette::muted);
    auto caption = [&g] (const char* text, juce::Rectangle<int> area, juce::Justification j)
    {
        g.drawText (text, area, j, false);
    };
    // The captions take their areas from the same helpers and row constants as resized(), so a
    // moved row keeps its label. They rely on the font and colour set just above.
    caption ("MEMORY", captionArea (memoryRow), juce::Justification::centredLeft);
    caption ("AMP", typeCaption (0, 0), juce::Justification::centred);
    caption ("EFFECT", typeCaption (1, 0), juce::Justification::centred);
    caption ("ECHO", typeCaption (0, 1), juce::Justification::centred);
    caption ("REVERB", typeCaption (1, 1), juce::Justification::centred);
    caption ("USB CABLE", captionArea (connectionRows[0]), juce::Justification::centredLeft);
    caption ("GUITAR", captionArea (connectionRows[1]), juce::Justification::centredLeft);
    caption ("G10T", captionArea (connectionRows[2]), juce::Justification::centredLeft);
    caption ("BATTERY", captionArea (connectionRows[3]), juce::Justification::centredLeft);
    caption ("REQUESTS", captionArea (repliesRow), juce::Justification::centredLeft);
}
} // namespace ambydemo
