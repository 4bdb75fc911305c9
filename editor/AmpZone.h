#pragma once
// The amp section: the amp-model matrix, the cabinet menu (only for models that have a cabinet)
// and the seven knobs of volumes, gain, master and tone.

#include "ui/LabeledKnob.h"
#include "ui/ModelMatrix.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

class AmbyControlProcessor;

class AmpZone : public juce::Component
{
public:
    explicit AmpZone (AmbyControlProcessor& processor);

    static constexpr int knobSize = 44;

    /** Where the "CABINET" label sits above the menu. */
    static juce::Rectangle<int> cabinetLabelBounds() noexcept { return { 728, 46, 170, 15 }; }

    /** Whether an amp model (choice index) has a cabinet: the first five characters of each
        family; bass, acoustic and flat models have none. */
    static bool hasCabinet (int ampModelIndex) noexcept;

    void paint (juce::Graphics&) override;

    ambyui::ModelMatrix modelMatrix;
    juce::ComboBox cabinetBox;
    std::vector<std::unique_ptr<ambyui::LabeledKnob>> knobs;

private:
    void applyCabinetRule (float ampModel);

    AmbyControlProcessor& processor;
    std::unique_ptr<juce::ComboBoxParameterAttachment> cabinetAttachment;
    std::vector<std::unique_ptr<juce::SliderParameterAttachment>> knobAttachments;
    std::unique_ptr<juce::ParameterAttachment> ampModelWatch;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AmpZone)
};
