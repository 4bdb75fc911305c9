// Conversions between slot values and amplifier values: the grid a write is lifted onto, the
// reduction of amplifier values, display steps and the codes the type slots select.

#include "sync/SlotValues.h"

#include "thr/Requests.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ambyc;

TEST (SlotValues, WritesAreLiftedOntoTheGridAndClamped)
{
    struct Case { int32_t kind; float plain, sent; };
    const Case cases[] {
        { kindLevel, 0.28999f, 0.2901f },      // float noise just below 29 %
        { kindLevel, 0.285f, 0.285f },         // mid-step: unchanged
        { kindLevel, 0.29f, 0.29f },           // exactly 29 / 100 as a float: not lifted
        { kindLevel, 30 * 0.01f, 0.3001f },    // float noise below 30 %
        { kindLevel, 0.0f, 0.0f },
        { kindLevel, 1.2f, 1.0f },
        { kindLevel, -0.1f, 0.0f },
        { kindLevel, 0.999995f, 1.0f },        // lifted to 1.0001, then clamped
        { kindDecibels, -60.48001f, -60.479f },// just below step 37 (37 × 0.96 − 96 = −60.48)
        { kindDecibels, -60.00001f, -60.00001f },
        { kindDecibels, -100.0f, -96.0f },
        { kindDecibels, 3.0f, 0.0f },
        { kindDecibels, -96.0f, -96.0f },
        { kindChoice, 2.6f, 2.6f },            // other kinds pass unchanged
        { kindToggle, 0.7f, 0.7f },
    };
    for (auto const& c : cases)
        EXPECT_FLOAT_EQ (onAmpGrid (c.kind, c.plain), c.sent) << c.kind << " " << c.plain;
}

TEST (SlotValues, AmpValuesAreReducedToWhatTheSlotHolds)
{
    struct Case { int32_t kind; double value; float plain; };
    const Case cases[] {
        { kindChoice, 2.5, 2.0f },      // halfway to even
        { kindChoice, 3.5, 4.0f },
        { kindPreset, 4.4, 4.0f },
        { kindToggle, 0.5, 0.0f },
        { kindToggle, 0.51, 1.0f },
        { kindLevel, 1.7, 1.0f },
        { kindLevel, -2.0, 0.0f },
        { kindDecibels, -120.0, -96.0f },
        { kindDecibels, 4.0, 0.0f },
        { kindDecibels, -42.5, -42.5f },
        { 99, 5.0, 0.0f },
        // What a strange amplifier could send: still a value whose display step is defined.
        { kindChoice, 4294967295.0, 65535.0f },   // a whole word where a choice belongs
        { kindPreset, -3.0, 0.0f },
        { kindLevel, std::nan (""), 0.0f },
        { kindDecibels, std::nan (""), -96.0f },
        { kindChoice, std::nan (""), 0.0f },
        { kindToggle, std::nan (""), 0.0f },
    };
    for (auto const& c : cases)
    {
        EXPECT_FLOAT_EQ (fromAmp (c.kind, c.value), c.plain) << c.kind << " " << c.value;
        (void) displayStep (c.kind, fromAmp (c.kind, c.value));   // UBSan: no out-of-range conversion
    }
}

TEST (SlotValues, NumbersOfValueAnswers)
{
    struct Case { uint32_t tag, word; std::optional<double> number; };
    const Case cases[] {
        { thr::tagFloat, 0x3f000000u, 0.5 },
        { thr::tagFloat, 0xc2700000u, -60.0 },
        { thr::tagFloat, 0x7fc00000u, std::nullopt },   // NaN
        { thr::tagFloat, 0xffc00001u, std::nullopt },   // NaN with the sign set
        { thr::tagFloat, 0x7f800000u, std::nullopt },   // infinity
        { thr::tagFloat, 0xff800000u, std::nullopt },
        { 2, 3u, 3.0 },                                 // other tags: the word as an integer
        { 2, 0xffffffffu, 4294967295.0 },
        { 1, 0x7fc00000u, 2143289344.0 },               // NaN bits mean nothing under an integer tag
    };
    for (auto const& c : cases)
        EXPECT_EQ (numberFromAmp ({ 0, c.tag, c.word }), c.number) << c.tag << " " << std::hex << c.word;
}

TEST (SlotValues, DisplaySteps)
{
    struct Case { int32_t kind; float plain; int step; };
    const Case cases[] {
        { kindLevel, 0.29f, 29 },
        { kindLevel, 0.505f, 50 },
        { kindLevel, 0.51f, 51 },
        { kindLevel, 1.5f, 100 },
        { kindLevel, -0.2f, 0 },
        { kindDecibels, -60.3f, 37 },
        { kindDecibels, -60.0f, 37 },
        { kindDecibels, -96.0f, 0 },
        { kindDecibels, 0.0f, 100 },
        { kindToggle, 0.5f, 0 },
        { kindChoice, 6.6f, 7 },
    };
    for (auto const& c : cases)
        EXPECT_EQ (displayStep (c.kind, c.plain), c.step) << c.kind << " " << c.plain;
}

TEST (SlotValues, TypeSlotsSelectCodes)
{
    struct Case { int slot; float plain; uint32_t unit, code; };
    const Case cases[] {
        { ampModel, 0.0f, 0x10C, 0xB2 },
        { ampModel, 9.0f, 0x10C, 0x71 },
        { ampModel, 23.0f, 0x10C, 0x8F },
        { ampModel, 40.0f, 0x10C, 0x8F },
        { fxType, 2.0f, 0x10E, 0xD0 },
        { fxType, 9.0f, 0x10E, 0xDC },
        { echoType, 0.0f, 0x111, 0xEB },
        { echoType, 5.0f, 0x111, 0xF1 },
        { reverbType, 1.0f, 0x114, 0x100 },
        { reverbType, -3.0f, 0x114, 0xF3 },
        { gain, 1.0f, 0, 0 },
    };
    for (auto const& c : cases)
    {
        EXPECT_EQ (typeUnitOf (c.slot), c.unit) << c.slot;
        EXPECT_EQ (typeCodeOf (c.slot, c.plain), c.code) << c.slot << " " << c.plain;
    }
}
