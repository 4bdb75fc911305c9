/*
 * Turns clicks into MIDI messages that go to the rig's audio output queue through sendMidi. The
 * step buttons look up their controller numbers in the current processor, while the program number
 * is kept here and changed only through setProgram(). The processor is fetched from the rig at
 * each use and not stored, since the rig may replace it. refresh() has to be called again after
 * the controller numbers change, as nothing here watches them.
 */
#include "demo/FootController.h"

#include "corla/Fonts.h"
#include "corla/Palette.h"
#include "demo/DemoRig.h"
#include "editor/SectionStyle.h"
#include "plugin/AmbyControlProcessor.h"
#include "ui/Colours.h"

namespace ambydemo
{
namespace
{
constexpr int channel = 1;
constexpr juce::uint8 pressed = 127, released = 0;

// The range of MIDI controller numbers; a number outside it means that the step has no controller.
bool isController (int number) { return number >= 0 && number <= 127; }
} // namespace

FootController::FootController (DemoRig& r)
    : rig (r)
{
    previousButton.setComponentID ("footPreviousButton");
    previousButton.setTooltip ("The foot controller's previous switch: the set list's previous entry");
    previousButton.onClick = [this] { step (false); };
    nextButton.setComponentID ("footNextButton");
    nextButton.setTooltip ("The foot controller's next switch: the set list's next entry");
    nextButton.onClick = [this] { step (true); };

    downButton.setComponentID ("footProgramDown");
    downButton.setTooltip ("A lower program number");
    downButton.onClick = [this] { setProgram (program - 1); };
    upButton.setComponentID ("footProgramUp");
    upButton.setTooltip ("A higher program number");
    upButton.onClick = [this] { setProgram (program + 1); };

    sendButton.setComponentID ("footSendButton");
    sendButton.setTooltip ("Sends a program change for the number shown: program n plays entry n of the active set list");
    // JUCE counts programs from 0, so the shown 1 is sent as 0 and the shown 128 as 127.
    sendButton.onClick = [this] { rig.audio.sendMidi (juce::MidiMessage::programChange (channel, program - 1)); };

    for (auto* b : { &previousButton, &nextButton, &downButton, &upButton, &sendButton })
    {
        b->setMouseCursor (juce::MouseCursor::PointingHandCursor);
        addAndMakeVisible (b);
    }
    refresh();
}

void FootController::setProgram (int number)
{
    // At 128 the + button asks for 129, which is limited to 128 again and then changes nothing.
    const auto next = juce::jlimit (1, 128, number);
    if (next == program)
        return;
    program = next;
    // The arrows go off at the ends of the range: at 1 only + works, at 128 only the minus.
    downButton.setEnabled (program > 1);
    upButton.setEnabled (program < 128);
    repaint (numberArea());
}

void FootController::refresh()
{
    auto& requests = rig.getProcessor().programRequests;
    previousButton.setEnabled (isController (requests.previousController.load()));
    nextButton.setEnabled (isController (requests.nextController.load()));
    downButton.setEnabled (program > 1);
    upButton.setEnabled (program < 128);
}

void FootController::step (bool next)
{
    // Read when pressed: the project that the processor opened may have chosen other numbers.
    auto& requests = rig.getProcessor().programRequests;
    const auto controller = (next ? requests.nextController : requests.previousController).load();
    if (! isController (controller))
        return;
    // Press and release go out as two messages in this order; without the release the switch would
    // appear to be held down.
    rig.audio.sendMidi (juce::MidiMessage::controllerEvent (channel, controller, pressed));
    rig.audio.sendMidi (juce::MidiMessage::controllerEvent (channel, controller, released));
}

void FootController::resized()
{
    previousButton.setBounds (16, 34, 52, 26);
    nextButton.setBounds (74, 34, 52, 26);
    downButton.setBounds (144, 34, 26, 26);
    upButton.setBounds (218, 34, 26, 26);
    sendButton.setBounds (250, 34, 54, 26);
}

void FootController::paint (juce::Graphics& g)
{
    g.setColour (ambyui::Colours::zone);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 8.0f);
    paintSectionTitle (g, "FOOT CONTROLLER", (float) getWidth() / 2.0f, 10.0f);

    g.setColour (corla::Palette::background);
    // The box and the text both use numberArea(), which is also the only area setProgram()
    // repaints.
    g.fillRoundedRectangle (numberArea().toFloat(), 4.0f);
    g.setFont (corla::Fonts::medium (15.0f));
    g.setColour (corla::Palette::strong);
    g.drawText (juce::String (program), numberArea(), juce::Justification::centred, false);
}
} // namespace ambydemo
