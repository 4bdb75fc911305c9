#pragma once
// A processor on a simulated THR30II, with short link intervals and its own claim name, plus the
// helpers that drive it from the test's thread (the message thread): connecting and settling,
// setting and reading parameters as plain values, and reading back what went over the wire.

#include "plugin/AmbyControlProcessor.h"
#include "sim/SimulatedThr30.h"
#include "sync/AmpSync.h"
#include "tests/TestWait.h"
#include "thr/Requests.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <unistd.h>
#include <vector>

namespace synctest
{
/** One request as the amplifier received it: the two-frame opcode with its data words, or for a
    single-frame request 0x100 | its first word, with the words after it. */
struct Sent
{
    uint32_t op = 0;
    std::vector<uint32_t> words;
    double timeMs = 0.0;
};

inline constexpr uint32_t singleFrame = 0x100;

inline std::vector<uint32_t> wordsOf (thr::Bytes const& payload, size_t from = 0)
{
    std::vector<uint32_t> out;
    for (size_t i = from; i < thr::wordCount (payload); ++i)
        out.push_back (*thr::wordAt (payload, i));
    return out;
}

/** The requests on the wire from the host, in order. */
inline std::vector<Sent> sentRequests (thr::SimulatedThr30 const& amp)
{
    std::vector<Sent> out;
    std::optional<uint32_t> header;
    for (auto const& e : amp.wireLog())
    {
        if (e.fromAmp)
            continue;
        const auto f = thr::parseSysex (e.bytes);
        if (! f)
            continue;

        if (f->kind == 0)
        {
            if (header)
            {
                out.push_back ({ *header, wordsOf (f->payload), e.timeMs });
                header.reset();
            }
            else if (f->payload.size() == 8)
            {
                if (*thr::wordAt (f->payload, 1) == 0)
                    out.push_back ({ *thr::wordAt (f->payload, 0), {}, e.timeMs });
                else
                    header = *thr::wordAt (f->payload, 0);
            }
        }
        else if (f->kind == 1 && f->payload.size() >= 4)
        {
            out.push_back ({ singleFrame | *thr::wordAt (f->payload, 0), wordsOf (f->payload, 1), e.timeMs });
        }
    }
    return out;
}

/** The setting writes on the wire: {unit, param, tag, raw value} each. */
inline std::vector<Sent> settingWrites (thr::SimulatedThr30 const& amp)
{
    std::vector<Sent> out;
    for (auto& s : sentRequests (amp))
        if (s.op == thr::opSetParam && s.words.size() == 4)
            out.push_back (s);
    return out;
}

inline int countSent (thr::SimulatedThr30 const& amp, uint32_t op)
{
    int n = 0;
    for (auto& s : sentRequests (amp))
        n += s.op == op ? 1 : 0;
    return n;
}

/** Counts parameter changes made on any thread but the message thread and the host's own. */
struct ThreadWatch : juce::AudioProcessorParameter::Listener
{
    std::atomic<int> offMessageThread { 0 };
    std::atomic<std::thread::id> hostThread {};   // a thread that plays the host's automation

    void parameterValueChanged (int, float) override
    {
        if (! juce::MessageManager::existsAndIsCurrentThread() && std::this_thread::get_id() != hostThread.load())
            ++offMessageThread;
    }
    void parameterGestureChanged (int, bool) override {}
};

struct SyncHarness
{
    /** setUp prepares the simulated amplifier before the processor connects to it. */
    explicit SyncHarness (std::function<void (thr::SimulatedThr30&)> const& setUp = {}, int answerTimeoutMs = 1000)
    {
        auto& settings = AmpSync::linkSettings();
        const auto saved = settings;
        settings.answerTimeoutMs = answerTimeoutMs;
        settings.readyGraceMs = 40;
        settings.retryIntervalMs = 150;
        settings.presenceIntervalMs = 60;
        settings.lockName = "AmbySyncTest-" + juce::String ((int) ::getpid());

        madeBefore = std::chrono::steady_clock::now();
        auto port = std::make_unique<thr::SimulatedThr30>();
        amp = port.get();
        if (setUp)
            setUp (*amp);
        processor = std::make_unique<AmbyControlProcessor> (std::move (port));
        settings = saved;

        for (auto* p : processor->getParameters())
            p->addListener (&watch);
    }

    ~SyncHarness()
    {
        for (auto* p : processor->getParameters())
            p->removeListener (&watch);
        processor.reset();
    }

    AmpSync& sync() { return processor->getSync(); }

    juce::RangedAudioParameter& param (int slot) { return *sync().slotParameters[(size_t) slot]; }
    float plain (int slot) { auto& p = param (slot); return p.convertFrom0to1 (p.getValue()); }
    void setPlain (int slot, float value) { auto& p = param (slot); p.setValueNotifyingHost (p.convertTo0to1 (value)); }

    /** Whether the engine has nothing left to do: no operation runs or settles, no read or edit
        waits for the tick, no update waits to be applied, the link has given every reply and
        handed over every frame, and the amplifier has nothing on its way. Only the amplifier's
        own doing (a knob turned there) or the test's can start anything again. */
    bool idle()
    {
        auto& s = sync();
        if (s.busy || s.settleCallback || s.readInFlight || s.readRequested || s.readNamesRequested
            || s.linkCameUp || s.projectRestored || ! s.getLink().isIdle() || amp->sending())
            return false;
        for (auto const& d : s.dirty)
            if (d)
                return false;
        const std::lock_guard<std::mutex> g (s.lock);
        return s.updates.empty() && ! s.finished.has_value();
    }

    /** Pumps ticks until the engine is idle. A test whose point is that nothing more happens
        passes quietMs: the wire must then also stay quiet that long once the engine is idle. */
    bool settle (int quietMs = 0, int timeoutMs = testwait::patienceMs)
    {
        if (! testwait::pumpUntil ([this] { return idle(); }, timeoutMs))
            return false;
        if (quietMs <= 0)
            return true;

        const auto size = amp->wireLog().size();
        testwait::pump (quietMs);
        return amp->wireLog().size() == size && testwait::pumpUntil ([this] { return idle(); }, timeoutMs);
    }

    /** Connects and waits for the first full read (with the preset names) to be applied. */
    bool connect()
    {
        return testwait::pumpUntil ([this] { return sync().isConnected() && sync().ampSynced.load(); }) && settle();
    }

    /** Now on the simulator's clock (its wire log's times), to within the simulator's construction. */
    double simNowMs() const
    {
        return std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - madeBefore).count();
    }

    ThreadWatch watch;
    std::chrono::steady_clock::time_point madeBefore;
    thr::SimulatedThr30* amp = nullptr;
    std::unique_ptr<AmbyControlProcessor> processor;
};

} // namespace synctest
