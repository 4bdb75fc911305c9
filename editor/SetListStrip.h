#pragma once
// The set list's place in the header, above the strip: the entry that plays
// ("3/12 Verse · Texas Crunch") between a previous and a next button, shown while a set list is
// active. Page Up and Page Down step through it while the editor has the keyboard (and no text
// field or list that takes those keys has it).

#include <juce_gui_basics/juce_gui_basics.h>

class SetListPlayer;

class SetListStrip : public juce::Component,
                     public juce::KeyListener,
                     private juce::Timer
{
public:
    explicit SetListStrip (SetListPlayer&);
    ~SetListStrip() override;

    /** What the strip says: "3/12 Verse · Texas Crunch"; empty without an active set list. */
    juce::String text() const;

    /** Page Up and Page Down, from the component this listens to. */
    bool keyPressed (const juce::KeyPress&, juce::Component*) override;

    /** Reads the player now, as the timer does. */
    void update();

    void paint (juce::Graphics&) override;
    void resized() override;

    juce::ArrowButton previousButton { "previousEntry", 0.5, juce::Colour (0xff8a8b93) };
    juce::ArrowButton nextButton { "nextEntry", 0.0, juce::Colour (0xff8a8b93) };

private:
    void timerCallback() override { update(); }
    void step (int delta);

    SetListPlayer& player;
    juce::String shownText;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SetListStrip)
};
