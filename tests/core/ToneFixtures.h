#pragma once
// Complete tones for the tone model and file tests: every group present, every setting with a
// distinct value the amplifier could hold.

#include "thr/ToneModel.h"

namespace tonefixtures
{
/** A tone with these assets. Level settings get 0.01, 0.02, 0.03 … in file order, the gate
    threshold -60.25 dB, switches on, the cabinet 3. */
inline juce::var makeTone (juce::String const& amp = "THR30_Carmen",
                           juce::String const& effect = "StereoSquareChorus",
                           juce::String const& echo = "TapeEcho",
                           juce::String const& reverb = "ReallyLargeHall")
{
    juce::var tone = thr::object ({});
    int n = 0;

    for (auto& group : thr::toneGroups())
    {
        juce::String asset = group.fixedAsset;

        if (group.unit == 0x10C) asset = amp;
        if (group.unit == 0x10E) asset = effect;
        if (group.unit == 0x111) asset = echo;
        if (group.unit == 0x114) asset = reverb;

        std::optional<unsigned> type;

        for (auto& a : group.assets)
            if (a.name == asset)
                type = a.type;

        std::vector<thr::NamedSetting> settings;
        thr::groupSettings (group, type, settings);

        juce::var g = thr::object ({ { "@asset", asset } });

        for (auto& s : settings)
        {
            juce::var value;

            if (s.kind == AmpSetting::Bool)      value = true;
            else if (s.kind == AmpSetting::Enum) value = 3;
            else if (s.key == "Thresh")          value = -60.25;
            else                                 value = ++n * 0.01;

            g.getDynamicObject()->setProperty (s.key, value);
        }

        tone.getDynamicObject()->setProperty (group.name, g);
    }

    tone.getDynamicObject()->setProperty ("global", thr::object ({ { "THRPresetParamTempo", 110 } }));
    return tone;
}

/** The group object of a tone, for changing it in place. */
inline juce::DynamicObject& group (juce::var const& tone, char const* name)
{
    return *tone.getProperty (name, {}).getDynamicObject();
}

/** A deep copy, so that a test can change a tone without touching another's. */
inline juce::var copy (juce::var const& v)
{
    return v.clone();
}
} // namespace tonefixtures
