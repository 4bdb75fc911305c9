#pragma once
// The hover light of an interactive widget: a value that fades between 0 and 1 at 60 Hz while the
// pointer enters or leaves. The owner sets onChange to repaint itself and reads value when painting.

#include <juce_graphics/juce_graphics.h>
#include <juce_events/juce_events.h>
#include <functional>

namespace corla
{
class HoverFade : public juce::Timer
{
public:
    HoverFade() = default;
    explicit HoverFade (double fadeSeconds) : seconds (fadeSeconds) {}
    ~HoverFade() override { stopTimer(); }

    /** Heads the fade towards hovered (true) or not. Lighting up picks a new random accent in
        colour. Does nothing when the target does not change. */
    void setTarget (bool hovered);

    /** One animation step: value moves 1 / (seconds * 60) towards the target and stops there. */
    void timerCallback() override;

    std::function<void()> onChange;
    double seconds = 0.2;           // a full fade from 0 to 1
    bool target = false;            // true = hovered
    float value = 0.0f;             // current hover amount, 0..1
    juce::Colour colour;            // random accent chosen when the target last became true

    JUCE_DECLARE_NON_COPYABLE (HoverFade)
};
} // namespace corla
