// Disabled widgets, through the real mouse path: JUCE delivers mouse events to disabled components,
// so each widget must itself refuse them. Disabled on its own or through its group (as the panel
// disables the sections and the preset group while another instance holds the amp), a widget
// changes nothing, starts no gesture the host could see and does not light up; enabled again, it
// works.
#include "ui/CheckRow.h"
#include "ui/ChoiceSwitch.h"
#include "ui/LabeledKnob.h"
#include "ui/LookAndFeel.h"
#include "ui/ModelMatrix.h"
#include "ui/NameField.h"
#include "ui/PowerSwitch.h"
#include "ui/PresetSelector.h"
#include "tests/gui/WidgetHarness.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

using namespace lookprobe;
using namespace widgettest;
using ::testing::IsEmpty;

namespace
{
/** One widget as a user meets it, and what the user could change through it. */
struct Subject
{
    std::unique_ptr<juce::Component> widget;   // what the owner adds to its group
    // Null means that the widget itself takes the mouse.
    juce::Component* control = nullptr;        // the part that takes the mouse (the knob of a labeled knob)
    // Members are destroyed in reverse order, so this one must stay declared below widget. The
    // void pointer hides the type but still runs the right destructor.
    std::shared_ptr<void> binding;             // goes before the widget (the knob's attachment)
    juce::Point<int> spot;                     // widget coordinates: a press here changes the state
    juce::Point<int> dragTo;                   // where a changing drag ends; spot for a click
    // Describes all that a user could change, as one string: comparing it before and after input
    // tells whether anything happened. It may point into the widget and the host, so both must
    // outlive its use.
    std::function<std::string()> state;
    // These point into the widget and are valid as long as the subject owns it.
    std::vector<const corla::HoverFade*> fades;
    // With -1 no host log is kept, and only the state string can show a change.
    int slot = -1;                             // the parameter it edits, if any
};

// Gain starts at 0.2, so a drag upwards and the double-click reset to 0.5 would both show. The
// host is captured by reference and must outlive the subject.
Subject labeledKnob (ParameterHost& host)
{
    host.set (ambyc::gain, 0.2f);
    auto w = std::make_unique<ambyui::LabeledKnob> ("GAIN", 50);
    auto& knob = w->knob;
    knob.setDoubleClickReturnValue (true, 0.5);

    Subject s;
    s.binding = std::make_shared<juce::SliderParameterAttachment> (host.parameter (ambyc::gain), knob);
    s.control = &knob;
    // The middle of the knob's drawing area in widget coordinates: the slider starts at (25, 18)
    // and that area is 80 x 50, giving 65 and 43, here 4 lower.
    s.spot = { 65, 47 };
    s.dragTo = { 120, 10 };          // up and to the right raises the value
    s.state = [&host] { return "gain " + std::to_string (host.get (ambyc::gain)); };
    s.fades = { &knob.hover };
    s.slot = ambyc::gain;
    // Moved last, because w is empty afterwards. The widget stays at the same address, so the
    // pointers to the knob and its fade remain valid.
    s.widget = std::move (w);
    return s;
}

// A press on another slot changes the parameter and one on the current slot reports a reselect.
// The state holds both, so neither kind can slip through.
Subject presetSelector (ParameterHost& host)
{
    host.set (ambyc::preset, 2.0f);
    auto w = std::make_unique<ambyui::PresetSelector> (host.parameter (ambyc::preset));
    w->setSize (170, 31);
    // Shared between the callback stored in the widget and the state function, which both live on
    // after this function returns.
    auto reselects = std::make_shared<int> (0);
    w->onReselect = [reselects] { ++*reselects; };

    Subject s;
    s.spot = s.dragTo = ambyui::PresetSelector::slotBounds (3).getCentre().roundToInt();
    s.state = [&host, reselects] { return "preset " + std::to_string (host.get (ambyc::preset))
                                          + ", reselects " + std::to_string (*reselects); };
    // Each slot has its own fade, so all are collected: a light on the wrong slot counts too.
    for (int i = 0; i < ambyui::PresetSelector::numSlots; ++i)
        s.fades.push_back (&w->getFade (i));
    s.slot = ambyc::preset;
    s.widget = std::move (w);
    return s;
}

// The matrix takes the whole host instead of a single parameter and sets its own size, so no
// setSize is needed here.
Subject modelMatrix (ParameterHost& host)
{
    auto w = std::make_unique<ambyui::ModelMatrix> (host);

    Subject s;
    s.spot = s.dragTo = ambyui::ModelMatrix::cellBounds (1, 3).getCentre();
    s.state = [&host] { return "ampModel " + std::to_string (host.get (ambyc::ampModel)); };
    for (int i = 0; i < ambyui::ModelMatrix::numCells; ++i)
        s.fades.push_back (&w->getFade (i));
    s.slot = ambyc::ampModel;
    s.widget = std::move (w);
    return s;
}

// The state combines the parameter with what the switch shows. A switch that flipped its picture
// without telling the host, or the other way round, would be noticed.
Subject powerSwitch (ParameterHost& host)
{
    host.set (ambyc::reverbOn, 1.0f);
    auto w = std::make_unique<ambyui::PowerSwitch> (host.parameter (ambyc::reverbOn));
    w->setSize (30, 16);
    auto* p = w.get();

    Subject s;
    s.spot = s.dragTo = { 15, 8 };
    s.state = [&host, p] { return "reverbOn " + std::to_string (host.get (ambyc::reverbOn))
                                  + (p->isOn() ? ", shown on" : ", shown off"); };
    s.fades = { &w->getHover() };
    s.slot = ambyc::reverbOn;
    s.widget = std::move (w);
    return s;
}

// This widget edits no parameter, so slot stays at -1. Counting the reports matters: two clicks
// would bring the tick back to where it was, but the count would be 2.
Subject checkRow (ParameterHost&)
{
    auto w = std::make_unique<ambyui::CheckRow> ("Auto power off");
    w->setSize (200, 20);
    auto reports = std::make_shared<int> (0);
    w->onChange = [reports] (bool) { ++*reports; };
    auto* p = w.get();

    Subject s;
    s.spot = s.dragTo = { 6, 10 };
    s.state = [p, reports] { return std::string (p->ticked ? "ticked" : "clear") + ", reports " + std::to_string (*reports); };
    s.fades = { &w->getHover() };
    s.widget = std::move (w);
    return s;
}

// As with the check row, the report count reveals an even number of flips that would leave the
// side unchanged.
Subject choiceSwitch (ParameterHost&)
{
    auto w = std::make_unique<ambyui::ChoiceSwitch> ("Guitar", "Audio");
    w->setSize (200, 24);
    auto reports = std::make_shared<int> (0);
    w->onChange = [reports] (bool) { ++*reports; };
    auto* p = w.get();

    Subject s;
    s.spot = s.dragTo = { 100, 12 };
    s.state = [p, reports] { return std::string (p->right ? "right" : "left") + ", reports " + std::to_string (*reports); };
    s.fades = { &w->getHover() };
    s.widget = std::move (w);
    return s;
}

// What a press changes here is the mode: the field goes from showing its text to editing it. The
// text is in the state as well, so a changed name would also be seen.
Subject nameField (ParameterHost&)
{
    auto w = std::make_unique<ambyui::NameField>();
    w->setText ("Clean Twin", juce::dontSendNotification);
    w->setSize (150, 26);
    auto* p = w.get();

    Subject s;
    s.spot = s.dragTo = { 20, 13 };
    s.state = [p] { return (p->isBeingEdited() ? "editing " : "showing ") + p->getText().toStdString(); };
    s.fades = { &w->getHover() };
    s.widget = std::move (w);
    return s;
}

// Holds a function rather than a finished widget, so that each round can build a fresh one.
struct WidgetCase { const char* name; Subject (*make) (ParameterHost&); };

// A new widget is covered by adding a function that builds its subject and a row here.
const WidgetCase widgetCases[] = {
    { "knob", labeledKnob },
    { "preset selector", presetSelector },
    { "model matrix", modelMatrix },
    { "power switch", powerSwitch },
    { "check row", checkRow },
    { "choice switch", choiceSwitch },
    { "name field", nameField },
};

// Reads where the fades are heading, not their current value, so the answer is right immediately
// after an event, without waiting for the animation.
bool anyLit (const Subject& s)
{
    return std::any_of (s.fades.begin(), s.fades.end(), [] (auto* f) { return f->target; });
}
} // namespace

