// The slot table's amplifier addresses and the amp-model table.

#include "thr/Slots.h"
#include "thr/UnitTypes.h"

#include <gtest/gtest.h>

using namespace ambyc;

namespace
{
// Of these four, only classicClean has a cabinet setting in the table below; the other three give
// nothing for that slot.
constexpr unsigned classicClean = 0x4A, classicBass = 0xB7, modernFlat = 0xB5, boutiqueAco = 0x98;
// The effect type picks the parameter inside the effect unit: fxSpeed is 0xE4 under chorus but
// 0xD4 under phaser, both in unit 0x10E.
constexpr unsigned chorus = 0xE6, flanger = 0xE2, phaser = 0xD0, tremolo = 0xDC;
constexpr unsigned spring = 0xF3, room = 0x100, plate = 0xF9, hall = 0xFE;
} // namespace

TEST (Slots, SettingOfFollowsTheCurrentTypes)
{
    using K = AmpSetting::Kind;
    struct Case { int slot; unsigned amp, fx, reverb; std::optional<AmpSetting> expected; };
    // An unknown type code is not treated alike everywhere. Amp 0x00 still gives the cabinet
    // setting, while effect 0x12345 leaves fxFeedback empty and reverb 0 leaves reverbTone empty.
    const Case cases[] {
        { cabinet,        classicClean, chorus, spring, AmpSetting { 0x13C, 0x107, K::Enum } },
        { cabinet,        classicBass,  chorus, spring, std::nullopt },
        { cabinet,        modernFlat,   chorus, spring, std::nullopt },
        { cabinet,        boutiqueAco,  chorus, spring, std::nullopt },
        { cabinet,        0x00,         chorus, spring, AmpSetting { 0x13C, 0x107, K::Enum } },   // unknown amp keeps it
        { guitar,         classicClean, chorus, spring, AmpSetting { 0xffffffff, 0x155, K::Float } },
        { audio,          classicClean, chorus, spring, AmpSetting { 0xffffffff, 0x14B, K::Float } },
        { gain,           classicClean, chorus, spring, AmpSetting { 0x10C, 0x58, K::Float } },
        { compOn,         classicClean, chorus, spring, AmpSetting { 0x13C, 0x130, K::Bool } },
        { gateThreshold,  classicClean, chorus, spring, AmpSetting { 0x13C, 0x69, K::Float } },
        { fxSpeed,        classicClean, chorus, spring, AmpSetting { 0x10E, 0xE4, K::Float } },
        { fxSpeed,        classicClean, phaser, spring, AmpSetting { 0x10E, 0xD4, K::Float } },
        { fxDepth,        classicClean, phaser, spring, std::nullopt },
        { fxDepth,        classicClean, tremolo, spring, AmpSetting { 0x10E, 0xE0, K::Float } },
        { fxPreDelay,     classicClean, chorus, spring, AmpSetting { 0x10E, 0xE8, K::Float } },
        { fxPreDelay,     classicClean, flanger, spring, std::nullopt },
        { fxFeedback,     classicClean, chorus, spring, AmpSetting { 0x10E, 0xD6, K::Float } },
        { fxFeedback,     classicClean, phaser, spring, AmpSetting { 0x10E, 0xD6, K::Float } },
        { fxFeedback,     classicClean, 0x12345, spring, std::nullopt },
        { echoTime,       classicClean, chorus, spring, AmpSetting { 0x111, 0xED, K::Float } },
        { reverbDecay,    classicClean, chorus, spring, AmpSetting { 0x114, 0xED, K::Float } },
        { reverbDecay,    classicClean, chorus, room,   AmpSetting { 0x114, 0x6B, K::Float } },
        { reverbPreDelay, classicClean, chorus, spring, std::nullopt },
        { reverbPreDelay, classicClean, chorus, hall,   AmpSetting { 0x114, 0xFC, K::Float } },
        { reverbTone,     classicClean, chorus, plate,  AmpSetting { 0x114, 0xF6, K::Float } },
        { reverbTone,     classicClean, chorus, 0,      std::nullopt },
    };
    // The effect code prints in decimal, so chorus shows as 230. Rows that differ only in amp or
    // reverb print the same text, such as the two for reverbDecay.
    for (auto const& c : cases)
        EXPECT_EQ (settingOf (c.slot, c.amp, c.fx, c.reverb), c.expected) << slots[(size_t) c.slot].id << " " << c.fx;
}

TEST (Slots, SlotsWithoutAnAmpValueGiveNothing)
{
    // The type codes are ones that give other slots a setting, so an empty result comes from the
    // slot alone. The message prints the number because -1 cannot index the slots.
    for (int slot : { (int) preset, (int) ampModel, (int) fxType, (int) echoType, (int) reverbType, -1, 36, 1000 })
        EXPECT_FALSE (settingOf (slot, 0x4A, 0xE6, 0xFE).has_value()) << slot;
}

TEST (Slots, EverySlotWithAFixedParameterHasASetting)
{
    // The three types are chosen so that type-dependent slots have a setting: reverbPreDelay is
    // empty under spring but not under hall, and fxPreDelay is empty under flanger but not under
    // chorus.
    for (int slot = 0; slot < numSlots; ++slot)
    {
        // The comparison relies on the order of the kinds: those declared before kindChoice are
        // skipped. A param of 0 marks a slot without a fixed parameter.
        if (slots[(size_t) slot].kind >= kindChoice && slots[(size_t) slot].param != 0)
        {
            EXPECT_TRUE (settingOf (slot, 0x4A, 0xE6, 0xFE).has_value()) << slots[(size_t) slot].id;
        }
    }
}

TEST (AmpModels, PositionsAndCodesMapBothWays)
{
    EXPECT_EQ (thr::ampModelPosition (0x71), (std::pair { 1, 1 }));
    EXPECT_EQ (thr::ampModelIndex (0x71), 9);
    EXPECT_FALSE (thr::ampModelPosition (0x00).has_value());
    EXPECT_EQ (thr::ampModelCode (23), 0x8Fu);
    EXPECT_EQ (thr::ampModelIndex (0x8F), 23);

    // The round trip also proves that no two models share a code, since a shared code could lead
    // back to only one index.
    for (int i = 0; i < thr::numAmpModels; ++i)
        EXPECT_EQ (thr::ampModelIndex (thr::ampModelCode (i)), i);
}
