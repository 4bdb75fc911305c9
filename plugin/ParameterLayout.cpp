/*
 * Turns the slot table into the host's parameter list. createParameterLayout walks the slots in
 * index order and lets each record's kind choose the parameter class, while choicesOf supplies the
 * texts of list parameters by slot. Levels take their text functions from here directly; decibel
 * slots get a DecibelParameter, which calls decibelText and decibelFromText itself.
 */
#include "plugin/ParameterLayout.h"

#include "plugin/DecibelParameter.h"
#include "thr/UnitTypes.h"

#include <cmath>

namespace ambyc
{
juce::StringArray choicesOf (int slot)
{
    juce::StringArray out;
    switch (slot)
    {
        case preset:
            // The first preset text is not ASCII, so the bytes must be decoded as UTF-8.
            for (auto* s : presetChoices) out.add (juce::String::fromUTF8 (s));
            break;
        case ampModel:
            for (int i = 0; i < thr::numAmpModels; ++i)
                out.add (juce::String (thr::ampModelFamily (i)) + " " + thr::ampModelCharacter (i));
            break;
        case cabinet:
            for (auto* s : cabinetChoices) out.add (s);
            break;
        case fxType:
            for (auto const& t : thr::effectTypes) out.add (t.name);
            break;
        case echoType:
            for (auto const& t : thr::echoTypes) out.add (t.name);
            break;
        case reverbType:
            for (auto const& t : thr::reverbTypes) out.add (t.name);
            break;
        default:
            // A slot without a list gives an empty array.
            break;
    }
    return out;
}

juce::String levelText (float value)
{
    // With the value as first argument, std::min hands a NaN through, and the negated test below
    // then turns it into 0.
    value = std::min (value, 1.0f);
    if (! (value >= 0.0f))
        value = 0.0f;
    // Rounds down, so 0.999 shows 99 and only a full level shows 100; the small addend rescues a
    // product that float rounding left just under a whole number.
    return juce::String ((int) std::floor (value * 100.0f + 0.001f));
}

float levelFromText (juce::String const& text)
{
    // "50" gives 0.5; nothing is clamped here.
    return (float) (text.getDoubleValue() / 100.0);
}

juce::String decibelText (float value)
{
    return juce::String (value, 1) + " dB";
}

float decibelFromText (juce::String const& text)
{
    return (float) text.getDoubleValue();
}

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    for (int slot = 0; slot < numSlots; ++slot)
    {
        auto const& s = slots[(size_t) slot];
        const juce::ParameterID id { s.id, 1 };

        switch (s.kind)
        {
            case kindPreset:
            case kindAmpModel:
            case kindUnitType:
            case kindChoice:
                layout.add (std::make_unique<juce::AudioParameterChoice> (id, s.name, choicesOf (slot), 0));
                break;

            case kindToggle:
                layout.add (std::make_unique<juce::AudioParameterBool> (id, s.name, false));
                break;

            case kindLevel:
                layout.add (std::make_unique<juce::AudioParameterFloat> (
                    id, s.name, juce::NormalisableRange<float> (0.0f, 1.0f), 0.5f,
                    juce::AudioParameterFloatAttributes()
                        .withStringFromValueFunction ([] (float v, int) { return levelText (v); })
                        .withValueFromStringFunction ([] (juce::String const& t) { return levelFromText (t); })));
                break;

            case kindDecibels:
                // Not juce::AudioParameterFloat: over -96..0 its float plain value does not give
                // a host back the normalised value it set.
                layout.add (std::make_unique<DecibelParameter> (id, s.name, -96.0f, 0.0f, -60.0f));
                break;

            // A kind without a case would leave its slot without a parameter, and only a debug
            // build stops here.
            default:
                jassertfalse;
                break;
        }
    }
    return layout;
}

} // namespace ambyc
