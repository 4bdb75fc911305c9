#pragma once
// The editor's content at its base size (1100 x 680, 1510 x 680 with the scopes). For now it
// shows the header with the logo and the scope switch; the sections come later.

#include "corla/Logo.h"
#include "ui/LookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

class AmbyControlProcessor;

class AmbyControlPanel : public juce::Component
{
public:
    explicit AmbyControlPanel (AmbyControlProcessor&);
    ~AmbyControlPanel() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** Shows or hides the scope area: changes the base width and tells the editor. */
    void setScopesShown (bool shown);

    int baseWidth() const { return scopesShown ? 1510 : 1100; }

    AmbyControlProcessor& processor;
    ambyui::LookAndFeel lookAndFeel;
    corla::Logo logo;
    juce::TextButton scopeButton { "SCOPE" };

    bool scopesShown = false;
    std::function<void()> onBaseWidthChanged;
    std::function<void()> onResetScale;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AmbyControlPanel)
};
