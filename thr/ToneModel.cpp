/*
 * Translates a tone held as a JSON-like object tree into the unit, type and parameter numbers sent
 * to the amplifier. One table, built once by makeGroups() and shared through toneGroups(),
 * describes the seven groups of a tone, and toneToAmp() walks it in order. For each group it
 * settles the type, asks groupSettings() which settings that type has, and then checks and
 * converts the tone's properties against that list. typeSlot() and typeIndex() map the same unit
 * and type numbers to a slot and a table position.
 */
#include "thr/ToneModel.h"

#include "thr/UnitTypes.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace thr
{
namespace
{
// These kinds steer convert(): a Bool becomes 0 or 1, an Enum a whole number, and a Float keeps
// its value.
constexpr auto F = AmpSetting::Float;
constexpr auto B = AmpSetting::Bool;
constexpr auto E = AmpSetting::Enum;

/** The "@asset" names of the amp models, laid out as the amp-model table (rows = character,
    columns = Modern, Boutique, Classic). */
const char* const ampAssetNames[8][3] = {
    { "THR30_Carmen",       "THR10C_BJunior2", "THR10C_Deluxe" },
    { "THR30_SR101",        "THR10C_Mini",     "THR10C_DC30" },
    { "THR10_Brit",         "THR30_Blondie",   "THR10_Lead" },
    { "THR10X_Brown2",      "THR30_FLead",     "THR10_Modern" },
    { "THR30_Stealth",      "THR10X_South",    "THR10X_Brown1" },
    { "THR30_JKBass2",      "THR10_Bass_Mesa", "THR10_Bass_Eden_Marcus" },
    { "THR10_Aco_Dynamic1", "THR10_Aco_Tube1", "THR10_Aco_Condenser1" },
    { "THR10_Flat_V",       "THR10_Flat_B",    "THR10_Flat" },
};

// The order of the groups here is the order in which toneToAmp() emits types and values. Groups
// given a unit have a selectable type and list their assets; the others name one fixedAsset
// instead. The ids stay unset here, and toneGroups() fills them in.
std::vector<ToneGroup> makeGroups()
{
    std::vector<ToneGroup> groups;

    ToneGroup amp;
    amp.name = "THRGroupAmp";
    // A parameter number is only meaningful together with its unit: 0x54 is Bass both here and in
    // the echo's unit 0x111.
    amp.unit = 0x10C;
    amp.assets = ampAssets();
    amp.typed = { { TypedSettings::anyType, { { "Drive", 0x10C, 0x58, F }, { "Master", 0x10C, 0x4C, F },
                                              { "Bass", 0x10C, 0x54, F }, { "Mid", 0x10C, 0x56, F },
                                              { "Treble", 0x10C, 0x57, F } } } };
    groups.push_back (amp);

    ToneGroup cab;
    cab.name = "THRGroupCab";
    cab.fixedAsset = "speakerSimulator";
    cab.common = { { "SpkSimType", 0x13C, 0x107, E } };
    groups.push_back (cab);

    ToneGroup gate;
    gate.name = "THRGroupGate";
    gate.fixedAsset = "noiseGate";
    gate.common = { { "@enabled", 0x13C, 0x104, B }, { "Thresh", 0x13C, 0x69, F }, { "Decay", 0x13C, 0x6B, F } };
    groups.push_back (gate);

    ToneGroup comp;
    comp.name = "THRGroupFX1Compressor";
    comp.fixedAsset = "RedComp";
    // The settings of one group may live in different units: the switch is in 0x13C, the two knobs
    // in 0x109.
    comp.common = { { "@enabled", 0x13C, 0x130, B }, { "Sustain", 0x109, 0xC0, F }, { "Level", 0x109, 0xC1, F } };
    groups.push_back (comp);

    ToneGroup effect;
    effect.name = "THRGroupFX2Effect";
    effect.unit = 0x10E;
    effect.assets = { { "StereoSquareChorus", 0xE6 }, { "L6Flanger", 0xE2 }, { "Phaser", 0xD0 }, { "BiasTremolo", 0xDC } };
    effect.common = { { "@enabled", 0x13C, 0x12F, B }, { "@wetDry", 0x13C, 0x110, F } };
    // Types differ in their settings, so each has its own entry and there is no anyType fallback.
    // An asset added above without an entry here would be turned down by groupSettings().
    effect.typed = {
        { 0xE6, { { "Freq", 0x10E, 0xE4, F }, { "Depth", 0x10E, 0xE0, F }, { "Pre", 0x10E, 0xE8, F }, { "Feedback", 0x10E, 0xD6, F } } },
        { 0xE2, { { "Freq", 0x10E, 0xE4, F }, { "Depth", 0x10E, 0xE0, F } } },
        { 0xD0, { { "Speed", 0x10E, 0xD4, F }, { "Feedback", 0x10E, 0xD6, F } } },
        { 0xDC, { { "Speed", 0x10E, 0xD4, F }, { "Depth", 0x10E, 0xE0, F } } },
    };
    groups.push_back (effect);

    ToneGroup echo;
    echo.name = "THRGroupFX3EffectEcho";
    echo.unit = 0x111;
    echo.assets = { { "TapeEcho", 0xEB }, { "L6DigitalDelay", 0xF1 } };
    echo.common = { { "@enabled", 0x13C, 0x12E, B }, { "@wetDry", 0x13C, 0x113, F } };
    echo.typed = { { TypedSettings::anyType, { { "Time", 0x111, 0xED, F }, { "Feedback", 0x111, 0xD6, F },
                                               { "Bass", 0x111, 0x54, F }, { "Treble", 0x111, 0x57, F } } } };
    groups.push_back (echo);

    // Shared by the three reverbs other than the spring; each entry gets its own copy.
    const std::vector<NamedSetting> roomLike { { "Decay", 0x114, 0x6B, F }, { "PreDelay", 0x114, 0xFC, F }, { "Tone", 0x114, 0xF6, F } };

    ToneGroup reverb;
    reverb.name = "THRGroupFX4EffectReverb";
    reverb.unit = 0x114;
    reverb.assets = { { "StandardSpring", 0xF3 }, { "SmallRoom1", 0x100 }, { "LargePlate1", 0xF9 }, { "ReallyLargeHall", 0xFE } };
    reverb.common = { { "@enabled", 0x13C, 0x132, B }, { "@wetDry", 0x13C, 0x12A, F } };
    reverb.typed = {
        { 0xF3, { { "Time", 0x114, 0xED, F }, { "Tone", 0x114, 0xF6, F } } },
        { 0x100, roomLike },
        { 0xF9, roomLike },
        { 0xFE, roomLike },
    };
    groups.push_back (reverb);

    return groups;
}

juce::String hex (unsigned value)
{
    return "0x" + juce::String::toHexString ((juce::int64) value);
}

// Strings, objects, NaN and infinities are turned down here, so the conversions below only ever
// see finite numbers or bools.
bool isNumberOrBool (juce::var const& v)
{
    if (v.isBool() || v.isInt() || v.isInt64())
        return true;

    return v.isDouble() && std::isfinite (static_cast<double> (v));
}

// Drops the fraction towards zero and limits the result to the range of int, so a later cast to
// int is well defined: 2.9 gives 2, -2.9 gives -2, and 1e12 gives 2147483647.
double toInteger (juce::var const& v)
{
    constexpr double lo = std::numeric_limits<int>::min();
    constexpr double hi = std::numeric_limits<int>::max();

    if (v.isBool())
        return static_cast<bool> (v) ? 1.0 : 0.0;

    if (v.isDouble())
        return std::clamp (std::trunc (static_cast<double> (v)), lo, hi);

    return std::clamp ((double) static_cast<juce::int64> (v), lo, hi);
}

// Expects a value that isNumberOrBool() accepted. For a Bool setting, every number other than zero
// counts as on, so 0.5 gives 1.0.
double convert (juce::var const& v, AmpSetting::Kind kind)
{
    switch (kind)
    {
        case AmpSetting::Bool:  return static_cast<bool> (v) ? 1.0 : 0.0;
        case AmpSetting::Enum:  return toInteger (v);
        case AmpSetting::Float: break;
    }

    return static_cast<double> (v);
}
} // namespace

// Pairs names and codes cell by cell, so ampAssetNames and ampModels must keep the same layout.
// The list runs row by row: row 1, column 2 ("THR10C_DC30") lands at index 1 * 3 + 2 = 5.
std::vector<Asset> ampAssets()
{
    std::vector<Asset> assets;
    assets.reserve (24);

    for (int row = 0; row < 8; ++row)
        for (int column = 0; column < 3; ++column)
            assets.push_back ({ ampAssetNames[row][column], ampModels[(size_t) row][(size_t) column] });

    return assets;
}

std::vector<ToneGroup> const& toneGroups()
{
    // Property names are looked up by identifier: made once here, not at every lookup.
    static const std::vector<ToneGroup> groups = []
    {
        auto made = makeGroups();
        for (auto& group : made)
        {
            group.id = juce::Identifier (group.name);
            for (auto& s : group.common)
                s.id = juce::Identifier (s.key);
            for (auto& typed : group.typed)
                for (auto& s : typed.settings)
                    s.id = juce::Identifier (s.key);
        }
        return made;
    }();
    return groups;
}

// Replaces out with the common settings followed by those of the type. Without a type only the
// common ones are given; on failure out still holds those.
juce::Result groupSettings (ToneGroup const& group, std::optional<unsigned> type, std::vector<NamedSetting>& out)
{
    out = group.common;

    if (! type.has_value())
        return juce::Result::ok();

    const TypedSettings* chosen = nullptr;

    for (auto& t : group.typed)
        if (t.type == *type)
            chosen = &t;

    // The anyType entry is used only when no entry names the type itself, so a specific entry wins
    // wherever it stands in the list.
    if (chosen == nullptr)
        for (auto& t : group.typed)
            if (t.type == TypedSettings::anyType)
                chosen = &t;

    if (chosen == nullptr)
        return juce::Result::fail (group.name + ": type " + hex (*type) + " not supported yet");

    out.insert (out.end(), chosen->settings.begin(), chosen->settings.end());
    return juce::Result::ok();
}

juce::var object (std::initializer_list<std::pair<char const*, juce::var>> properties)
{
    auto* o = new juce::DynamicObject();
    // The var takes a counted reference at once, so the object has an owner before any property is
    // set.
    juce::var result (o);

    for (auto& p : properties)
        o->setProperty (p.first, p.second);

    return result;
}

// Gives an empty string when the group has no such type, as for groups with a fixed asset.
juce::String assetName (ToneGroup const& group, unsigned type)
{
    for (auto& a : group.assets)
        if (a.type == type)
            return a.name;

    return {};
}

// Strict in both directions: each listed setting must be present and no other may appear. It stops
// at the first group that fails, when the vectors may already hold entries of earlier groups, so
// use them only after an ok result.
juce::Result toneToAmp (juce::var const& tone,
                        std::vector<std::pair<unsigned, unsigned>>& types,
                        std::vector<ToneValue>& values)
{
    types.clear();
    values.clear();

    static const juce::Identifier assetKey ("@asset");

    for (auto& group : toneGroups())
    {
        const auto g = tone.getProperty (group.id, {});
        auto* members = g.getDynamicObject();

        // Null both when the group is absent and when its property is not an object.
        if (members == nullptr)
            return juce::Result::fail ("group " + group.name + " missing");

        const auto asset = g.getProperty (assetKey, {}).toString();
        std::optional<unsigned> type;

        // A unit of 0 marks a group without a selectable type; its asset name is only compared,
        // and no type is emitted.
        if (group.unit != 0)
        {
            for (auto& a : group.assets)
                if (a.name == asset)
                    type = a.type;

            if (! type.has_value())
                return juce::Result::fail (group.name + ": type '" + asset + "' not supported yet");

            types.emplace_back (group.unit, *type);
        }
        else if (asset != group.fixedAsset)
        {
            return juce::Result::fail (group.name + ": @asset '" + asset + "' (expected '" + group.fixedAsset + "')");
        }

        std::vector<NamedSetting> settings;
        // The list depends on the type, so the type must be settled first: the Phaser gets two
        // common and two typed settings, and a "Depth" beside them is reported as unknown.
        auto r = groupSettings (group, type, settings);

        if (r.failed())
            return r;

        juce::StringArray unknown;
        auto& props = members->getProperties();

        for (int i = 0; i < props.size(); ++i)
        {
            const auto name = props.getName (i);

            if (name == assetKey)
                continue;

            if (std::none_of (settings.begin(), settings.end(), [&] (auto& s) { return s.id == name; }))
                unknown.add (name.toString());
        }

        if (! unknown.isEmpty())
        {
            // Sorted so that the message does not depend on the order of the properties in the
            // tone.
            std::sort (unknown.begin(), unknown.end());
            return juce::Result::fail (group.name + " (" + asset + "): unknown settings " + unknown.joinIntoString (", "));
        }

        for (auto& s : settings)
        {
            const auto v = g.getProperty (s.id, {});

            // No default is filled in; a property explicitly set to null counts as missing too.
            if (v.isVoid() || v.isUndefined())
                return juce::Result::fail (group.name + ": " + s.key + " missing");

            if (! isNumberOrBool (v))
                return juce::Result::fail (group.name + ": " + s.key + " not a number");

            values.push_back ({ s.unit, s.param, s.kind, convert (v, s.kind) });
        }
    }

    return juce::Result::ok();
}

// Gives -1 for units without a selectable type, so check the result before using it as an index.
int typeSlot (unsigned unit) noexcept
{
    switch (unit)
    {
        case 0x10C: return ambyc::ampModel;
        case 0x10E: return ambyc::fxType;
        case 0x111: return ambyc::echoType;
        case 0x114: return ambyc::reverbType;
        default:    return -1;
    }
}

// The index is the position of the type in its table, so reordering a table changes the result.
// Unknown units and types give nullopt.
std::optional<int> typeIndex (unsigned unit, unsigned type)
{
    auto find = [type] (auto const& table) -> std::optional<int>
    {
        for (size_t i = 0; i < table.size(); ++i)
            if (table[i].code == type)
                return (int) i;

        return std::nullopt;
    };

    switch (unit)
    {
        case 0x10C:
            // Eight indices belong to each step of first: the pair (2, 3) gives 2 * 8 + 3 = 19.
            // This is not the row-by-row order of ampAssets(), so the two indices must not be
            // mixed.
            if (auto pos = ampModelPosition (type))
                return pos->first * 8 + pos->second;
            return std::nullopt;

        case 0x10E: return find (effectTypes);
        case 0x111: return find (echoTypes);
        case 0x114: return find (reverbTypes);
        default:    return std::nullopt;
    }
}

} // namespace thr
