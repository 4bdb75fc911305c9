#pragma once
// A tooltip window that shows the tips of its parent's own components only. The framework's
// tooltip window serves every component of its native window, so two of them in one window (the
// plug-in's editor beside the demo's strip) each showed the tip of every hover, twice in all; with
// this one each part of a window keeps its own window, placed and scaled with that part.

#include <juce_gui_basics/juce_gui_basics.h>

namespace corla
{
class LocalTooltipWindow : public juce::TooltipWindow
{
public:
    /** parent: the component whose own components (itself and everything inside it) it serves;
        delayMs: how long the pointer rests before a tip shows. */
    LocalTooltipWindow (juce::Component& parent, int delayMs);

    /** The tip of a component inside the parent, or none. */
    juce::String getTipFor (juce::Component&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LocalTooltipWindow)
};
}
