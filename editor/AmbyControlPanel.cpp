#include "editor/AmbyControlPanel.h"
#include "corla/Palette.h"
#include "plugin/AmbyControlProcessor.h"
#include "ui/Colours.h"

AmbyControlPanel::AmbyControlPanel (AmbyControlProcessor& p)
    : processor (p),
      logo (corla::Palette::text)
{
    lookAndFeel.hueSource = [&p] { return p.accentHue.load(); };
    setLookAndFeel (&lookAndFeel);

    logo.setComponentID ("logo");
    logo.placement = juce::RectanglePlacement (juce::RectanglePlacement::xLeft | juce::RectanglePlacement::yMid);
    logo.onDoubleClick = [this] { if (onResetScale != nullptr) onResetScale(); };
    addAndMakeVisible (logo);

    scopeButton.setComponentID ("scopeButton");
    scopeButton.setClickingTogglesState (false);
    scopeButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    scopeButton.onClick = [this] { setScopesShown (! scopesShown); };
    addAndMakeVisible (scopeButton);

    setSize (baseWidth(), 680);
}

AmbyControlPanel::~AmbyControlPanel()
{
    processor.scopeEnabled.store (false, std::memory_order_release);
    setLookAndFeel (nullptr);
}

void AmbyControlPanel::setScopesShown (bool shown)
{
    if (shown == scopesShown)
        return;

    scopesShown = shown;
    scopeButton.setToggleState (shown, juce::dontSendNotification);
    processor.scopeEnabled.store (shown, std::memory_order_release);
    setSize (baseWidth(), 680);

    if (onBaseWidthChanged != nullptr)
        onBaseWidthChanged();
}

void AmbyControlPanel::paint (juce::Graphics& g)
{
    g.fillAll (corla::Palette::background);

    g.setColour (ambyui::Colours::zone);
    g.fillRoundedRectangle (juce::Rectangle<float> (20.0f, 64.0f, 1060.0f, 596.0f), 6.0f);

    if (scopesShown)
        g.fillRoundedRectangle (juce::Rectangle<float> (1100.0f, 64.0f, 390.0f, 596.0f), 6.0f);
}

void AmbyControlPanel::resized()
{
    const auto b = logo.bounds;
    const auto logoWidth = b.getHeight() > 0.0f ? juce::roundToInt (32.0f * b.getWidth() / b.getHeight()) : 0;
    logo.setBounds (22, 16, logoWidth, 32);
    scopeButton.setBounds (1100 - 20 - 80, 19, 80, 26);
}
