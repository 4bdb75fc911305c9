#pragma once
// Whether a sound of the simulated THR30II holds a tone: every type and every value that the tone
// puts on the amplifier. Shared by the tests and the benchmarks that put sounds on the amp.

#include "sim/Thr30State.h"
#include "thr/Sysex.h"
#include "thr/ToneModel.h"

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

namespace toneonamp
{
/** Empty when the sound holds the tone; otherwise the first thing that differs. */
inline std::string differenceFrom (thr::Thr30State::Sound const& sound, juce::var const& tone)
{
    std::vector<std::pair<unsigned, unsigned>> types;
    std::vector<thr::ToneValue> values;
    if (auto r = thr::toneToAmp (tone, types, values); r.failed())
        return r.getErrorMessage().toStdString();

    for (auto const& [unit, type] : types)
        if (sound.types.count (unit) == 0 || sound.types.at (unit) != type)
            return "the type of unit " + std::to_string (unit);

    for (auto const& v : values)
    {
        const auto at = sound.values.find ({ v.unit, v.param });
        if (at == sound.values.end())
            continue;   // no such setting under these types (the cabinet of a bass amp)
        const uint32_t expected = v.kind == AmpSetting::Float ? thr::floatBits ((float) v.value)
                                : v.kind == AmpSetting::Bool  ? (v.value > 0.5 ? 1u : 0u)
                                                              : (uint32_t) v.value;
        if (at->second != expected)
            return "setting " + std::to_string (v.unit) + "/" + std::to_string (v.param);
    }
    return {};
}
} // namespace toneonamp
