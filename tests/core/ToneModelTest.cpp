// The tone model: group tables, settings under types, and the conversion of a tone into amplifier
// types and values, with every failure text.

#include "thr/ToneModel.h"
#include "thr/UnitTypes.h"
#include "ToneFixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <set>

using namespace tonefixtures;

namespace
{
// Keeps the order of the settings, so comparing the result checks order as well as content.
std::vector<juce::String> keysOf (std::vector<thr::NamedSetting> const& settings)
{
    std::vector<juce::String> keys;

    for (auto& s : settings)
        keys.push_back (s.key);

    return keys;
}

// The match is exact and case-sensitive. An unknown name throws, which fails the calling test
// instead of letting it go on with a wrong group. The reference points into the list from
// toneGroups() and is valid only as long as that list.
thr::ToneGroup const& groupNamed (juce::String const& name)
{
    for (auto& g : thr::toneGroups())
        if (g.name == name)
            return g;

    throw std::runtime_error ("no such group");
}

// For tests that care only about success or the error text; the converted types and values are
// dropped.
juce::Result convert (juce::var const& tone)
{
    std::vector<std::pair<unsigned, unsigned>> types;
    std::vector<thr::ToneValue> values;
    return thr::toneToAmp (tone, types, values);
}
} // namespace

TEST (ToneModel, GroupsInFileOrder)
{
    std::vector<juce::String> names;

    for (auto& g : thr::toneGroups())
        names.push_back (g.name);

    // The order matters beyond this test: toneToAmp lists its output in it, and makeTone numbers
    // its level values along it.
    EXPECT_EQ (names, (std::vector<juce::String> { "THRGroupAmp", "THRGroupCab", "THRGroupGate", "THRGroupFX1Compressor",
                                                   "THRGroupFX2Effect", "THRGroupFX3EffectEcho", "THRGroupFX4EffectReverb" }));
}

TEST (ToneModel, AmpAssetsPairNamesWithTheAmpModelCodes)
{
    // An asset's place in this list is not its amp model index. THR10C_Mini is at place 4 here,
    // while its code 0x71 has model index 9, so the two tables may be joined only through the
    // code.
    const auto assets = thr::ampAssets();
    ASSERT_EQ (assets.size(), 24u);

    struct Row { size_t index; const char* name; uint32_t type; };

    for (auto& row : { Row { 0, "THR30_Carmen", 0xB2 }, Row { 1, "THR10C_BJunior2", 0xB6 }, Row { 2, "THR10C_Deluxe", 0x4A },
                       Row { 4, "THR10C_Mini", 0x71 }, Row { 14, "THR10X_Brown1", 0x78 }, Row { 17, "THR10_Bass_Eden_Marcus", 0xB7 },
                       Row { 21, "THR10_Flat_V", 0xB5 }, Row { 23, "THR10_Flat", 0x8F } })
    {
        EXPECT_EQ (assets[row.index].name, row.name) << row.index;
        EXPECT_EQ (assets[row.index].type, row.type) << row.index;
    }

    // Sets swallow duplicates, so 24 entries in each at the end prove that no name and no code
    // occurs twice.
    std::set<juce::String> names;
    std::set<uint32_t> codes;

    for (auto& a : assets)
    {
        names.insert (a.name);
        codes.insert (a.type);
        // EveryAddressOfEveryAssetIsASlot dereferences this position without a check and relies on
        // each asset having one.
        EXPECT_TRUE (thr::ampModelPosition (a.type).has_value()) << a.name;
    }

    EXPECT_EQ (names.size(), 24u);
    EXPECT_EQ (codes.size(), 24u);
}

