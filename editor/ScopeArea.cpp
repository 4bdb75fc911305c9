/*
 * Stacks two views of the same scope tap and starts and stops their timers together. Vertical
 * positions are fixed, while the widths follow the bounds. resized() and paint() share those fixed
 * offsets, so they must change together.
 */
#include "editor/ScopeArea.h"

#include "editor/SectionStyle.h"
#include "plugin/AmbyControlProcessor.h"
#include "ui/Colours.h"

namespace
{
constexpr int scopeHz = 30;
}

ScopeArea::ScopeArea (AmbyControlProcessor& processor)
    : signal (processor.getScopeTap()), spectrum (processor.getScopeTap())
{
    signal.setComponentID ("scopeSignal");
    spectrum.setComponentID ("scopeSpectrum");

    // The oscilloscope only shows; the spectrum follows the mouse for its read-out.
    signal.setInterceptsMouseClicks (false, false);
    spectrum.setInterceptsMouseClicks (true, false);

    addAndMakeVisible (signal);
    addAndMakeVisible (spectrum);
}

void ScopeArea::startScopes()
{
    signal.startTimerHz (scopeHz);
    spectrum.startTimerHz (scopeHz);
}

void ScopeArea::stopScopes()
{
    signal.stopTimer();
    spectrum.stopTimer();
    spectrum.clearHover();
}

void ScopeArea::resized()
{
    // This view ends at 46 + 172 = 218, 20 pixels above its box's lower edge at 238.
    signal.setBounds (20, 46, getWidth() - 40, 172);
    spectrum.setBounds (20, 304, getWidth() - 40, 228);
}

void ScopeArea::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    g.setColour (ambyui::Colours::zone);
    g.fillRoundedRectangle (0.0f, 0.0f, w, 238.0f, 8.0f);
    // The lower box begins 12 pixels under the first and takes the remaining height, held at zero
    // when the area is less than 250 high.
    g.fillRoundedRectangle (0.0f, 250.0f, w, juce::jmax (0.0f, (float) getHeight() - 250.0f), 8.0f);

    paintSectionTitle (g, "OUTPUT SCOPE", w / 2.0f, 18.0f);
    paintSectionTitle (g, "OUTPUT SPECTRUM", w / 2.0f, 268.0f);
}
