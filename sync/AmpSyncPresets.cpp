// Writing to the amplifier beyond single edits: recalling the selected preset again, storing the
// current sound in a user preset (settings dump, rename, upload, confirm, select), and writing a
// whole tone with every value read back.

#include "sync/AmpSync.h"

#include "sync/SlotValues.h"

#include "thr/Answers.h"
#include "thr/Requests.h"
#include "thr/SettingsDump.h"
#include "thr/ToneModel.h"

#include <algorithm>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <thread>

using Status = thr::ThrLink::Status;
using Reply = thr::ThrLink::Reply;
using Expect = thr::ThrLink::Expect;

namespace
{
const char* const badName = "preset name must be 1..63 plain ASCII characters";

/** A number from a file as a float, without leaving the float range. */
float toFloat (double value) noexcept
{
    return (float) std::clamp (value, (double) -FLT_MAX, (double) FLT_MAX);
}

/** An enumerated value: the nearest integer, negative values taken as 0. */
uint32_t toIndex (double value) noexcept
{
    const double r = std::nearbyint (value);
    return r > 0.0 ? (uint32_t) std::min (r, 4294967295.0) : 0u;
}
} // namespace

//==============================================================================
void AmpSync::reloadPreset()
{
    JUCE_ASSERT_MESSAGE_THREAD

    const int preset = (int) std::lround (plainOf (ambyc::preset));
    if (preset < 1 || busy || ! isConnected())
        return;

    submitEdits();   // earlier edits go out before the recall
    knownPreset = -1;
    submit ([preset] (int c) { return thr::selectPreset (preset, c); },
            [this] (Reply const& r)
            {
                if (r.status != Status::Ok)
                    return;
                presetFresh = true;
                requestReadAll (true);
            },
            (uint64_t) 1 << 32);   // the key of a preset change from the parameter
}

void AmpSync::saveToAmp (int index, juce::String const& name, Completion onDone)
{
    storeInSlot (index, name, juce::var(), std::move (onDone));
}

void AmpSync::saveSoundToAmp (int index, juce::String const& name, juce::var const& tone, Completion onDone)
{
    storeInSlot (index, name, tone, std::move (onDone));
}

void AmpSync::storeInSlot (int index, juce::String const& name, juce::var const& tone, Completion onDone)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (operationInProgress())
        return;   // another operation runs or settles

    if (index < 0 || index > 4 || ! thr::isValidPresetName (name))
    {
        if (busy.exchange (true))
            return;   // another operation runs
        const std::lock_guard<std::mutex> guard (lock);
        finished = Finished { juce::Result::fail (badName), nullptr, std::move (onDone), {} };
        return;
    }

    const int preset = index + 1;

    auto work = [this, preset, name, tone]() -> juce::Result
    {
        // A sound given with the store goes onto the amplifier first, every value read back, and
        // is then stored as the amplifier's current sound.
        if (! tone.isVoid())
            if (auto r = writeTone (tone); r.failed())
                return r;

        if (auto r = uploadCurrent (preset, name); r.failed())
            return r;

        const auto r = call ([preset] (int c) { return thr::selectPreset (preset, c); }, Expect::Word);
        if (r.status != Status::Ok)
            return failure ("preset selection", r);
        return juce::Result::ok();
    };

    auto afterWork = [this, preset, name] (juce::Result const& result)
    {
        if (result.wasOk())
        {
            {
                const std::lock_guard<std::mutex> guard (lock);
                presetNames[(size_t) preset - 1] = name;
                currentPresetName = name;
            }
            knownPreset = preset;
            ampPreset = preset;

            // A preset chosen while the store ran is newer: it is selected next, and shown.
            if (auto* p = slotParameters[ambyc::preset]; p != nullptr && ! dirty[ambyc::preset])
            {
                // Remembered as seen first, so that showing it is not sent back as a selection.
                const float normalised = p->convertTo0to1 ((float) preset);
                lastSeen[ambyc::preset] = normalised;
                applyFromAmp ({ { ambyc::preset, normalised, (float) preset } });
            }
            presetFresh = true;
        }
        requestReadAll (true);
    };

    startOperation (std::move (work), std::move (afterWork), std::move (onDone), {});
}