TEST (ToneModel, GroupSettingsUnderTypes)
{
    struct Case
    {
        const char* group;
        // No type and type 0 are different inputs: nullopt asks for the settings common to all
        // types, while 0 is looked up as a code and, for the effect group, refused.
        std::optional<unsigned> type;
        std::vector<juce::String> keys;   // empty when it fails
        const char* error;
    };

    // Common settings come first, then those of the type. The spring reverb 0xF3 adds Time and
    // Tone, the hall 0xFE adds Decay, PreDelay and Tone, and without a type only @enabled and
    // @wetDry remain. The amp group has the same five settings under any code, even an unknown
    // one, whereas the cabinet group refuses a code it doesn't know.
    const Case cases[] = {
        { "THRGroupFX4EffectReverb", 0xF3u, { "@enabled", "@wetDry", "Time", "Tone" }, "" },
        { "THRGroupFX4EffectReverb", 0xFEu, { "@enabled", "@wetDry", "Decay", "PreDelay", "Tone" }, "" },
        { "THRGroupFX4EffectReverb", 0x105u, {}, "THRGroupFX4EffectReverb: type 0x105 not supported yet" },
        { "THRGroupFX4EffectReverb", std::nullopt, { "@enabled", "@wetDry" }, "" },
        { "THRGroupFX2Effect", 0xD0u, { "@enabled", "@wetDry", "Speed", "Feedback" }, "" },
        { "THRGroupFX2Effect", 0xE2u, { "@enabled", "@wetDry", "Freq", "Depth" }, "" },
        { "THRGroupFX2Effect", 0u, {}, "THRGroupFX2Effect: type 0x0 not supported yet" },
        { "THRGroupAmp", 0x12345u, { "Drive", "Master", "Bass", "Mid", "Treble" }, "" },   // any type
        { "THRGroupFX3EffectEcho", 0xF1u, { "@enabled", "@wetDry", "Time", "Feedback", "Bass", "Treble" }, "" },
        { "THRGroupCab", std::nullopt, { "SpkSimType" }, "" },
        { "THRGroupCab", 0xABCu, {}, "THRGroupCab: type 0xabc not supported yet" },
    };

    for (auto& c : cases)
    {
        std::vector<thr::NamedSetting> out;
        const auto r = thr::groupSettings (groupNamed (c.group), c.type, out);

        // Looks at the first character of the text: an empty error means the row must succeed.
        // Keys are compared only in that case.
        if (*c.error != 0)
        {
            EXPECT_EQ (r.getErrorMessage(), c.error) << c.group;
        }
        else
        {
            EXPECT_TRUE (r.wasOk()) << c.group << " " << r.getErrorMessage();
            EXPECT_EQ (keysOf (out), c.keys) << c.group;
        }
    }
}

TEST (ToneModel, ObjectKeepsPropertyOrder)
{
    // The names are deliberately not alphabetical, so a container that sorts them would fail here.
    const auto o = thr::object ({ { "zeta", 1 }, { "alpha", "text" }, { "mid", true } });
    auto& props = o.getDynamicObject()->getProperties();

    ASSERT_EQ (props.size(), 3);
    EXPECT_EQ (props.getName (0).toString(), "zeta");
    EXPECT_EQ (props.getName (1).toString(), "alpha");
    EXPECT_EQ (props.getName (2).toString(), "mid");
    EXPECT_EQ (props.getValueAt (1).toString(), "text");
}

TEST (ToneModel, ToneToAmpListsTypesAndValuesInGroupOrder)
{
    std::vector<std::pair<unsigned, unsigned>> types;
    std::vector<thr::ToneValue> values;
    const auto r = thr::toneToAmp (makeTone ("THR30_Carmen", "StereoSquareChorus", "TapeEcho", "ReallyLargeHall"), types, values);
    ASSERT_TRUE (r.wasOk()) << r.getErrorMessage();

    // Only the four groups with a selectable asset yield a type. The cabinet, gate and compressor
    // have fixed assets and appear in the values alone.
    EXPECT_EQ (types, (std::vector<std::pair<unsigned, unsigned>> { { 0x10C, 0xB2 }, { 0x10E, 0xE6 }, { 0x111, 0xEB }, { 0x114, 0xFE } }));

    // amp 5, cab 1, gate 3, compressor 3, effect 2 + 4, echo 2 + 4, reverb 2 + 3
    ASSERT_EQ (values.size(), 29u);

    // The index counts every value, but makeTone's step of 0.01 counts level settings only. Index
    // 28 is the 29th value; without five switches, the cabinet and the threshold it is the 22nd
    // level, hence 0.22. A setting added to an earlier group shifts both numbers for all rows
    // after it.
    struct Expected { size_t index; uint32_t unit, param; AmpSetting::Kind kind; double value; };

    // A group's own switch need not live in the group's unit: the effect's @enabled is addressed
    // in 0x13C, its typed settings in 0x10E.
    for (auto& e : { Expected { 0, 0x10C, 0x58, AmpSetting::Float, 0.01 },       // Drive
                     Expected { 4, 0x10C, 0x57, AmpSetting::Float, 0.05 },       // Treble
                     Expected { 5, 0x13C, 0x107, AmpSetting::Enum, 3 },          // SpkSimType
                     Expected { 6, 0x13C, 0x104, AmpSetting::Bool, 1 },          // gate @enabled
                     Expected { 7, 0x13C, 0x69, AmpSetting::Float, -60.25 },     // Thresh
                     Expected { 12, 0x13C, 0x12F, AmpSetting::Bool, 1 },         // effect @enabled, common first
                     Expected { 14, 0x10E, 0xE4, AmpSetting::Float, 0.10 },      // Freq
                     Expected { 17, 0x10E, 0xD6, AmpSetting::Float, 0.13 },      // chorus Feedback
                     Expected { 28, 0x114, 0xF6, AmpSetting::Float, 0.22 } })    // reverb Tone
    {
        EXPECT_EQ (values[e.index].unit, e.unit) << e.index;
        EXPECT_EQ (values[e.index].param, e.param) << e.index;
        EXPECT_EQ (values[e.index].kind, e.kind) << e.index;
        // The fixture computes n * 0.01, which can differ from the written decimal in the last
        // bits, so the comparison needs a tolerance.
        EXPECT_NEAR (values[e.index].value, e.value, 1e-12) << e.index;
    }
}

