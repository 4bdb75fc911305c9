/*
 * Builds the short description of a sound from its parameter values. describe first sorts the
 * values into a table by slot, then reads the amp model and each block's switch from it, and joins
 * the names found into one text.
 */
#include "library/SoundDescription.h"

#include "thr/UnitTypes.h"

#include <array>
#include <cmath>
#include <optional>

namespace library
{
namespace
{
template <size_t n>
juce::String typeName (std::array<thr::UnitType, n> const& types, std::optional<double> index)
{
    if (! index)
        return {};
    const auto i = (long) std::lround (*index);
    // An index outside the table gives an empty name: with four types, 3.4 rounds to 3 and is
    // found, 3.6 rounds to 4 and is not.
    return i >= 0 && i < (long) n ? juce::String (types[(size_t) i].name) : juce::String();
}
} // namespace

SoundDescription describe (thr::PresetSound const& sound)
{
    // An empty optional keeps "not given" apart from 0, which is a usable index. If a slot comes
    // twice, the later value wins.
    std::array<std::optional<double>, ambyc::numSlots> value;
    for (auto const& v : sound.values)
        if (v.slot >= 0 && v.slot < ambyc::numSlots)
            value[(size_t) v.slot] = v.value;

    const auto on = [&value] (int slot) { return value[(size_t) slot].value_or (0.0) > 0.5; };

    SoundDescription d;
    if (const auto model = value[ambyc::ampModel])
    {
        const auto i = (int) std::lround (*model);
        d.ampModel = juce::String (thr::ampModelFamily (i)) + " " + thr::ampModelCharacter (i);
    }

    if (on (ambyc::compOn))
        d.blocks.add ("Compressor");
    if (on (ambyc::gateOn))
        d.blocks.add ("Gate");
    if (on (ambyc::fxOn))
        d.blocks.add (typeName (thr::effectTypes, value[ambyc::fxType]));
    if (on (ambyc::echoOn))
        d.blocks.add (typeName (thr::echoTypes, value[ambyc::echoType]));
    if (on (ambyc::reverbOn))
        d.blocks.add (typeName (thr::reverbTypes, value[ambyc::reverbType]));
    // A block that is on but has no known type left an empty name, which would show as two dots in
    // a row.
    d.blocks.removeEmptyStrings();

    juce::StringArray parts (d.blocks);
    if (d.ampModel.isNotEmpty())
        parts.insert (0, d.ampModel);
    d.text = parts.joinIntoString (juce::String (juce::CharPointer_UTF8 (" \xc2\xb7 ")));
    return d;
}

} // namespace library
