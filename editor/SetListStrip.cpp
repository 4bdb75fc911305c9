/*
 * Mirrors the player's active entry as one line of text between two arrow buttons. A timer polls
 * the player, and buttons and keys step it and then update at once. The strip hides itself when
 * there is no text, while the timer keeps running to bring it back.
 */
#include "editor/SetListStrip.h"

#include "corla/Fonts.h"
#include "corla/Palette.h"
#include "plugin/SetListPlayer.h"

SetListStrip::SetListStrip (SetListPlayer& p) : player (p)
{
    previousButton.setComponentID ("previousEntry");
    nextButton.setComponentID ("nextEntry");
    previousButton.setTooltip ("Previous entry of the set list (Page Up)");
    nextButton.setTooltip ("Next entry of the set list (Page Down)");
    previousButton.onClick = [this] { step (-1); };
    nextButton.onClick = [this] { step (1); };
    addAndMakeVisible (previousButton);
    addAndMakeVisible (nextButton);
    update();
    startTimerHz (4);
}

SetListStrip::~SetListStrip()
{
    stopTimer();
}

juce::String SetListStrip::text() const
{
    const auto a = player.active();
    if (a.setList.isEmpty() || a.entry < 0)
        return {};
    return juce::String (a.entry + 1) + "/" + juce::String (a.count) + " " + a.title + (a.missing ? " (missing)" : "");
}

void SetListStrip::update()
{
    const auto now = text();
    // Visibility is compared as well as the text, so a strip its parent made visible while there
    // is nothing to say is hidden on the next tick.
    if (now == shownText && isVisible() == now.isNotEmpty())
        return;
    shownText = now;
    setVisible (now.isNotEmpty());
    repaint();
}

void SetListStrip::step (int delta)
{
    player.step (delta);
    update();
}

bool SetListStrip::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    // The comparison includes modifiers, so Shift+Page Down is passed on.
    if (key == juce::KeyPress (juce::KeyPress::pageDownKey))
        step (1);
    else if (key == juce::KeyPress (juce::KeyPress::pageUpKey))
        step (-1);
    else
        return false;
    return true;
}

void SetListStrip::resized()
{
    previousButton.setBounds (0, 6, 14, 14);
    nextButton.setBounds (getWidth() - 14, 6, 14, 14);
}

void SetListStrip::paint (juce::Graphics& g)
{
    g.setFont (corla::Fonts::regular (13.0f));
    g.setColour (corla::Palette::strong);
    // Keeps 18 pixels free on each side: the 14-pixel arrow and a gap of 4.
    g.drawText (shownText, getLocalBounds().reduced (18, 0), juce::Justification::centred, true);
}