TEST (ToneModel, EveryAddressOfEveryAssetIsASlot)
{
    // Under each amp/effect/reverb combination, every value a tone gives lands on a slot, except the
    // cabinet of the amps that have none (Bass, Aco, Flat rows).
    for (auto& amp : thr::ampAssets())
        for (auto& effect : groupNamed ("THRGroupFX2Effect").assets)
            for (auto& reverb : groupNamed ("THRGroupFX4EffectReverb").assets)
            {
                std::vector<std::pair<unsigned, unsigned>> types;
                std::vector<thr::ToneValue> values;
                // The echo stays the same throughout because settingOf takes no echo type; varying
                // it would not change the slot addresses. A failed conversion ends the whole test,
                // since its values would mean nothing.
                ASSERT_TRUE (thr::toneToAmp (makeTone (amp.name, effect.name, "L6DigitalDelay", reverb.name), types, values).wasOk());

                for (auto& v : values)
                {
                    bool found = false;

                    for (int s = 0; s < ambyc::numSlots && ! found; ++s)
                    {
                        const auto setting = ambyc::settingOf (s, amp.type, effect.type, reverb.type);
                        // The optional is tested first, as many slots give nothing under the
                        // current types. Kind has to agree along with unit and parameter, or a
                        // value could reach the right address in the wrong form.
                        found = setting && setting->unit == v.unit && setting->param == v.param && setting->kind == v.kind;
                    }

                    // The second number of the position picks the amp's row, and rows from 5 up
                    // have no cabinet.
                    const bool cabinetOfAmpWithoutOne = v.param == 0x107 && thr::ampModelPosition (amp.type)->second >= 5;
                    // Comparing for equality checks both directions: a value without a slot fails,
                    // and so does a cabinet slot that shows up for an amp without one.
                    EXPECT_EQ (found, ! cabinetOfAmpWithoutOne)
                        << amp.name << " " << effect.name << " " << reverb.name << " param 0x" << juce::String::toHexString ((int) v.param);
                }
            }
}

