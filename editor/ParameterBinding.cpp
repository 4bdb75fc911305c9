#include "editor/ParameterBinding.h"

#include "editor/SectionStyle.h"
#include "plugin/AmbyControlProcessor.h"
#include "thr/Slots.h"

juce::RangedAudioParameter& parameterOf (AmbyControlProcessor& processor, int slot)
{
    const auto& info = ambyc::slots[(size_t) juce::jlimit (0, ambyc::numSlots - 1, slot)];
    auto* parameter = processor.parameters.getParameter (info.id);
    // The tree is built from the slot table, so every slot id is in it.
    jassert (parameter != nullptr);
    return *parameter;
}

std::unique_ptr<juce::SliderParameterAttachment> attachKnob (AmbyControlProcessor& processor, int slot,
                                                             ambyui::LabeledKnob& labeledKnob)
{
    slot = juce::jlimit (0, ambyc::numSlots - 1, slot);
    auto& parameter = parameterOf (processor, slot);
    auto& knob = labeledKnob.knob;

    // The attachment gives the knob the parameter's range, value text, text parsing, gestures
    // and its current value.
    auto attachment = std::make_unique<juce::SliderParameterAttachment> (parameter, knob, nullptr);

    knob.setDoubleClickReturnValue (true, parameter.convertFrom0to1 (parameter.getDefaultValue()),
                                    juce::ModifierKeys::altModifier);

    if (ambyc::slots[(size_t) slot].kind == ambyc::kindDecibels)
    {
        // The knob's box has room for whole decibels only; the host keeps the tenths.
        knob.textFromValueFunction = [] (double value) { return juce::String (juce::roundToInt (value)) + " dB"; };
        knob.updateText();
    }

    knob.setComponentID (juce::String (ambyc::slots[(size_t) slot].id) + "Knob");
    return attachment;
}

std::unique_ptr<juce::ComboBoxParameterAttachment> attachMenu (AmbyControlProcessor& processor, int slot,
                                                               juce::ComboBox& box)
{
    auto& parameter = parameterOf (processor, slot);

    box.clear (juce::dontSendNotification);
    int itemId = 1;
    for (const auto& text : parameter.getAllValueStrings())
        box.addItem (text, itemId++);

    styleMenu (box);
    return std::make_unique<juce::ComboBoxParameterAttachment> (parameter, box, nullptr);
}
