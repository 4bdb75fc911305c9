#pragma once
// The small zoom badge in the bottom-right corner of a scaled window: "150 %  ·  1650 × 1020".
// It shows for one second after every size change, then fades out; it never takes mouse clicks.

#include <juce_gui_basics/juce_gui_basics.h>

namespace corla
{
class SizeBadge : public juce::Component,
                  public juce::Timer
{
public:
    SizeBadge();

    /** Recomputes the text for the scale and the area's size and places the badge in the area's
        bottom-right corner (editor coordinates). With show, (re)starts the show-and-fade cycle. */
    void update (juce::Rectangle<int> area, float scale, bool show);

    void paint (juce::Graphics&) override;
    void timerCallback() override;

    /** The badge text for a scale and a window size. */
    static juce::String textFor (float scale, int width, int height);

    juce::String text;
    float alpha = 0.0f;
    int holdTicks = 0;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SizeBadge)
};
} // namespace corla
