// Operations: conversations of many steps that run on one worker thread, talk to the link
// synchronously and hand their outcome to the tick; and the first of them, sending the sound the
// parameters hold to the amplifier (push).

#include "sync/AmpSync.h"

#include "sync/SlotValues.h"
#include "thr/Answers.h"
#include "thr/Requests.h"
#include "thr/ToneModel.h"

#include <cmath>

using Status = thr::ThrLink::Status;
using Reply = thr::ThrLink::Reply;
using Expect = thr::ThrLink::Expect;

namespace
{
/** What push sends. */
struct PushPlan
{
    struct TypeWrite
    {
        uint32_t unit = 0, type = 0;
    };

    // 0 stands for a sound that belongs to no preset; from 1 up, the worker selects that preset
    // before it reads or writes anything else.
    int preset = 0;
    std::vector<TypeWrite> typeWrites;
    std::vector<std::pair<int, AmpSync::SettingWrite>> settingWrites;
    std::vector<int> written;   // filled by the worker
};

/** Whether the amplifier already holds the value a setting write would send. */
bool holds (AmpSync::SettingWrite const& w, double ampValue)
{
    // The tolerance is relative, but not below that for 1.0: a value of 50 may differ by 0.0005, a
    // value of 0.01 by 0.00001. Float rounding on the way to the amplifier thus does not cause a
    // needless write.
    if (w.setting.kind == AmpSetting::Float)
        return std::abs (ampValue - (double) w.value) <= std::max (std::abs ((double) w.value), 1.0) * 1.0e-5;
    return std::nearbyint (ampValue) == std::nearbyint ((double) w.value);
}
} // namespace

//==============================================================================
bool AmpSync::startOperation (std::function<juce::Result()> work, Completion afterWork, Completion onDone,
                              juce::String const& label)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (busy.exchange (true))
        return false;

    if (worker.joinable())
        worker.join();

    if (isConnected())
    {
        submitEdits();   // edits made before the operation go out first
        ++generation;
        operationTalked = false;
        worker = std::thread ([this, work = std::move (work), afterWork = std::move (afterWork),
                               onDone = std::move (onDone), label]
        {
            auto result = work ? work() : juce::Result::ok();
            const std::lock_guard<std::mutex> guard (lock);
            finished = Finished { result, afterWork, onDone, label };
        });
        return true;
    }

    const std::lock_guard<std::mutex> guard (lock);
    finished = Finished { juce::Result::fail ("THR30II not connected"), nullptr, std::move (onDone), {} };
    return true;
}

Reply AmpSync::call (Builder build, Expect expect)
{
    auto box = std::make_shared<CallBox>();
    {
        // Published before closing is looked at: the destructor either finds the box and ends
        // the wait, or this call sees closing and does not start.
        const std::lock_guard<std::mutex> guard (lock);
        callInFlight = box;
    }
    if (closing)
        return {};

    operationTalked = true;
    link->submit ({ std::move (build), expect,
                    [box] (Reply const& r)
                    {
                        {
                            const std::lock_guard<std::mutex> g (box->lock);
                            box->reply = r;
                            box->replied = true;
                        }
                        box->done.signal();
                    },
                    0 });

    box->done.wait (5000);
    {
        const std::lock_guard<std::mutex> guard (lock);
        callInFlight.reset();
    }

    // No reply within the limit, or the engine is closing: not connected.
    const std::lock_guard<std::mutex> g (box->lock);
    return box->replied ? box->reply : Reply {};
}

// Status Ok gets here when a reply arrived but could not be decoded or carried a non-zero result,
// hence "unexpected answer".
juce::Result AmpSync::failure (juce::String const& what, Reply const& reply)
{
    switch (reply.status)
    {
        case Status::Refused:      return juce::Result::fail (what + ": refused by the THR30II");
        case Status::NoAnswer:     return juce::Result::fail ("THR30II did not answer");
        case Status::NotConnected: return juce::Result::fail ("THR30II not connected");
        case Status::Ok:
        case Status::Superseded:
        default:                   return juce::Result::fail (what + ": unexpected answer");
    }
}

void AmpSync::finishSettling (juce::Result const& result)
{
    // Taken out and cleared before the call, so a callback that starts another operation finds no
    // leftover here. The lock is also released by then, as the callback may need it.
    auto callback = std::move (settleCallback);
    settleCallback = nullptr;
    {
        const std::lock_guard<std::mutex> guard (lock);
        progress.reset();
    }
    if (callback)
        callback (result);
}

