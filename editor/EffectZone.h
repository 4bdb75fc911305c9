#pragma once
// An effect section: its title with the on/off switch, an optional type menu and its knobs. The
// knobs the current effect or reverb type lacks are hidden and the rest re-centred in rows of
// three; everything but the title dims while the effect is off.

#include "ui/EffectTitle.h"
#include "ui/LabeledKnob.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>
#include <vector>

class AmbyControlProcessor;

class EffectZone : public juce::Component
{
public:
    struct KnobSpec
    {
        int slot;
        const char* label;
    };

    /** One of the panel's effect sections. */
    struct Definition
    {
        const char* componentId;
        const char* title;
        int onSlot;
        int typeSlot;                   // -1: no type menu
        std::vector<KnobSpec> knobs;    // in display order
    };

    /** The compressor, gate, effect, echo and reverb sections, in the panel's order. */
    static const std::array<Definition, 5>& definitions();

    /** Builds a section from its definition and gives it the definition's component ID. */
    static std::unique_ptr<EffectZone> create (AmbyControlProcessor& processor, const Definition& definition);

    /** typeSlot: the slot of the type menu's parameter, or -1 for a section without one. */
    EffectZone (AmbyControlProcessor& processor, const juce::String& titleText, int onSlot, int typeSlot,
                std::vector<KnobSpec> specs);

    static constexpr int knobSize = 50;
    /** The body's opacity while the effect is off. */
    static constexpr float offAlpha = 97.0f / 255.0f;

    /** Shows the knobs the current types have, in display order, in re-centred rows of three. */
    void relayout();

    /** The knob of a slot, or null when the section has none. */
    ambyui::LabeledKnob* knobFor (int slot) const;
    const std::vector<KnobSpec>& getSpecs() const noexcept { return specs; }
    int getTypeSlot() const noexcept { return typeSlot; }

    void resized() override;
    void paint (juce::Graphics&) override;

    juce::ComboBox typeBox;
    ambyui::EffectTitle title;
    /** Holds the type menu and the knobs; dimmed while the effect is off. */
    juce::Component body;
    /** One per KnobSpec, in the same order. */
    std::vector<std::unique_ptr<ambyui::LabeledKnob>> knobs;

private:
    void showSwitchState();

    AmbyControlProcessor& processor;
    int typeSlot;
    std::vector<KnobSpec> specs;
    std::vector<std::unique_ptr<juce::SliderParameterAttachment>> knobAttachments;
    std::unique_ptr<juce::ComboBoxParameterAttachment> typeAttachment;
    std::unique_ptr<juce::ParameterAttachment> effectTypeWatch;
    std::unique_ptr<juce::ParameterAttachment> reverbTypeWatch;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EffectZone)
};