//==============================================================================
juce::Result AmpSync::uploadCurrent (int preset, juce::String const& name)
{
    // An answer that came damaged (a part missing, repeated or out of order) carries no bytes.
    const auto dumped = call ([] (int c) { return thr::dumpRequest (c); }, Expect::Data);
    if (dumped.status != Status::Ok || dumped.bytes.empty())
        return failure ("settings dump", dumped);

    std::vector<thr::DumpRecord> records;
    if (auto r = thr::parseSettingsDump (dumped.bytes, records); r.failed())
        return r;

    if (! thr::isValidPresetName (name))
        return juce::Result::fail (badName);

    thr::renameRecords (records, name);
    const auto bytes = thr::serialiseRecords (records);

    // The amplifier needs a moment after sending the dump before it takes an upload.
    std::this_thread::sleep_for (std::chrono::milliseconds (50));

    const auto uploaded = call ([preset, bytes] (int c) { return thr::presetUpload (preset, bytes, c); }, Expect::Word);
    if (uploaded.status != Status::Ok)
        return failure ("preset upload", uploaded);

    const auto named = call ([preset] (int c) { return thr::askPresetName (preset, c); }, Expect::Word);
    const auto taken = named.status == Status::Ok ? thr::presetName (named.bytes) : std::nullopt;
    if (! taken || *taken != name)
        return juce::Result::fail ("preset name not taken by the THR30II");

    return juce::Result::ok();
}

juce::Result AmpSync::writeTone (juce::var const& tone)
{
    std::vector<std::pair<unsigned, unsigned>> types;
    std::vector<thr::ToneValue> values;
    if (auto r = thr::toneToAmp (tone, types, values); r.failed())
        return r;

    for (auto const& [unit, type] : types)
    {
        const auto u = unit, t = type;
        const auto written = call ([u, t] (int c) { return thr::setUnitType (u, t, c); }, Expect::Word);
        if (written.status != Status::Ok)
            return failure ("unit type", written);

        const auto read = call ([u] (int c) { return thr::askUnitType (u, c); }, Expect::Word);
        const auto answer = read.status == Status::Ok ? thr::typeAnswer (read.frame) : std::nullopt;
        if (! answer || answer->result != 0 || answer->type != t)
            return juce::Result::fail ("unit type not taken by the THR30II");
    }

    unsigned ampModel = 0;
    for (auto const& [unit, type] : types)
        if (unit == ambyc::typedUnits[0])
            ampModel = type;
    const auto cabinet = ambyc::slots[ambyc::cabinet];

    for (auto const& v : values)
    {
        const auto unit = v.unit, param = v.param;

        // The bass, acoustic and flat amp models have no cabinet: the amplifier has no such
        // setting to write or read back, though files name one for every sound.
        if (unit == cabinet.unit && param == cabinet.param && ! ambyc::settingOf (ambyc::cabinet, ampModel, 0, 0))
            continue;

        Builder build;
        uint32_t expected = 0;   // the float's bits, or the integer written

        switch (v.kind)
        {
            case AmpSetting::Bool:
            {
                const bool on = v.value > 0.5;
                expected = on ? 1u : 0u;
                build = [unit, param, on] (int c) { return thr::setParamBool (unit, param, on, c); };
                break;
            }
            case AmpSetting::Enum:
            {
                const auto index = toIndex (v.value);
                expected = index;
                build = [unit, param, index] (int c) { return thr::setParamEnum (unit, param, index, c); };
                break;
            }
            case AmpSetting::Float:
            default:
            {
                const float value = toFloat (v.value);
                expected = thr::floatBits (value);
                build = [unit, param, value] (int c) { return thr::setParam (unit, param, value, c); };
                break;
            }
        }

        const auto written = call (std::move (build), Expect::Word);
        if (written.status != Status::Ok)
            return failure ("setting", written);

        const auto read = call ([unit, param] (int c) { return thr::askParam (unit, param, c); }, Expect::Word);
        const auto answer = read.status == Status::Ok ? thr::valueAnswer (read.frame) : std::nullopt;
        if (! answer || answer->result != 0)
            return juce::Result::fail ("setting not taken by the THR30II");

        const bool taken = v.kind == AmpSetting::Float ? answer->value == expected
                                                       : std::nearbyint (ambyc::numberFromAmp (*answer).value_or (-1.0)) == (double) expected;
        if (! taken)
            return juce::Result::fail ("setting not taken by the THR30II");
    }

    return juce::Result::ok();
}
