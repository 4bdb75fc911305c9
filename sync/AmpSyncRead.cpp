// Reading the amplifier: the full read (types, selected preset, every setting under those types and
// on request the five preset names), recording reported types, the selected preset's stored sound
// with the modified flag, and the synchronous reading of the current tone.

#include "sync/AmpSync.h"

#include "sync/SlotValues.h"
#include "thr/Answers.h"
#include "thr/Requests.h"
#include "thr/ToneModel.h"

#include <algorithm>
#include <cmath>
#include <map>

using ambyc::slots;
using Status = thr::ThrLink::Status;
using Reply = thr::ThrLink::Reply;

namespace
{
/** A number truncated to an integer, limited to the range of int. */
int truncated (double number)
{
    // NaN passes through clamp unchanged, and converting it to int is undefined. Other numbers
    // lose their fraction and are limited: 2.9 gives 2, -2.9 gives -2 and 1e12 gives 2147483647.
    if (std::isnan (number))
        return 0;
    return (int) std::clamp (std::trunc (number), -2147483648.0, 2147483647.0);
}
} // namespace

//==============================================================================
void AmpSync::requestReadAll (bool withNames)
{
    if (closing)
        return;

    if (withNames)
        readNames = true;

    // A read that is queued and not yet started serves this request too, unless it belongs to an
    // older generation (its answers would be dropped as stale): then a new read is queued.
    if (readInFlight.exchange (true) && queuedReadGeneration == generation)
        return;

    auto job = std::make_shared<ReadJob>();
    job->generation = generation;
    queuedReadGeneration = job->generation;
    const std::lock_guard<std::mutex> counting (countLock);   // the counts as the questions are queued
    for (size_t s = 0; s < (size_t) numSlots; ++s)
        job->counts[s] = writeCount[s];
    job->typeWriteCount = typeWriteCount;

    for (size_t i = 0; i < 4; ++i)
    {
        const auto unit = ambyc::typedUnits[i];
        Builder build = [this, job, unit, first = i == 0] (int c)
        {
            if (first && ! job->started.exchange (true))
            {
                // From now on a new read can be queued behind this one.
                readInFlight = false;
                job->presetFresh = presetFresh.exchange (false);
            }
            return thr::askUnitType (unit, c);
        };

        auto onReply = [this, job, i] (Reply const& r)
        {
            if (i == 0)
                readInFlight = false;   // also when the question never went out

            // A question not answered or not asked loses the link, which ends the read; a
            // refused or undecodable answer fails the read once the preset question is answered.
            if (r.status != Status::Ok && r.status != Status::Refused)
                return;
            // Only a type the unit has is an answer: a damaged one must not become the amp's type.
            if (const auto t = r.status == Status::Ok ? thr::typeAnswer (r.frame) : std::nullopt;
                t && t->result == 0 && thr::typeIndex (ambyc::typedUnits[i], t->type))
            {
                job->types[i] = t->type;
                ++job->typesReceived;
            }
            else if (job->failure.isEmpty())
            {
                job->failure = failure ("unit type", r).getErrorMessage();
            }
        };

        submit (std::move (build), std::move (onReply), 0);
    }

    submit ([] (int c) { return thr::askSystem (0, c); },
            [this, job] (Reply const& r) { presetAnswered (job, r); },
            0);
}

