/*
 * Draws a row of numbered slots and turns clicks into parameter changes. A click writes the
 * parameter, whose attachment then updates the selected number and repaints; a click on the
 * current number changes nothing and calls onReselect instead. Slot indices start at 0 but
 * parameter values at 1, so the value 0 lights no slot.
 */
#include "ui/PresetSelector.h"

#include "corla/Fonts.h"
#include "corla/Palette.h"
#include "corla/HoverTint.h"

namespace ambyui
{
namespace
{
// Integer x ranges of the slots for the mouse; the pixels between them belong to no slot.
constexpr std::array<std::pair<int, int>, PresetSelector::numSlots> slotRanges {{
    { 0, 32 }, { 34, 66 }, { 68, 101 }, { 103, 135 }, { 137, 169 }
}};
}

PresetSelector::PresetSelector (juce::RangedAudioParameter& presetParameter)
    : attachment (presetParameter, [this] (float v) { selected = juce::roundToInt (v); repaint(); }, nullptr),
      parameter (presetParameter)
{
    for (auto& fade : fades)
        fade.onChange = [this] { repaint(); };

    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    attachment.sendInitialUpdate();
}

// The flag is independent of the selection: choosing another slot does not clear it, so the bar
// moves along until the owner resets it.
void PresetSelector::setMarked (bool shouldBeMarked)
{
    if (marked == shouldBeMarked)
        return;

    marked = shouldBeMarked;
    repaint();
}

// Slots are 32.4 wide and 2 apart, a step of 34.4: slot 2 runs from 68.8 to 101.2, which
// slotRanges holds as 68 to 101. Change both together, or clicks and drawing drift apart.
juce::Rectangle<float> PresetSelector::slotBounds (int slotIndex) noexcept
{
    return { 34.4f * (float) slotIndex, 0.0f, 32.4f, 26.0f };
}

std::optional<int> PresetSelector::slotAt (int x, int y) noexcept
{
    if (y < 0 || y > 25)
        return std::nullopt;

    for (int i = 0; i < numSlots; ++i)
        if (x >= slotRanges[(size_t) i].first && x <= slotRanges[(size_t) i].second)
            return i;

    return std::nullopt;
}

void PresetSelector::paint (juce::Graphics& g)
{
    g.setFont (corla::Fonts::medium (13.8f).withExtraKerningFactor (0.1f));

    for (int i = 0; i < numSlots; ++i)
    {
        const int number = i + 1;
        const auto slot = slotBounds (i);
        const bool active = (number == selected);

        if (active)
        {
            g.setColour (corla::Palette::surface);
            g.fillRoundedRectangle (slot, 4.0f);

            if (marked)
            {
                g.setColour (corla::Palette::text);
                // Centred under the number: the slot's middle is 16.2 from its left edge and the
                // bar is 14 wide, so slot 2 has it from 78 to 92. The component must be at least
                // 31 high to show it whole.
                g.fillRoundedRectangle (34.4f * (float) i + 16.2f - 7.0f, 29.0f, 14.0f, 2.0f, 1.0f);
            }
        }

        g.setColour (corla::hoverTint (*this, active ? corla::Palette::strong : corla::Palette::muted,
                                fades[(size_t) i].value));
        g.drawText (juce::String (number), slot, juce::Justification::centred, false);
    }
}

void PresetSelector::mouseMove (const juce::MouseEvent& e)
{
    const auto hit = isEnabled() ? slotAt (e.x, e.y) : std::nullopt;

    // An empty hit equals no index, so between slots all fades go out.
    for (int i = 0; i < numSlots; ++i)
        fades[(size_t) i].setTarget (hit == i);
}

void PresetSelector::mouseExit (const juce::MouseEvent&)
{
    for (auto& fade : fades)
        fade.setTarget (false);
}

void PresetSelector::mouseDown (const juce::MouseEvent& e)
{
    // The framework delivers clicks to disabled components too.
    const auto hit = isEnabled() ? slotAt (e.x, e.y) : std::nullopt;

    if (! hit)
        return;

    const int k = *hit + 1;
    // Read from the parameter itself, as selected may lag until the attachment's callback has run.
    const int current = juce::roundToInt (parameter.convertFrom0to1 (parameter.getValue()));

    if (k != current)
        attachment.setValueAsCompleteGesture ((float) k);
    else if (onReselect)
        onReselect();
}

void PresetSelector::enablementChanged()
{
    if (! isEnabled())
        for (auto& fade : fades)
            fade.setTarget (false);
}
} // namespace ambyui
