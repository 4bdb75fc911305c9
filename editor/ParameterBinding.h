#pragma once
// Binds the sections' knobs and menus to the processor's parameters by slot number.

#include "ui/LabeledKnob.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

class AmbyControlProcessor;

/** Binds a labeled knob to a slot's parameter (slot clamped to 0…35): range, value text, typed
    values, gestures while dragging; double-click (or Alt-click) returns to the default. The gate
    threshold reads as whole decibels ("-40 dB"). The slider's component ID becomes "<id>Knob". */
std::unique_ptr<juce::SliderParameterAttachment> attachKnob (AmbyControlProcessor& processor, int slot,
                                                             ambyui::LabeledKnob& knob);

/** Fills a menu with a choice slot's texts (item ids 1, 2, 3…), styles it and binds it to the
    slot's parameter (slot clamped to 0…35). */
std::unique_ptr<juce::ComboBoxParameterAttachment> attachMenu (AmbyControlProcessor& processor, int slot,
                                                               juce::ComboBox& box);

/** The parameter of a slot (clamped to 0…35) in the processor's tree. */
juce::RangedAudioParameter& parameterOf (AmbyControlProcessor& processor, int slot);
