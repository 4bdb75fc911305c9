#pragma once
// The small round "?" button that opens the About panel. Its owner sets the accessibility title
// and onClick.

#include "corla/HoverFade.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

namespace corla
{
class InfoButton : public juce::Component
{
public:
    InfoButton();

    void paint (juce::Graphics&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;

    /** Calls onClick when the release point lies inside the button. */
    void mouseUp (const juce::MouseEvent&) override;

    std::function<void()> onClick;
    HoverFade hover { 0.2 };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InfoButton)
};
} // namespace corla
