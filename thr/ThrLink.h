#pragma once
// The conversation with the amplifier: one thread per plug-in instance that claims the amplifier,
// connects (activation and firmware query), runs submitted requests strictly one at a time, matches
// answers, hands frames the amplifier sends on its own to a listener, notices a lost amplifier and
// reconnects. Reply handlers and listener calls all run on this thread.

#include "thr/AmpClaim.h"
#include "thr/Sysex.h"
#include "thr/ThrPort.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace thr
{
class AnswerMatcher;
class DiagnosticLog;

class ThrLink : public juce::Thread
{
public:
    enum class State : int
    {
        Stopped        = 0,   // the thread is not running (initial and final)
        Connecting     = 1,   // the amplifier is claimed; looking for it, connecting, or lost it
        Connected      = 2,   // activation and firmware query succeeded; requests run
        InUseElsewhere = 3,   // another instance (in this process or another) holds the amplifier
    };

    enum class Status : int
    {
        Ok           = 0,   // the expected answer came
        Refused      = 1,   // the amplifier answered with the refusal word
        NoAnswer     = 2,   // no answer in time
        NotConnected = 3,   // not run, its frames did not go out, or the link is stopping
        Superseded   = 4,   // a newer request with the same key replaced it before it ran
    };

    enum class Expect : int
    {
        Word        = 0,   // one frame: part 0, at least 8 bytes, first word 1
        Data        = 1,   // an announced payload split over frames with parts 0, 1, 2, ...
        Transmitter = 2,   // a wireless-transmitter report
    };

    struct Reply
    {
        Status status = Status::NotConnected;
        Frame frame;    // the accepted frame (for Data the last one); empty when none
        Bytes bytes;    // Word: the payload; Data: all collected bytes, none when the answer came
                        // damaged (a part missing, repeated or out of order, or a short answer);
                        // Transmitter: the raw message
    };

    using ReplyHandler = std::function<void (Reply const&)>;

    struct Request
    {
        std::function<FrameList (int counter)> build;
        Expect expect = Expect::Word;
        ReplyHandler onReply;   // called exactly once, on the link thread
        uint64_t key = 0;       // 0 = none; else replaces a waiting request with the same key
    };

    struct Queued
    {
        std::function<FrameList (int counter)> build;
        Expect expect = Expect::Word;
        ReplyHandler onReply;
        uint64_t key = 0;
        std::vector<ReplyHandler> superseded;   // handlers of the requests this one replaced, oldest first
    };

    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void linkStateChanged (State) {}
        virtual void ampFrame (Frame const&) {}
    };

    /** A null port means the amplifier's USB port. Start the thread with startThread(). */
    ThrLink (Listener& listener, std::unique_ptr<ThrPort> port = nullptr);
    ~ThrLink() override;

    /** Queues a request (any thread). Its handler is called exactly once, on the link thread. */
    void submit (Request request);

    /** Whether every request submitted has had its reply handler called and returned, and every
        frame from the amplifier has been handed to the listener (any thread): the link has
        nothing to do until something is submitted or arrives. */
    bool isIdle() const noexcept { return pending.load() == 0; }

    /** While the amplifier is listed but its port cannot be opened: why, in a user's words, when
        the port can tell ("the amp's USB port is in use by another program"); else empty (any
        thread). */
    juce::String portProblem() const;

    // Settings: change them only before startThread().
    int answerTimeoutMs = 500;        // negative = wait forever
    int readyGraceMs = 100;
    int exchangeLimitMs = 5000;       // the longest one request may take, however its answer
                                      // keeps coming in parts (negative = no limit)
    int retryIntervalMs = 3000;
    int presenceIntervalMs = 1000;
    juce::String lockName { "DORN_AmbyControl" };
    juce::File logFile;               // nothing is logged while unset

    // Read by anyone; written by the link thread only.
    std::atomic<State> state { State::Stopped };
    std::atomic<uint32_t> firmware { 0 };
    std::atomic<int> connectAttempts { 0 };   // how often the link has tried to claim and connect

    static constexpr size_t historyLength = 60;
    /** How long a resent request's second answer is awaited when answers are awaited forever. */
    static constexpr int secondAnswerWaitMs = 500;

private:
    void run() override;
    bool tryConnect();
    Reply exchange (std::function<FrameList (int)> const& build, Expect expect);
    void dropSecondAnswer (double resentAt, double limitAt, FrameList const& frames);
    bool sendFrames (FrameList const& frames);
    void handleIncoming (const uint8_t* data, size_t size);
    void deliverIncoming (bool beforeAnswerOnly);   // hands frames from the amplifier to the listener
    void lose();
    void failQueued();
    void reply (ReplyHandler const& handler, Reply const& r);
    void closePort();
    void setState (State newState);
    bool claim();
    bool claimStillHeld();   // false once the claim was lost (or never taken)
    void releaseClaim();

    void resetAwaited();   // caller holds queueLock
    void awaitAnswer (Expect kind);   // caller holds queueLock
    void note (juce::String const& text);
    void remember (const char* direction, const uint8_t* data, size_t size);
    static juce::String describe (FrameList const& frames);

    Listener& listener;
    std::unique_ptr<ThrPort> port;

    bool portOpen = false;
    bool ownsName = false;
    std::unique_ptr<AmpClaim> claimLock;   // the claim under lockName, made on the first attempt
    int counter = 0;
    bool nothingSent = false;   // the last exchange's builder gave no frames
    std::optional<uint32_t> answerLength;   // the running request's answer's, where known (link thread)
    juce::String lastFailure;
    juce::String lastClaimFailure;

    mutable std::mutex problemLock;   // guards problem only
    juce::String problem;
    void setPortProblem (juce::String const& text);

    std::mutex queueLock;
    std::deque<Queued> queue;
    std::deque<Frame> incoming;
    size_t framesBeforeAnswer = 0;   // of incoming, those that came before the awaited answer

    // The awaited answer, guarded by queueLock.
    std::unique_ptr<AnswerMatcher> matcher;
    bool readySeen = false;

    std::atomic<int> pending { 0 };   // replies not yet given and frames not yet handed over

    juce::WaitableEvent wakeEvent, answerEvent;

    std::mutex logLock;   // guards history only
    std::deque<juce::String> history;
    std::once_flag logOpened;
    std::shared_ptr<DiagnosticLog> log;   // the process's writer for logFile, from the first note

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ThrLink)
};

} // namespace thr
