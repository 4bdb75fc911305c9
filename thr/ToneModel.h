#pragma once
// The tone description of the amplifier's preset files: one JSON object per signal-chain block
// ("THRGroupAmp", "THRGroupCab", …), each naming its model in "@asset" and holding the block's
// settings under short keys. This file knows which groups exist, which unit and type codes belong
// to each, which settings each has under each type and at which amplifier address, and converts a
// tone into amplifier type writes and setting values. Pure; any thread.

#include "thr/Slots.h"

#include <juce_core/juce_core.h>

#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

namespace thr
{
/** One setting of a group: its JSON key and the amplifier address that holds it. */
struct NamedSetting
{
    juce::String key;
    uint32_t unit = 0;
    uint32_t param = 0;
    AmpSetting::Kind kind = AmpSetting::Float;
    juce::Identifier id = {};   // the key as a property name (toneGroups fills it in)
};

/** One model of a typed group: its "@asset" name and the unit's type code. */
struct Asset
{
    juce::String name;
    uint32_t type = 0;
};

/** The settings a typed group has under one type; type anyType stands for every type. */
struct TypedSettings
{
    static constexpr uint32_t anyType = 0xffffffffu;

    uint32_t type = anyType;
    std::vector<NamedSetting> settings;
};

struct ToneGroup
{
    juce::String name;                       // the tone's property name
    juce::Identifier id;                     // the same, as a property name
    uint32_t unit = 0;                       // 0 for a group without a typed unit
    juce::String fixedAsset;                 // the only "@asset" of a group without a unit
    std::vector<Asset> assets;               // the models of a typed group
    std::vector<NamedSetting> common;        // settings under every type
    std::vector<TypedSettings> typed;        // settings by type
};

/** One amplifier setting value taken from a tone. */
struct ToneValue
{
    uint32_t unit = 0;
    uint32_t param = 0;
    AmpSetting::Kind kind = AmpSetting::Float;
    double value = 0.0;
};

/** The seven groups, in file order: amp, cab, gate, compressor, effect, echo, reverb. */
std::vector<ToneGroup> const& toneGroups();

/** The 24 amp assets, row-major over the amp-model table (Modern, Boutique, Classic per row). */
std::vector<Asset> ampAssets();

/** The settings of a group under a type: the common ones, then those of the last entry for the type
    (or, failing that, of the last entry for any type). Without a type only the common ones. Fails
    with "<group>: type 0x<hex> not supported yet" when the group has nothing for the type. */
juce::Result groupSettings (ToneGroup const& group, std::optional<unsigned> type, std::vector<NamedSetting>& out);

/** A new object holding these properties in this order. */
juce::var object (std::initializer_list<std::pair<char const*, juce::var>> properties);

/** The "@asset" name of the first asset of a typed group with this type code; empty when none. */
juce::String assetName (ToneGroup const& group, unsigned type);

/** Converts a tone into the unit types {unit, type} and the setting values it puts on the
    amplifier: types in group order (0x10C, 0x10E, 0x111, 0x114), values in group order with common
    settings before typed ones. Members that are not groups are ignored; a missing group, an unknown
    asset, an unknown or missing setting, or a setting that is not a finite number or boolean fails
    with a text naming the group. On failure the outputs hold what came before the failing group. */
juce::Result toneToAmp (juce::var const& tone,
                        std::vector<std::pair<unsigned, unsigned>>& types,
                        std::vector<ToneValue>& values);

/** The slot of the type parameter of a typed unit (1, 17, 24, 31), or -1 for any other unit. */
int typeSlot (unsigned unit) noexcept;

/** The choice index of a type code in its unit's type parameter, or nothing for an unknown code. */
std::optional<int> typeIndex (unsigned unit, unsigned type);

} // namespace thr