TEST (ToneModel, ToneToAmpFailures)
{
    using Change = std::function<void (juce::var&)>;

    struct Case
    {
        const char* what;
        // Gets the tone by reference, so a case can edit one member or replace the whole tone,
        // even with something that isn't an object.
        Change change;
        const char* error;
    };

    // Each row breaks a valid tone and fixes the exact text. Null and absent settings both read as
    // missing, and text such as "0.5" is refused although it could be converted. The asset appears
    // in brackets only when settings are unknown, since the same key may be valid under another
    // asset: Depth exists for the flanger but not for the Phaser.
    const Case cases[] = {
        { "typed setting of another type", [] (juce::var& t) { t = makeTone ("THR30_Carmen", "Phaser");
                                                                  group (t, "THRGroupFX2Effect").setProperty ("Depth", 0.5); },
          "THRGroupFX2Effect (Phaser): unknown settings Depth" },
        { "unknown settings sorted", [] (juce::var& t) { group (t, "THRGroupGate").setProperty ("Zeta", 1);
                                                           // Zeta is added before Alpha, so the message can
                                                           // list them as Alpha, Zeta only by sorting.
                                                           group (t, "THRGroupGate").setProperty ("Alpha", 1); },
          "THRGroupGate (noiseGate): unknown settings Alpha, Zeta" },
        { "fixed asset differs", [] (juce::var& t) { group (t, "THRGroupCab").setProperty ("@asset", "speakerSimulator2"); },
          "THRGroupCab: @asset 'speakerSimulator2' (expected 'speakerSimulator')" },
        { "fixed asset missing", [] (juce::var& t) { group (t, "THRGroupFX1Compressor").removeProperty ("@asset"); },
          "THRGroupFX1Compressor: @asset '' (expected 'RedComp')" },
        { "unknown amp asset", [] (juce::var& t) { group (t, "THRGroupAmp").setProperty ("@asset", "THR10_Unknown"); },
          "THRGroupAmp: type 'THR10_Unknown' not supported yet" },
        { "asset names are case-sensitive", [] (juce::var& t) { group (t, "THRGroupFX2Effect").setProperty ("@asset", "phaser"); },
          "THRGroupFX2Effect: type 'phaser' not supported yet" },
        { "typed asset missing", [] (juce::var& t) { group (t, "THRGroupFX3EffectEcho").removeProperty ("@asset"); },
          "THRGroupFX3EffectEcho: type '' not supported yet" },
        { "group missing", [] (juce::var& t) { t.getDynamicObject()->removeProperty ("THRGroupGate"); },
          "group THRGroupGate missing" },
        { "group not an object", [] (juce::var& t) { t.getDynamicObject()->setProperty ("THRGroupGate", juce::Array<juce::var> { 1 }); },
          "group THRGroupGate missing" },
        { "tone not an object", [] (juce::var& t) { t = juce::var ("tone"); },
          "group THRGroupAmp missing" },
        { "setting null", [] (juce::var& t) { group (t, "THRGroupGate").setProperty ("Decay", juce::var()); },
          "THRGroupGate: Decay missing" },
        { "setting absent", [] (juce::var& t) { group (t, "THRGroupFX4EffectReverb").removeProperty ("@wetDry"); },
          "THRGroupFX4EffectReverb: @wetDry missing" },
        { "setting as text", [] (juce::var& t) { group (t, "THRGroupAmp").setProperty ("Drive", "0.5"); },
          "THRGroupAmp: Drive not a number" },
        { "setting infinite", [] (juce::var& t) { group (t, "THRGroupAmp").setProperty ("Master", std::numeric_limits<double>::infinity()); },
          "THRGroupAmp: Master not a number" },
        { "setting not a number", [] (juce::var& t) { group (t, "THRGroupFX1Compressor").setProperty ("Level", thr::object ({})); },
          "THRGroupFX1Compressor: Level not a number" },
        { "first failing group counts", [] (juce::var& t) { t.getDynamicObject()->removeProperty ("THRGroupFX4EffectReverb");
                                                              // The reverb group is missing too, but the cabinet
                                                              // comes earlier in group order and its error is the
                                                              // one returned.
                                                              group (t, "THRGroupCab").setProperty ("Extra", 1); },
          "THRGroupCab (speakerSimulator): unknown settings Extra" },
    };

    for (auto& c : cases)
    {
        // A fresh tone for each row keeps one change from leaking into the next case.
        auto tone = makeTone();
        c.change (tone);
        EXPECT_EQ (convert (tone).getErrorMessage(), c.error) << c.what;
    }
}

