#pragma once
// The five user-preset slots bound to the `preset` parameter: a click selects a preset, a click on
// the active slot asks the owner to reload it, and a bar under the active number marks an edit.

#include "corla/HoverFade.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>
#include <optional>

namespace ambyui
{
class PresetSelector : public juce::Component
{
public:
    static constexpr int numSlots = 5;

    /** presetParameter: the `preset` choice (0 none, 1…5 the slots). */
    explicit PresetSelector (juce::RangedAudioParameter& presetParameter);

    /** Called when the user clicks the slot that is already active. */
    std::function<void()> onReselect;

    /** Shows or hides the bar that marks an edited sound; repaints when it changes. */
    void setMarked (bool shouldBeMarked);
    bool isMarked() const noexcept { return marked; }
    /** The active slot 1…5, or 0 for none. */
    int getSelected() const noexcept { return selected; }
    const corla::HoverFade& getFade (int slotIndex) const { return fades[(size_t) slotIndex]; }

    /** The drawn rectangle of slot i (0…4, showing i + 1). */
    static juce::Rectangle<float> slotBounds (int slotIndex) noexcept;
    /** The slot index 0…4 whose mouse range holds the point, or nothing. */
    static std::optional<int> slotAt (int x, int y) noexcept;

    void paint (juce::Graphics&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void enablementChanged() override;

private:
    juce::ParameterAttachment attachment;
    juce::RangedAudioParameter& parameter;
    std::array<corla::HoverFade, numSlots> fades;
    int selected = 0;
    bool marked = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetSelector)
};
} // namespace ambyui
