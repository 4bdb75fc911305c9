/*
 * Passes a tip lookup on to the framework only for the parent or a component nested in it;
 * otherwise the tip is empty.
 */
#include "corla/LocalTooltipWindow.h"

namespace corla
{
LocalTooltipWindow::LocalTooltipWindow (juce::Component& parent, int delayMs)
    : juce::TooltipWindow (&parent, delayMs)
{
}

juce::String LocalTooltipWindow::getTipFor (juce::Component& c)
{
    auto* parent = getParentComponent();
    if (parent == nullptr || (&c != parent && ! parent->isParentOf (&c)))
        return {};
    return juce::TooltipWindow::getTipFor (c);
}
}
