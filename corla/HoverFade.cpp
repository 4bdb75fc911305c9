#include "corla/HoverFade.h"
#include "corla/InstanceAccent.h"

namespace corla
{
void HoverFade::setTarget (bool hovered)
{
    if (hovered == target)
        return;

    target = hovered;

    if (target)
        colour = juce::Colour::fromHSL (InstanceAccent::randomHue(), 0.85f, 0.65f, 1.0f);

    startTimerHz (60);
}

void HoverFade::timerCallback()
{
    const auto step = (float) (1.0 / juce::jmax (seconds * 60.0, 1.0e-6));
    const auto goal = target ? 1.0f : 0.0f;

    // A tiny tolerance keeps float rounding from adding a thirteenth tick to a twelve-step fade.
    const auto remaining = std::abs (goal - value);

    const auto arrived = remaining <= step * 1.0001f;

    if (arrived)
        value = goal;
    else
        value += goal > value ? step : -step;

    if (onChange != nullptr)
        onChange();

    if (arrived)
        stopTimer();
}
} // namespace corla
