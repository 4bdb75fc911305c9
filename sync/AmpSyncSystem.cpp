// The amplifier's system settings and status values: reading them all into a table, writing one
// at a time with a read-back, and the wireless transmitter's report.

#include "sync/AmpSync.h"

#include "sync/SlotValues.h"
#include "thr/Requests.h"

#include <algorithm>
#include <cmath>

using Status = thr::ThrLink::Status;
using Reply = thr::ThrLink::Reply;
using Expect = thr::ThrLink::Expect;

namespace
{
constexpr uint32_t balanceId = 8, usbLevelId = 9;

constexpr uint32_t guitarInputParam = 0x147;

bool isWritten (unsigned id) noexcept
{
    for (const unsigned w : { 2u, 3u, 4u, 7u, 8u, 9u, 13u, 14u, 15u, 17u })
        if (w == id)
            return true;
    return false;
}

/** A value lifted onto a grid of step from low when float noise leaves it just below a step. */
float onGrid (float v, double low, double step, double lift)
{
    const double o = ((double) v - low) / step;
    const double c = std::floor (o + 0.001);
    if (std::floor (o) < c)
    {
        const auto w = (float) (c * step + low + lift);
        if (v < w)
            return w;
    }
    return v;
}

/** Keeps the value an answer carries under key; any other outcome leaves the table as it was
    (link thread). A float that is not a finite number is no value: no setting of the amplifier
    holds one, and the system page would show it as it stands. */
void storeValue (AmpSync& sync, uint32_t key, Reply const& reply)
{
    if (reply.status != Status::Ok)
        return;
    const auto a = thr::valueAnswer (reply.frame);
    if (! a || a->result != 0)
        return;

    const auto value = ambyc::numberFromAmp (*a);
    if (! value)
        return;

    const std::lock_guard<std::mutex> guard (sync.lock);
    sync.systemValues[key] = *value;
}
} // namespace

//==============================================================================
std::vector<uint32_t> const& AmpSync::systemCodes()
{
    static const std::vector<uint32_t> codes { 2, 3, 4, 7, 8, 9, 11, 12, 13, 14, 15, 17 };
    return codes;
}

void AmpSync::readSystem()
{
    for (const auto id : systemCodes())
        submit ([id] (int c) { return thr::askSystem (id, c); },
                [this, id] (Reply const& r) { storeValue (*this, id, r); }, 0);

    submit ([] (int c) { return thr::askParam (thr::volumeUnit, guitarInputParam, c); },
            [this] (Reply const& r) { storeValue (*this, guitarInputKey, r); }, 0);

    link->submit ({ [] (int) { return thr::FrameList { thr::transmitterRequest }; },
                    Expect::Transmitter,
                    [this] (Reply const& r)
                    {
                        if (r.status != Status::Ok)
                            return;
                        if (auto info = thr::transmitterInfo (r.bytes.data(), r.bytes.size()))
                        {
                            const std::lock_guard<std::mutex> guard (lock);
                            transmitter = std::move (*info);
                        }
                    },
                    0 });
}

void AmpSync::setSystem (unsigned id, double value)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (! isWritten (id) || busy)
        return;
    if (! std::isfinite (value))
        return;   // nothing sensible to send

    Builder build;
    if (id == usbLevelId || id == balanceId)
    {
        const float v = (float) std::clamp (value, -1.0e6, 1.0e6);
        const float sent = id == usbLevelId ? std::clamp (onGrid (v, -60.0, 0.72, 0.001), -60.0f, 12.0f)
                                            : std::clamp (onGrid (v, 0.0, 0.01, 0.0001), 0.0f, 1.0f);
        build = [id, sent] (int c) { return thr::setSystemFloat (id, sent, c); };
    }
    else
    {
        const double r = std::nearbyint (value);   // halfway cases to even
        const auto index = r > 0.0 ? (unsigned) std::min (r, 4294967295.0) : 0u;
        build = [id, index] (int c) { return thr::setSystemEnum (id, index, c); };
    }

    // A newer write of the same id replaces one still waiting; its handler then sees Superseded.
    submit (std::move (build),
            [this, id] (Reply const& r)
            {
                if (r.status != Status::Ok)
                    return;
                submit ([id] (int c) { return thr::askSystem (id, c); },
                        [this, id] (Reply const& answer) { storeValue (*this, id, answer); }, 0);
            },
            ((uint64_t) 0xffff << 32) | id);
}