// Runs each widget twice, once disabled itself and once through its group, in three phases: lit
// while enabled, dead while disabled, working after being enabled again. The first and last phases
// prove that the chosen points really do something, without which the silent middle phase would
// mean nothing.
TEST (DisabledWidgets, TakeNoInputUntilEnabledAgain)
{
    const juce::Point<int> inset { 10, 10 };

    for (const auto& c : widgetCases)
        for (const bool throughGroup : { false, true })
        {
            SCOPED_TRACE (std::string (c.name) + (throughGroup ? ", group disabled" : ", widget disabled"));

            // Everything is new in each round. The subject is declared after the group, look and
            // feel and host, so it is destroyed first, while all that it refers to still exists.
            ParameterHost host;
            FixedHue<ambyui::LookAndFeel> lookAndFeel;
            juce::Component group;
            group.setLookAndFeel (&lookAndFeel);
            auto s = c.make (host);
            auto& control = s.control != nullptr ? *s.control : *s.widget;
            group.addAndMakeVisible (*s.widget);
            s.widget->setTopLeftPosition (inset);
            // The extra 70 pixels leave free space at the right and bottom; the outside point, 5
            // pixels from the group's corner, is 65 clear of the widget.
            group.setSize (s.widget->getRight() + 70, s.widget->getBottom() + 70);

            const auto spot = s.spot + inset;
            const auto dragTo = s.dragTo + inset;
            const juce::Point<int> outside { group.getWidth() - 5, group.getHeight() - 5 };
            const auto before = s.state();
            // Created after the subject, so the values set while building it are not logged.
            std::optional<HostLog> log;
            if (s.slot >= 0)
                log.emplace (host.parameter (s.slot));

            // For the labeled knob this is the inner knob and not the frame around it.
            auto& toDisable = throughGroup ? group : control;
            {
                OnScreen screen (group);
                // Starting outside makes the next move a real entry, which is what turns the light
                // on.
                screen.move (outside);
                screen.move (spot);
                EXPECT_TRUE (anyLit (s)) << "lights while enabled";

                // The pointer is still on the widget, so the light must go out because of the
                // disabling itself: no mouse event follows to do it.
                toDisable.setEnabled (false);
                // isEnabled also looks at the parents, so this holds for the group rounds as well.
                ASSERT_FALSE (control.isEnabled());
                EXPECT_FALSE (anyLit (s)) << "the light goes out when disabled";

                screen.click (spot);
                screen.pressDragRelease (spot, dragTo);
                // A second drag in another direction and with a different distance, so widgets
                // whose spot and dragTo coincide also meet a real drag.
                screen.pressDragRelease (spot, spot + juce::Point<int> (40, -8));
                screen.doubleClick (spot);
                // The two wheel turns could cancel each other out in the state; for widgets with a
                // parameter, the log would still show them.
                screen.wheel (spot, 0.5f);
                screen.wheel (spot, -0.5f);
                screen.move (outside);
                screen.move (spot);

                EXPECT_EQ (s.state(), before);
                if (log)
                {
                    EXPECT_THAT (log->events, IsEmpty()) << "no gesture, no value";
                }
                EXPECT_FALSE (anyLit (s));
                // Waits for the fade to run out, so it checks the drawn brightness and not just
                // the target.
                for (auto* fade : s.fades)
                    EXPECT_TRUE (settlesAt (*fade, 0.0f));

                toDisable.setEnabled (true);
                // Leaves and enters again, so the check does not ask for the light to return under
                // a resting pointer.
                screen.move (outside);
                screen.move (spot);
                EXPECT_TRUE (anyLit (s)) << "lights again";
                screen.pressDragRelease (spot, dragTo);
                EXPECT_NE (s.state(), before) << "works again";
                if (log)
                {
                    // A complete gesture is a begin, at least one value and an end. Stops the test
                    // if there are fewer, because front and back are undefined on an empty list.
                    ASSERT_GE (log->events.size(), 3u);
                    EXPECT_EQ (log->events.front(), "begin");
                    EXPECT_EQ (log->events.back(), "end");
                }
            }
            // Detached while the look and feel still exists; the window has already gone with its
            // scope.
            group.setLookAndFeel (nullptr);
        }
}
