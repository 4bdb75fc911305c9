#pragma once
// The 24 amp models as a 3 × 8 grid (family rows, character columns) bound to `ampModel`: the
// current model's cell is lit in its family's colour, a click selects a model.

#include "corla/HoverFade.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>
#include <optional>

namespace ambyui
{
class ModelMatrix : public juce::Component
{
public:
    static constexpr int numFamilies = 3;
    static constexpr int numCharacters = 8;
    static constexpr int numCells = numFamilies * numCharacters;

    /** Lit-cell colours by family: Modern, Boutique, Classic. */
    static const std::array<juce::Colour, numFamilies> familyColours;

    /** Binds to the processor's "ampModel" parameter and shows its value at once. */
    explicit ModelMatrix (juce::AudioProcessor& processor);

    /** The rectangle of a cell in local coordinates. */
    static juce::Rectangle<int> cellBounds (int family, int character) noexcept;
    /** The cell (family × 8 + character) that holds the point, or nothing between cells. */
    static std::optional<int> cellAt (int x, int y) noexcept;

    int getFamily() const noexcept { return family; }
    int getCharacter() const noexcept { return character; }
    const corla::HoverFade& getFade (int cell) const { return fades[(size_t) cell]; }

    void paint (juce::Graphics&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void enablementChanged() override;

private:
    void parameterChanged (float value);

    std::unique_ptr<juce::RangedAudioParameter> standIn;   // only when the processor lacks "ampModel"
    juce::ParameterAttachment attachment;
    std::array<corla::HoverFade, numCells> fades;
    int family = 0;
    int character = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModelMatrix)
};
} // namespace ambyui
