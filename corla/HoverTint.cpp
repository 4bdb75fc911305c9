/*
 * Blends a base colour towards a goal looked up afresh on each call, so a changed accent shows at
 * the next paint.
 */
#include "corla/HoverTint.h"

#include "corla/LookAndFeel.h"
#include "corla/Palette.h"

namespace corla
{
juce::Colour hoverGoal (const juce::Component& component)
{
    if (auto* lf = dynamic_cast<corla::LookAndFeel*> (&component.getLookAndFeel()))
        return lf->accent (0.85f);

    return corla::Palette::iconHover;
}

juce::Colour hoverTint (const juce::Component& component, juce::Colour base, float amount)
{
    return base.interpolatedWith (hoverGoal (component), amount);
}
}
