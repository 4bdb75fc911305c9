#pragma once
// Shared pieces of the link and simulated-amplifier tests: a recording listener, a reply tally that
// checks the exactly-once rule, polling with a deadline, and per-process lock names.

#include "sim/SimulatedThr30.h"
#include "tests/TestWait.h"
#include "thr/DiagnosticLog.h"
#include "thr/ThrLink.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include <unistd.h>

namespace linktest
{
using thr::ThrLink;
using State = ThrLink::State;
using Status = ThrLink::Status;

using testwait::patienceMs;

/** Polls pred every millisecond until it holds or timeoutMs pass. */
template <typename Pred>
bool waitFor (Pred&& pred, int timeoutMs = patienceMs)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + timeoutMs;
    while (! pred())
    {
        if (juce::Time::getMillisecondCounterHiRes() > end)
            return pred();
        juce::Thread::sleep (1);
    }
    return true;
}

inline double nowMs() { return juce::Time::getMillisecondCounterHiRes(); }

/** Sets an environment variable for this process and the processes it starts. */
inline void setEnvironmentVariable (const char* name, juce::String const& value)
{
   #if JUCE_WINDOWS
    _putenv_s (name, value.toRawUTF8());
   #else
    ::setenv (name, value.toRawUTF8(), 1);
   #endif
}

/** A claim name no other test process on this machine uses. */
class UniqueLockName
{
public:
    explicit UniqueLockName (juce::String const& what)
        : name ("AmbyControlTest_" + what + "_" + juce::String ((int) ::getpid())
                + "_" + juce::String (next()++))
    {
    }

    const juce::String name;

private:
    static std::atomic<int>& next()
    {
        static std::atomic<int> n { 0 };
        return n;
    }
};

/** Records the listener calls and whether each came on the link thread. */
class Recorder : public ThrLink::Listener
{
public:
    std::atomic<juce::Thread*> linkThread { nullptr };
    std::atomic<int> callsOffThread { 0 };

    void linkStateChanged (State s) override
    {
        checkThread();
        const std::lock_guard<std::mutex> g (m);
        states.push_back (s);
    }

    void ampFrame (thr::Frame const& f) override
    {
        checkThread();
        const std::lock_guard<std::mutex> g (m);
        frames.push_back (f);
    }

    std::vector<State> stateLog() const
    {
        const std::lock_guard<std::mutex> g (m);
        return states;
    }

    std::vector<thr::Frame> frameLog() const
    {
        const std::lock_guard<std::mutex> g (m);
        return frames;
    }

private:
    void checkThread()
    {
        auto* expected = linkThread.load();
        if (expected != nullptr && juce::Thread::getCurrentThread() != expected)
            ++callsOffThread;
    }

    mutable std::mutex m;
    std::vector<State> states;
    std::vector<thr::Frame> frames;
};

/** Hands out reply handlers and counts how often each is called. */
class Tally
{
public:
    struct Entry
    {
        int calls = 0;
        Status status = Status::NotConnected;
        ThrLink::Reply reply;
        bool offThread = false;
    };

    /** A handler for request number id; the reply is expected on `thread` when it is set. */
    ThrLink::ReplyHandler handler (int id, juce::Thread* thread = nullptr)
    {
        {
            const std::lock_guard<std::mutex> g (m);
            entries[id];
        }
        return [this, id, thread] (ThrLink::Reply const& r) {
            const std::lock_guard<std::mutex> g (m);
            auto& e = entries[id];
            ++e.calls;
            e.status = r.status;
            e.reply = r;
            e.offThread = e.offThread || (thread != nullptr && juce::Thread::getCurrentThread() != thread);
            changed.notify_all();
        };
    }

    Entry get (int id) const
    {
        const std::lock_guard<std::mutex> g (m);
        auto e = entries.find (id);
        return e == entries.end() ? Entry {} : e->second;
    }

    bool waitReplied (int id, int timeoutMs = patienceMs)
    {
        std::unique_lock<std::mutex> l (m);
        return changed.wait_for (l, std::chrono::milliseconds (timeoutMs), [&] { return entries[id].calls > 0; });
    }

    /** Ids whose handler was not called exactly once. */
    std::vector<int> notExactlyOnce() const
    {
        const std::lock_guard<std::mutex> g (m);
        std::vector<int> bad;
        for (auto const& [id, e] : entries)
            if (e.calls != 1)
                bad.push_back (id);
        return bad;
    }

    std::map<Status, int> statusCounts() const
    {
        const std::lock_guard<std::mutex> g (m);
        std::map<Status, int> counts;
        for (auto const& [id, e] : entries)
            ++counts[e.status];
        return counts;
    }

private:
    mutable std::mutex m;
    std::condition_variable changed;
    std::map<int, Entry> entries;
};

/** A link on a simulated amplifier with short intervals and a log file. Its answer time is
    generous, so that a loaded machine gives no false time-outs; a test that waits for a time-out
    makes the amplifier silent. */
struct SimLink
{
    explicit SimLink (juce::String const& lockName, bool start = true)
    {
        auto port = std::make_unique<thr::SimulatedThr30>();
        amp = port.get();
        link = std::make_unique<ThrLink> (listener, std::move (port));
        link->answerTimeoutMs = 1000;
        link->readyGraceMs = 40;
        link->retryIntervalMs = 150;
        link->presenceIntervalMs = 60;
        link->lockName = lockName;
        link->logFile = logTemp.getFile();
        listener.linkThread = link.get();
        if (start)
            link->startThread();
    }

    /** Waits until the link is in state s and its listener has been told so (the state changes
        just before the listener hears of it). */
    bool waitState (State s, int timeoutMs = patienceMs)
    {
        return waitFor ([&]
        {
            if (link->state.load() != s)
                return false;
            const auto told = listener.stateLog();
            return ! told.empty() && told.back() == s;
        }, timeoutMs);
    }

    /** The log file once every line the link has given its writer is written. */
    juce::String log() const
    {
        thr::DiagnosticLog::shared (link->logFile)->flush (patienceMs);
        return link->logFile.loadFileAsString();
    }

    int countReceived (thr::Thr30State::Request r) const
    {
        int n = 0;
        for (auto const& e : amp->received())
            n += e.request == r ? 1 : 0;
        return n;
    }

    /** Submits a request and waits for its reply. */
    ThrLink::Reply call (std::function<thr::FrameList (int)> build, ThrLink::Expect expect = ThrLink::Expect::Word,
                         int timeoutMs = patienceMs)
    {
        const int id = nextId++;
        link->submit ({ std::move (build), expect, tally.handler (id, link.get()), 0 });
        tally.waitReplied (id, timeoutMs);
        return tally.get (id).reply;
    }

    juce::TemporaryFile logTemp { ".log" };
    Recorder listener;
    Tally tally;
    int nextId = 1000000;
    thr::SimulatedThr30* amp = nullptr;
    std::unique_ptr<ThrLink> link;   // last: destroyed first, before the listener and the tally
};

} // namespace linktest
