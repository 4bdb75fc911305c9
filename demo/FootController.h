#pragma once
// The foot controller on the amp strip: PREV and NEXT press the set list's step switches (the
// controllers the processor listens to for them, pressed and let go as a foot switch sends them),
// and SEND sends a program change for the number shown (1 to 128, as hosts count programs; 0 to
// 127 on the wire). The MIDI goes into the buffer the demo's audio hands to the processor, as a
// host's MIDI does. A box of its own, with its title; message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

namespace ambydemo
{
class DemoRig;

class FootController : public juce::Component
{
public:
    explicit FootController (DemoRig& rig);

    /** The program number shown, 1 to 128. */
    int getProgram() const noexcept { return program; }
    void setProgram (int number);

    /** Enables a step button only while the processor listens to its controller (the project
        may switch a step off). */
    void refresh();

    void paint (juce::Graphics&) override;
    void resized() override;

    juce::TextButton previousButton { "PREV" };
    juce::TextButton nextButton { "NEXT" };
    juce::TextButton downButton { juce::String (juce::CharPointer_UTF8 ("\xe2\x88\x92")) };
    juce::TextButton upButton { "+" };
    juce::TextButton sendButton { "SEND" };

private:
    void step (bool next);
    juce::Rectangle<int> numberArea() const { return { 172, 34, 44, 26 }; }

    DemoRig& rig;
    int program = 1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FootController)
};
} // namespace ambydemo