void AmpSync::presetAnswered (std::shared_ptr<ReadJob> const& job, Reply const& reply)
{
    if (reply.status == Status::NotConnected)
        return;

    // A preset number other than 0..4 is no answer (a damaged one must not select preset 5).
    const auto a = reply.status == Status::Ok ? thr::valueAnswer (reply.frame) : std::nullopt;
    const bool answered = a && a->result == 0 && a->value <= 4;
    if (! answered && (reply.status == Status::Ok || reply.status == Status::Refused))
        job->incomplete = true;

    if (answered)
    {
        const int p = (int) a->value + 1;
        job->preset = p;
        // -1: the sound the amplifier plays was sent as no stored preset, and the preset
        // shown stays "none" until a preset is chosen here or on the amplifier.
        if (const int old = ampPreset.load(); old != -1)
        {
            ampPreset = p;
            if (old != p)
                job->presetFresh = true;   // the amplifier now shows another preset than it did
            // The preset shown is the amplifier's, also after a choice it refused or one
            // whose answer went astray (applied unless a newer choice was made meanwhile).
            queueUpdate ({ Update::Value, ambyc::preset, (double) p, job->counts[0], job->generation, nullptr });
        }
    }

    if (job->typesReceived != 4)
    {
        if (job->failure.isNotEmpty())
        {
            job->failed = true;
            queueUpdate ({ Update::ReadFailed, 0, 0.0, -1, job->generation, job });
        }
        return;
    }

    for (size_t i = 0; i < 4; ++i)
        postTypes (ambyc::typedUnits[i], job->types[i], job.get(), job->generation);

    std::vector<std::pair<int, AmpSetting>> settings;
    for (int s = 0; s < numSlots; ++s)
        if (const auto a = ambyc::settingOf (s, job->types[0], job->types[1], job->types[3]))
            settings.emplace_back (s, *a);

    const bool names = readNames.exchange (false);
    job->pending = (int) settings.size() + (names ? 5 : 0);

    if (job->pending == 0)
    {
        queueUpdate ({ Update::ReadDone, 0, 0.0, -1, job->generation, job });
        return;
    }

    const std::lock_guard<std::mutex> counting (countLock);   // the counts as the questions are queued
    for (auto const& [s, a] : settings)
    {
        job->counts[(size_t) s] = writeCount[(size_t) s];
        const auto unit = a.unit, param = a.param;
        submit ([unit, param] (int c) { return thr::askParam (unit, param, c); },
                [this, job, s = s] (Reply const& r)
                {
                    bool taken = false;
                    if (r.status == Status::Ok)
                        if (const auto v = thr::valueAnswer (r.frame); v && v->result == 0)
                            if (const auto number = ambyc::numberFromAmp (*v))
                            {
                                job->values[(size_t) s] = *number;
                                queueUpdate ({ Update::Value, s, *number, job->counts[(size_t) s], job->generation, nullptr });
                                taken = true;
                            }
                    if (! taken && (r.status == Status::Ok || r.status == Status::Refused))
                        job->incomplete = true;   // the slot keeps its value for now
                    countAnswer (job, r.status);
                },
                0);
    }

    if (names)
        for (int n = 1; n <= 5; ++n)
            submit ([n] (int c) { return thr::askPresetName (n, c); },
                    [this, job, n] (Reply const& r)
                    {
                        bool taken = false;
                        if (r.status == Status::Ok)
                            if (const auto name = thr::presetName (r.bytes))
                            {
                                const std::lock_guard<std::mutex> guard (lock);
                                presetNames[(size_t) (n - 1)] = *name;
                                taken = true;
                            }
                        if (! taken && (r.status == Status::Ok || r.status == Status::Refused))
                            job->incomplete = true;
                        countAnswer (job, r.status);
                    },
                    0);
}

void AmpSync::countAnswer (std::shared_ptr<ReadJob> const& job, Status status)
{
    // A refused or undecodable answer leaves the slot as it is; a missing one fails the read.
    if (status == Status::NoAnswer || status == Status::NotConnected)
        job->failed = true;

    // fetch_sub returns the number before the subtraction, so 1 marks the last answer: with three
    // pending it returns 3, 2 and 1. A failed read posts no ReadDone.
    if (job->pending.fetch_sub (1) == 1 && ! job->failed)
        queueUpdate ({ Update::ReadDone, 0, 0.0, -1, job->generation, job });
}

// Without a job the update carries the write count -1, as there is no read whose counts it could
// use.
void AmpSync::postTypes (unsigned unit, unsigned type, ReadJob const* job, int forGeneration)
{
    const int index = ambyc::typedUnitIndex (unit);
    if (index < 0)
        return;

    // Recorded even if the code has no matching choice below; then only the parameter is left as
    // it is.
    ampTypes[(size_t) index] = type;

    const int slot = thr::typeSlot (unit);
    const auto choice = thr::typeIndex (unit, type);
    if (slot < 0 || ! choice)
        return;

    queueUpdate ({ Update::Value, slot, (double) *choice, job != nullptr ? job->counts[(size_t) slot] : -1,
                   forGeneration, nullptr });
}

//==============================================================================
void AmpSync::storeSound (int preset, std::array<unsigned, 4> const& types,
                          std::array<std::optional<double>, numSlots> const& values)
{
    // Filled outside the lock and swapped in whole, so computeModified cannot copy a half-filled
    // sound while the worker stores one.
    StoredSound sound;
    sound.preset = preset;

    for (size_t i = 0; i < 4; ++i)
    {
        const auto unit = ambyc::typedUnits[i];
        // An unknown type stays empty, and computeModified passes over empty values.
        if (const auto choice = thr::typeIndex (unit, types[i]))
            sound.values[(size_t) thr::typeSlot (unit)] = (float) *choice;
    }

    for (size_t s = 0; s < (size_t) numSlots; ++s)
    {
        const auto kind = slots[s].kind;
        if (kind < ambyc::kindChoice || s == ambyc::guitar || s == ambyc::audio || ! values[s])
            continue;   // the volumes belong to no preset
        // Converted to the parameter's own scale, because computeModified compares it with
        // plainOf.
        sound.values[s] = ambyc::fromAmp (kind, *values[s]);
    }

    const std::lock_guard<std::mutex> guard (lock);
    std::swap (storedSound, sound);
}

void AmpSync::computeModified()
{
    const int p = (int) std::lround (plainOf (ambyc::preset));

    StoredSound stored;
    juce::String name, storedName;
    {
        const std::lock_guard<std::mutex> guard (lock);
        stored = storedSound;
        name = currentPresetName;
        storedName = p >= 1 && p <= 5 ? presetNames[(size_t) p - 1] : stored.name;
    }

    // The sound is compared with the preset it came from, or with the file (a library sound's).
    if (! (p >= 1 && p == stored.preset) && ! (p == 0 && stored.fromFile()))
    {
        modified = false;
        return;
    }

    // A renamed sound is an edited one.
    if (storedName.isNotEmpty() && name != storedName)
    {
        modified = true;
        return;
    }

    for (size_t s = 0; s < (size_t) numSlots; ++s)
    {
        if (! stored.values[s])
            continue;
        const auto kind = slots[s].kind;
        if (ambyc::displayStep (kind, *stored.values[s]) != ambyc::displayStep (kind, plainOf ((int) s)))
        {
            modified = true;
            return;
        }
    }
    modified = false;
}