TEST (ToneModel, ValueConversionByKind)
{
    struct Case
    {
        const char* key;
        const char* group;
        juce::var value;
        double expected;
    };

    // Switches become 1 for any non-zero number. Enum values lose their fraction, 7.9 giving 7,
    // and are clamped to the range of int, so 1 << 40 gives the largest int instead of wrapping.
    // Level values pass through as doubles with no rounding.
    const Case cases[] = {
        { "@enabled", "THRGroupGate", true, 1 },
        { "@enabled", "THRGroupGate", 1, 1 },
        { "@enabled", "THRGroupGate", 1.0, 1 },
        { "@enabled", "THRGroupGate", 0.25, 1 },     // any non-zero number is on
        { "@enabled", "THRGroupGate", false, 0 },
        { "@enabled", "THRGroupGate", 0, 0 },
        { "SpkSimType", "THRGroupCab", 16, 16 },
        { "SpkSimType", "THRGroupCab", 7.9, 7 },
        { "SpkSimType", "THRGroupCab", (juce::int64) 1 << 40, std::numeric_limits<int>::max() },
        { "SpkSimType", "THRGroupCab", -1e300, std::numeric_limits<int>::min() },
        { "SpkSimType", "THRGroupCab", true, 1 },
        { "Drive", "THRGroupAmp", 1, 1.0 },
        { "Drive", "THRGroupAmp", 0.30000001192092896, 0.30000001192092896 },
    };

    for (auto& c : cases)
    {
        auto tone = makeTone();
        group (tone, c.group).setProperty (c.key, c.value);

        std::vector<std::pair<unsigned, unsigned>> types;
        std::vector<thr::ToneValue> values;
        ASSERT_TRUE (thr::toneToAmp (tone, types, values).wasOk()) << c.key;

        // A ToneValue is found by its parameter, so the lambda translates the key. Every key other
        // than Drive and SpkSimType is taken for the gate's @enabled at 0x104; a row with a new
        // key needs its own branch.
        const auto setting = std::find_if (values.begin(), values.end(), [&] (auto& v)
        {
            const juce::String key (c.key);
            return key == "Drive" ? v.param == 0x58 : key == "SpkSimType" ? v.param == 0x107 : v.param == 0x104;
        });

        // Must stop the test here, because the next line dereferences the iterator.
        ASSERT_NE (setting, values.end());
        // Exact comparison is right here: no arithmetic is involved, and a double holds every int
        // exactly.
        EXPECT_EQ (setting->value, c.expected) << c.key << " " << c.value.toString();
    }
}

TEST (ToneModel, MembersThatAreNotGroupsAreIgnored)
{
    auto tone = makeTone();
    tone.getDynamicObject()->setProperty ("global", thr::object ({ { "THRPresetParamTempo", 110 }, { "anything", "else" } }));
    // An unknown member of the tone is ignored even if its name looks like a group and it holds a
    // plain number. Inside a known group, by contrast, an unknown setting is an error.
    tone.getDynamicObject()->setProperty ("THRGroupUnknown", 5);

    EXPECT_TRUE (convert (tone).wasOk());
}

TEST (ToneModel, TypeSlotsAndIndexes)
{
    struct Case { unsigned unit, type; int slot; std::optional<int> index; };

    // A code counts only within its own unit: 0xE6 has index 0 under 0x10E and none under 0x10C.
    // For amps the index is the model index, so 0x71 gives 9 and not its place 4 in the asset
    // list. Reverb indexes follow the table and not the size of the code, as 0x100 comes before
    // 0xF9. Unit 0x13C has no type slot, which is reported as -1.
    const Case cases[] = {
        { 0x10C, 0xB2, 1, 0 },   { 0x10C, 0x71, 1, 9 },   { 0x10C, 0x8F, 1, 23 },   { 0x10C, 0xE6, 1, std::nullopt },
        { 0x10E, 0xE6, 17, 0 },  { 0x10E, 0xDC, 17, 3 },  { 0x10E, 0xB2, 17, std::nullopt },
        { 0x111, 0xEB, 24, 0 },  { 0x111, 0xF1, 24, 1 },
        { 0x114, 0xF3, 31, 0 },  { 0x114, 0x100, 31, 1 }, { 0x114, 0xF9, 31, 2 },   { 0x114, 0xFE, 31, 3 },
        { 0x13C, 0x107, -1, std::nullopt },
    };

    for (auto& c : cases)
    {
        EXPECT_EQ (thr::typeSlot (c.unit), c.slot) << std::hex << c.unit;
        EXPECT_EQ (thr::typeIndex (c.unit, c.type), c.index) << std::hex << c.unit << " " << c.type;
    }
}

TEST (ToneModel, AssetNameOfType)
{
    EXPECT_EQ (thr::assetName (groupNamed ("THRGroupFX4EffectReverb"), 0x100), "SmallRoom1");
    EXPECT_EQ (thr::assetName (groupNamed ("THRGroupAmp"), 0x4A), "THR10C_Deluxe");
    // An unknown code gives an empty name rather than an error, so callers have to check for it;
    // toneToAmp would refuse a tone with an empty @asset.
    EXPECT_EQ (thr::assetName (groupNamed ("THRGroupAmp"), 0x1234), "");
}