//==============================================================================
void AmpSync::push()
{
    JUCE_ASSERT_MESSAGE_THREAD

    for (size_t s = 0; s < (size_t) numSlots; ++s)
    {
        dirty[s] = false;
        if (auto* p = slotParameters[s])
            lastSeen[s] = p->getValue();
    }
    presetFresh = false;

    auto plan = std::make_shared<PushPlan>();
    plan->preset = (int) std::lround (plainOf (ambyc::preset));
    if (plan->preset == 0)
        ampPreset = -1;
    else
        knownPreset = -1;

    for (const int s : { (int) ambyc::ampModel, (int) ambyc::fxType, (int) ambyc::echoType, (int) ambyc::reverbType })
        plan->typeWrites.push_back ({ ambyc::typeUnitOf (s), ambyc::typeCodeOf (s, plainOf (s)) });

    for (const int s : writeOrder())
    {
        const auto kind = ambyc::slots[(size_t) s].kind;
        if (kind < ambyc::kindChoice)
            continue;
        if (s == ambyc::guitar || s == ambyc::audio)
        {
            // The volumes are not part of a sound, but an edit of one made while the amplifier
            // was away or busy (it differs from the last value the amplifier gave) goes with it.
            if (std::abs (slotParameters[(size_t) s]->getValue() - valueCache[(size_t) s].normalised) <= 1.0e-6f)
                continue;
        }
        if (auto w = settingWrite (s))
            plan->settingWrites.emplace_back (s, std::move (*w));
    }

    auto work = [this, plan]() -> juce::Result
    {
        if (plan->preset >= 1)
        {
            const auto preset = plan->preset;
            const auto r = call ([preset] (int c) { return thr::selectPreset (preset, c); }, Expect::Word);
            if (r.status != Status::Ok)
                return failure ("preset selection", r);
            ampPreset = preset;
        }

        std::array<unsigned, 4> ampTypeCodes {};
        bool typeDiffers = false;
        for (auto const& t : plan->typeWrites)
        {
            const auto unit = t.unit;
            const auto r = call ([unit] (int c) { return thr::askUnitType (unit, c); }, Expect::Word);
            const auto answer = r.status == Status::Ok ? thr::typeAnswer (r.frame) : std::nullopt;
            if (! answer || answer->result != 0 || ! thr::typeIndex (unit, answer->type))   // a type the unit has
                return failure ("unit type", r);
            ampTypeCodes[(size_t) ambyc::typedUnitIndex (unit)] = answer->type;
            typeDiffers = typeDiffers || answer->type != t.type;
        }

        std::array<std::optional<double>, numSlots> ampValues;
        if (! (plan->preset == 0 && typeDiffers))
        {
            for (int s = 0; s < numSlots; ++s)
            {
                if (s == ambyc::guitar || s == ambyc::audio)
                    continue;
                const auto a = ambyc::settingOf (s, ampTypeCodes[0], ampTypeCodes[1], ampTypeCodes[3]);
                if (! a)
                    continue;
                const auto unit = a->unit, param = a->param;
                const auto r = call ([unit, param] (int c) { return thr::askParam (unit, param, c); }, Expect::Word);
                const auto v = r.status == Status::Ok ? thr::valueAnswer (r.frame) : std::nullopt;
                if (! v || v->result != 0)
                    return failure ("setting", r);
                ampValues[(size_t) s] = ambyc::numberFromAmp (*v);   // none for a value that is no number: written below

            }

            if (plan->preset >= 1)
                storeSound (plan->preset, ampTypeCodes, ampValues);   // the preset as stored
        }

        for (size_t i = 0; i < plan->typeWrites.size(); ++i)
        {
            auto const& t = plan->typeWrites[i];
            if (ampTypeCodes[(size_t) ambyc::typedUnitIndex (t.unit)] == t.type)
                continue;
            const auto unit = t.unit, type = t.type;
            const auto r = call ([unit, type] (int c) { return thr::setUnitType (unit, type, c); }, Expect::Word);
            if (r.status != Status::Ok)
                return failure ("unit type", r);
        }

        for (auto const& [s, w] : plan->settingWrites)
        {
            auto const& ampValue = ampValues[(size_t) s];
            if (! typeDiffers && ampValue && holds (w, *ampValue))
                continue;
            const auto r = call (w.build, Expect::Word);
            if (r.status != Status::Ok)
                return failure ("setting", r);
            plan->written.push_back (s);
        }

        return juce::Result::ok();
    };

    auto afterWork = [this, plan] (juce::Result const& result)
    {
        for (const int s : plan->written)
        {
            echoPending[(size_t) s] = true;
            ++writeCount[(size_t) s];
        }
        // A push that failed with the link up (an answer refused or damaged half-way) has left
        // the amplifier with part of the sound, perhaps the stored preset it selected: the
        // parameters still hold the sound that belongs there, and it is sent again after a pause,
        // rather than a read taking the half-written one into the parameters.
        if (result.failed() && isConnected())
        {
            operationTalked = false;   // no read of the half-written sound
            retryLater (true);
        }
        else
            requestReadAll (true);
    };

    if (! startOperation (std::move (work), std::move (afterWork), nullptr, {}))
        linkCameUp = true;   // another operation runs: try again on the next tick
}