//==============================================================================
juce::Result AmpSync::readTone (juce::var& tone)
{
    // Must run on the worker, as each call blocks. It reads the types, plans the settings they
    // imply, reads those values and only then builds the tone, so the caller's variable stays
    // untouched on failure.
    std::map<unsigned, unsigned> types;
    for (const auto unit : ambyc::typedUnits)
    {
        const auto r = call ([unit] (int c) { return thr::askUnitType (unit, c); }, thr::ThrLink::Expect::Word);
        const auto t = r.status == Status::Ok ? thr::typeAnswer (r.frame) : std::nullopt;
        if (! t || t->result != 0)
            return failure ("unit type", r);
        types[unit] = t->type;
    }

    struct GroupPlan
    {
        thr::ToneGroup const* group;
        // Empty for a group whose unit is 0; such a group takes its fixed asset name instead.
        std::optional<unsigned> type;
        std::vector<thr::NamedSetting> settings;
    };
    std::vector<GroupPlan> plan;

    for (auto const& group : thr::toneGroups())
    {
        GroupPlan g { &group, std::nullopt, {} };
        if (group.unit != 0)
        {
            const auto t = types.find (group.unit);
            if (t == types.end())
                return juce::Result::fail (group.name + ": type not read");
            g.type = t->second;
        }
        if (auto result = thr::groupSettings (group, g.type, g.settings); result.failed())
            return result;
        plan.push_back (std::move (g));
    }

    // The bass, acoustic and flat amp models have no cabinet: the amplifier has no value to give,
    // and the tone names the first cabinet, which a write of the tone skips for these models.
    const auto cabinet = ambyc::settingOf (ambyc::cabinet, 0, 0, 0);
    const bool hasCabinet = ambyc::settingOf (ambyc::cabinet, types[0x10C], 0, 0).has_value();

    std::map<std::pair<uint32_t, uint32_t>, double> numbers;
    for (auto const& g : plan)
        for (auto const& setting : g.settings)
        {
            const auto unit = setting.unit, param = setting.param;
            if (! hasCabinet && cabinet && unit == cabinet->unit && param == cabinet->param)
            {
                numbers[{ unit, param }] = 0.0;
                continue;
            }
            const auto r = call ([unit, param] (int c) { return thr::askParam (unit, param, c); }, thr::ThrLink::Expect::Word);
            const auto v = r.status == Status::Ok ? thr::valueAnswer (r.frame) : std::nullopt;
            const auto number = v && v->result == 0 ? ambyc::numberFromAmp (*v) : std::nullopt;
            // Stricter than the full read, which leaves a refused slot as it is: a saved tone must
            // be complete, so one unusable answer ends it.
            if (! number)
                return failure ("setting", r);
            numbers[{ unit, param }] = *number;
        }

    auto* result = new juce::DynamicObject();
    // The var takes shared ownership at once, so the object is freed on each early return below.
    juce::var built (result);

    for (auto const& g : plan)
    {
        auto const& group = *g.group;
        auto* members = new juce::DynamicObject();
        juce::var groupObject (members);

        juce::String asset = group.fixedAsset;
        if (group.unit != 0)
        {
            asset = thr::assetName (group, *g.type);
            // A tone names its unit types by asset, so a code without a name cannot be saved and
            // fails here.
            if (asset.isEmpty())
                return juce::Result::fail (group.name + ": type 0x" + juce::String::toHexString ((juce::int64) *g.type)
                                           + " has no known @asset name yet");
        }
        members->setProperty ("@asset", asset);

        for (auto const& setting : g.settings)
        {
            const auto n = numbers.find ({ setting.unit, setting.param });
            if (n == numbers.end())
                return juce::Result::fail (group.name + ": " + setting.key + " could not be read");

            const double number = n->second;
            juce::var value;
            switch (setting.kind)
            {
                case AmpSetting::Float:
                    // Whole numbers are stored as integers: 50.0 becomes 50, while 50.5 stays a
                    // double. The size limit keeps the conversion within the range of int.
                    value = (number == std::floor (number) && std::abs (number) < 2147483647.0) ? juce::var ((int) number)
                                                                                                 : juce::var (number);
                    break;
                case AmpSetting::Enum: value = truncated (number); break;
                case AmpSetting::Bool: value = truncated (number) != 0; break;
            }
            members->setProperty (juce::Identifier (setting.key), value);
        }

        result->setProperty (juce::Identifier (group.name), groupObject);
    }

    // The tempo is a fixed 110 and is not read from the amplifier.
    result->setProperty ("global", thr::object ({ { "THRPresetParamTempo", 110 } }));
    tone = built;
    return juce::Result::ok();
}
