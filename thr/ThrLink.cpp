#include "thr/ThrLink.h"

#include "thr/AnswerMatcher.h"
#include "thr/Answers.h"
#include "thr/DiagnosticLog.h"
#include "thr/Requests.h"
#include "thr/UsbPort.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <optional>

namespace thr
{
namespace
{
double nowMs() { return juce::Time::getMillisecondCounterHiRes(); }

/** Milliseconds until a deadline, at least 1 and at most limit, for a wait. */
int msUntil (double deadline, int limit)
{
    // Rounded up, so that a wait does not end just short of its deadline and spin: 0.2 ms left
    // gives 1.
    const auto left = (int) std::ceil (deadline - nowMs());
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp does
    // not allow.
    return std::clamp (left, 1, std::max (1, limit));
}

juce::String hexBytes (const uint8_t* data, size_t size)
{
    return juce::String::toHexString (data, (int) size, 1);
}

juce::String millis3 (juce::Time const& t)
{
    return juce::String (t.getMilliseconds()).paddedLeft ('0', 3);
}

} // namespace

ThrLink::ThrLink (Listener& l, std::unique_ptr<ThrPort> p)
    : juce::Thread ("Amby Control link"),
      listener (l),
      port (p != nullptr ? std::move (p) : std::make_unique<UsbPort>()),
      matcher (std::make_unique<AnswerMatcher>())
{
}

ThrLink::~ThrLink()
{
    // The exit flag comes first, then both events, since the thread may be sleeping on either one.
    // A thread woken before the flag is set would simply go back to waiting, without limit if
    // answerTimeoutMs is negative.
    signalThreadShouldExit();
    wakeEvent.signal();
    answerEvent.signal();
    stopThread (5000);

    // If the thread had to be killed its exit path did not close the port; close it before the
    // members the incoming-message handler uses are destroyed.
    closePort();

    // Requests submitted to a link whose thread never ran (or after it ended) still get their
    // one reply.
    failQueued();
    if (ownsName)
        releaseClaim();
}

void ThrLink::submit (Request request)
{
    // Counted before the request is visible to the link thread. Otherwise the reply could be given
    // first and isIdle could be true with a request still queued.
    ++pending;
    {
        const std::lock_guard<std::mutex> g (queueLock);
        auto entry = request.key == 0 ? queue.end()
                                      : std::find_if (queue.begin(), queue.end(),
                                                      [&] (Queued const& q) { return q.key == request.key; });
        if (entry != queue.end())
        {
            // The waiting entry keeps its place in the queue and only its content changes. If A, B
            // and C are submitted with key 7 before any runs, one entry remains with C's frames
            // and the handlers of A and B in superseded; pending still counts three replies.
            entry->superseded.push_back (std::move (entry->onReply));
            entry->build = std::move (request.build);
            entry->expect = request.expect;
            entry->onReply = std::move (request.onReply);
        }
        else
        {
            queue.push_back (Queued { std::move (request.build), request.expect, std::move (request.onReply), request.key, {} });
        }
    }
    wakeEvent.signal();
}

//==============================================================================
void ThrLink::run()
{
    double retryAt = nowMs(), presenceAt = nowMs();

    while (! threadShouldExit())
    {
        deliverIncoming (false);

        if (state.load() != State::Connected)
        {
            failQueued();

            if (nowMs() < retryAt)
            {
                wakeEvent.wait (msUntil (retryAt, retryIntervalMs));
                continue;
            }

            if (tryConnect())
                presenceAt = nowMs() + presenceIntervalMs;
            else
                retryAt = nowMs() + retryIntervalMs;
            continue;
        }

        if (nowMs() >= presenceAt)
        {
            presenceAt = nowMs() + presenceIntervalMs;
            if (! claimStillHeld())
            {
                lose();
                retryAt = nowMs();
                continue;
            }
            if (! port->isPresent())
            {
                note ("lost: USB port no longer listed");
                lose();
                retryAt = nowMs() + retryIntervalMs;
                continue;
            }
        }

        std::optional<Queued> next;
        {
            const std::lock_guard<std::mutex> g (queueLock);
            if (! queue.empty())
            {
                next = std::move (queue.front());
                queue.pop_front();
            }
        }

        if (! next)
        {
            wakeEvent.wait (msUntil (presenceAt, presenceIntervalMs));
            continue;
        }

        const auto result = exchange (next->build, next->expect);

        // What the amplifier sent on its own before the answer came is handed over before the
        // reply, in the order it arrived: a knob report that precedes the acknowledgement of a
        // write of the same setting is older than that write.
        deliverIncoming (true);

        for (auto const& handler : next->superseded)
            reply (handler, Reply { Status::Superseded, {}, {} });
        reply (next->onReply, result);

        if ((result.status == Status::NoAnswer || result.status == Status::NotConnected) && ! nothingSent)
        {
            if (! threadShouldExit())
                note (result.status == Status::NoAnswer ? "lost: no answer (see above)" : "lost: send failed (see above)");
            lose();
            retryAt = nowMs() + retryIntervalMs;
        }
    }

    lose();
    failQueued();
    releaseClaim();
    setState (State::Stopped);
}

bool ThrLink::claim()
{
    if (claimLock == nullptr)
        claimLock = std::make_unique<AmpClaim> (lockName);
    ownsName = claimLock->tryTake();

    // Anything but another holder is worth a line, once for as long as it lasts; the amplifier is
    // shown as in use meanwhile and the claim is tried again at every attempt.
    if (claimLock->failure() != lastClaimFailure)
    {
        lastClaimFailure = claimLock->failure();
        if (lastClaimFailure.isNotEmpty())
            note ("claim not taken: " + lastClaimFailure);
    }
    return ownsName;
}

bool ThrLink::claimStillHeld()
{
    if (ownsName && claimLock != nullptr && ! claimLock->confirm())
    {
        note ("lost: the claim on the amplifier was taken by another instance");
        ownsName = false;
    }
    return ownsName;
}

void ThrLink::releaseClaim()
{
    if (claimLock != nullptr)
        claimLock->release();
    ownsName = false;
}

bool ThrLink::tryConnect()
{
    ++connectAttempts;
    if (! claimStillHeld() && ! claim())
    {
        if (state.load() != State::InUseElsewhere && claimLock->failure().isEmpty())
            note ("the amplifier is held by another instance");
        setState (State::InUseElsewhere);
        return false;
    }

    setState (State::Connecting);

    juce::String reason;
    if (! portOpen)
    {
        juce::String why;
        if (! port->isPresent())
            reason = "USB port not listed";
        else if (! port->open ([this] (const uint8_t* data, size_t size) { handleIncoming (data, size); }))
        {
            reason = "USB port could not be opened";
            why = juce::String::fromUTF8 (port->openFailure().c_str());
            if (why.isNotEmpty())
                reason << ": " << why;
        }
        else
            portOpen = true;
        setPortProblem (why);
    }

    if (reason.isEmpty())
    {
        const auto activation = exchange ([] (int c) { return activate (activationCode, c); }, Expect::Word);
        if (activation.status == Status::Ok)
        {
            const auto version = exchange ([] (int c) { return askFirmware (c); }, Expect::Word);
            const auto word = version.status == Status::Ok ? answerWord (version.frame) : std::nullopt;
            if (word)
            {
                firmware = *word;
                lastFailure.clear();
                note ("connected, firmware 0x" + juce::String::toHexString ((juce::int64) *word));
                setState (State::Connected);
                return true;
            }
            reason = "no firmware version";
        }
        else
        {
            reason = "activation not answered";
        }

        // Every attempt that fails closes the port, so that the next one checks again that the
        // amplifier is listed and opens it afresh. A port kept open across an unplug and replug
        // is stale, and off macOS a send to it still reports success: nothing would ever answer.
        closePort();
    }

    if (reason != lastFailure)
    {
        note ("connect failed: " + reason);
        lastFailure = reason;
    }
    return false;
}

//==============================================================================
ThrLink::Reply ThrLink::exchange (std::function<FrameList (int)> const& build, Expect kind)
{
    const auto frames = build ? build (counter) : FrameList {};
    counter = (counter + (int) frames.size()) % 128;

    nothingSent = frames.empty();
    if (nothingSent)
    {
        // A request without frames cannot be answered; it fails without costing the connection.
        note ("send failed: nothing to send");
        return {};
    }

    // A one-frame answer is taken in the shape its question is answered in (or as a refusal).
    answerLength = kind == Expect::Word ? AnswerMatcher::answerLengthFor (frames) : std::nullopt;
    {
        const std::lock_guard<std::mutex> g (queueLock);
        awaitAnswer (kind);
    }
    answerEvent.reset();

    if (! sendFrames (frames))
        return {};

    auto sentAt = nowMs();
    bool resent = false;
    std::optional<double> graceEnd;

    // The answer must come within answerTimeoutMs of the send; only progress of a Data answer
    // starts the wait again, and never past exchangeLimitMs from the first send (an amplifier
    // that keeps sending parts holds the link no longer). Later "ready" reports do not. Once a
    // Data answer has begun, the request was not dropped: a "ready" report then starts no grace,
    // and its first part ends a grace under way.
    const bool forever = answerTimeoutMs < 0;
    const auto limitAt = exchangeLimitMs < 0 ? std::numeric_limits<double>::max() : sentAt + exchangeLimitMs;
    auto deadline = sentAt + answerTimeoutMs;
    size_t progress = 0;

    for (;;)
    {
        const bool unbounded = forever && progress == 0;   // once a Data answer has begun, the limit holds
        const auto waitMs = graceEnd  ? msUntil (*graceEnd, readyGraceMs)
                          : unbounded ? -1
                                      : (nowMs() < deadline ? msUntil (deadline, std::max (answerTimeoutMs, 100)) : 0);
        const bool signalled = waitMs != 0 && answerEvent.wait (waitMs);

        {
            std::unique_lock<std::mutex> l (queueLock);
            if (matcher->collectedBytes() > progress)
            {
                progress = matcher->collectedBytes();
                deadline = forever ? limitAt : std::min (nowMs() + answerTimeoutMs, limitAt);
                graceEnd.reset();
            }

            if (matcher->isAnswered())
            {
                auto result = matcher->takeReply();
                resetAwaited();

                // A request sent twice may be answered twice: the first answer only late, or each
                // copy. The other answer is awaited at once, so that it cannot be taken for a
                // later question's.
                if (resent)
                    awaitAnswer (kind);
                l.unlock();

                if (resent)
                    dropSecondAnswer (sentAt, limitAt, frames);

                const auto t = (juce::int64) (nowMs() - sentAt);
                if (result.status == Status::Refused)
                    note ("NACK after " + juce::String (t) + " ms: " + describe (frames));
                else if (kind == Expect::Data && result.bytes.empty())
                    note ("damaged answer (part " + juce::String (result.frame.part) + " out of turn) after "
                          + juce::String (t) + " ms: " + describe (frames));
                else if (t >= 100 && kind != Expect::Data)
                    note ("slow answer, " + juce::String (t) + " ms: " + describe (frames));
                return result;
            }

            if (! graceEnd && ! resent && readySeen)
            {
                readySeen = false;
                if (progress == 0)
                {
                    graceEnd = nowMs() + readyGraceMs;
                    continue;
                }
            }
        }

        if (threadShouldExit())
        {
            const std::lock_guard<std::mutex> g (queueLock);
            resetAwaited();
            return {};
        }

        if (graceEnd)
        {
            if (nowMs() < *graceEnd)
                continue;

            {
                // An answer that came at the last moment is taken, not thrown away by a resend.
                const std::lock_guard<std::mutex> g (queueLock);
                if (matcher->isAnswered())
                    continue;
                awaitAnswer (kind);
            }
            graceEnd.reset();
            resent = true;
            note ("request dropped by the amp (Ready, no answer), resent: " + describe (frames));
            answerEvent.reset();
            if (! sendFrames (frames))
                return {};
            sentAt = nowMs();
            deadline = sentAt + answerTimeoutMs;
            progress = 0;
            continue;
        }

        if (signalled || (forever && progress == 0) || nowMs() < deadline)
            continue;   // progress of a Data answer, or a "ready" report after the resend

        std::optional<Reply> cutShort;
        bool begun = false;
        {
            // An answer that came at the last moment is taken, not thrown away.
            const std::lock_guard<std::mutex> g (queueLock);
            if (matcher->isAnswered())
                continue;
            // A split answer that began and stopped, or a short answer where it belongs, is
            // damaged, not missing: the amplifier is there, so the connection stays.
            begun = matcher->hasBegun();
            cutShort = matcher->cutShort();
            resetAwaited();
        }

        const auto t = (juce::int64) (nowMs() - sentAt);
        if (cutShort && kind == Expect::Word)
        {
            note ("answer of another shape than asked for, after " + juce::String (t) + " ms: " + describe (frames));
            return std::move (*cutShort);
        }
        if (cutShort)
        {
            note ((begun ? "damaged answer (stopped after part " + juce::String (cutShort->frame.part) + ")"
                         : juce::String ("damaged answer (a short answer, no part)"))
                  + " after " + juce::String (t) + " ms: " + describe (frames));
            return std::move (*cutShort);
        }

        note ("no answer after " + juce::String (t) + " ms: " + describe (frames));

        juce::StringArray lines;
        {
            const std::lock_guard<std::mutex> g (logLock);
            for (auto const& line : history)
                lines.add ("    " + line);
            history.clear();
        }
        note ("last frames (> sent, < received):\n" + lines.joinIntoString ("\n"));
        return Reply { Status::NoAnswer, {}, {} };
    }
}

void ThrLink::dropSecondAnswer (double resentAt, double limitAt, FrameList const& frames)
{
    // Whatever answers the request is in by one answer time after the last send; an answer later
    // than that counts as none at all, as it does for the request itself.
    auto end = std::min (resentAt + (answerTimeoutMs < 0 ? secondAnswerWaitMs : answerTimeoutMs), limitAt);
    size_t progress = 0;

    while (! threadShouldExit() && nowMs() < end)
    {
        answerEvent.wait (msUntil (end, (int) (end - nowMs()) + 1));

        const std::lock_guard<std::mutex> g (queueLock);
        if (matcher->isAnswered())
        {
            matcher->takeReply();
            note ("second answer to a resent request dropped, "
                  + juce::String ((juce::int64) (nowMs() - resentAt)) + " ms after the resend: " + describe (frames));
            break;
        }
        if (matcher->collectedBytes() > progress)
        {
            progress = matcher->collectedBytes();
            end = std::min (std::max (end, nowMs() + answerTimeoutMs), limitAt);
        }
    }

    const std::lock_guard<std::mutex> g (queueLock);
    resetAwaited();
}

bool ThrLink::sendFrames (FrameList const& frames)
{
    for (auto const& frame : frames)
    {
        remember (">", frame.data(), frame.size());
        if (! port->send (frame))
        {
            {
                const std::lock_guard<std::mutex> g (queueLock);
                // Stops waiting, since a partly sent request is given up here: the frames after
                // the failed one are not sent, and exchange returns NotConnected.
                resetAwaited();
            }
            note ("send failed: " + describe (frames));
            return false;
        }
    }
    return true;
}

void ThrLink::deliverIncoming (bool beforeAnswerOnly)
{
    std::deque<Frame> frames;
    {
        const std::lock_guard<std::mutex> g (queueLock);
        if (beforeAnswerOnly)
        {
            const auto n = std::min (framesBeforeAnswer, incoming.size());
            frames.assign (std::make_move_iterator (incoming.begin()), std::make_move_iterator (incoming.begin() + (std::ptrdiff_t) n));
            incoming.erase (incoming.begin(), incoming.begin() + (std::ptrdiff_t) n);
        }
        else
        {
            frames.swap (incoming);
        }
        framesBeforeAnswer = 0;
    }
    for (auto const& f : frames)
    {
        listener.ampFrame (f);
        --pending;
    }
}

void ThrLink::handleIncoming (const uint8_t* data, size_t size)
{
    remember ("<", data, size);

    juce::String lateAnswer;
    {
        const std::lock_guard<std::mutex> g (queueLock);
        const bool wasWaiting = matcher->isWaiting();
        auto outcome = matcher->take (data, size);

        switch (outcome.taken)
        {
            case AnswerMatcher::Taken::Answer:   framesBeforeAnswer = incoming.size(); answerEvent.signal(); break;
            case AnswerMatcher::Taken::Progress: answerEvent.signal(); break;
            case AnswerMatcher::Taken::Ready:    readySeen = true; answerEvent.signal(); break;
            case AnswerMatcher::Taken::Other:    break;
        }

        if (outcome.passOn)
        {
            if (! wasWaiting && looksLikeAnswer (*outcome.passOn) && logFile != juce::File())
                lateAnswer = "answer with no request waiting (late?): " + hexBytes (data, size);

            incoming.push_back (std::move (*outcome.passOn));
            ++pending;
            wakeEvent.signal();
        }
    }

    if (lateAnswer.isNotEmpty())
        note (lateAnswer);
}

// Closes the port before clearing, then brings the link back to an unconnected state. It may be
// called when nothing is open or queued, as run does on its way out.
void ThrLink::lose()
{
    closePort();
    {
        const std::lock_guard<std::mutex> g (queueLock);
        resetAwaited();
        // These frames will not reach the listener, so their share of pending is taken back here;
        // otherwise isIdle would stay false.
        pending -= (int) incoming.size();
        incoming.clear();
    }
    firmware = 0;
    if (state.load() == State::Connected)
        setState (State::Connecting);
    failQueued();
}

void ThrLink::failQueued()
{
    std::deque<Queued> failed;
    {
        const std::lock_guard<std::mutex> g (queueLock);
        // The handlers run on the swapped-out entries without the lock. What they submit lands in
        // the now empty queue and is not failed in this pass.
        failed.swap (queue);
    }

    for (auto const& q : failed)
    {
        for (auto const& handler : q.superseded)
            reply (handler, Reply { Status::Superseded, {}, {} });
        reply (q.onReply, Reply { Status::NotConnected, {}, {} });
    }
}

void ThrLink::reply (ReplyHandler const& handler, Reply const& r)
{
    // A request without a handler is still counted down, as submit counted it.
    if (handler)
        handler (r);
    --pending;   // after the handler, so that what it submits is counted first
}

juce::String ThrLink::portProblem() const
{
    const std::lock_guard<std::mutex> g (problemLock);
    return problem;
}

void ThrLink::setPortProblem (juce::String const& text)
{
    const std::lock_guard<std::mutex> g (problemLock);
    problem = text;
}

void ThrLink::closePort()
{
    if (portOpen)
    {
        port->close();
        portOpen = false;
    }
}

void ThrLink::setState (State newState)
{
    // The exchange yields the previous state in one step, so the listener hears of changes only,
    // not of repeated settings.
    if (state.exchange (newState) != newState)
        listener.linkStateChanged (newState);
}

void ThrLink::resetAwaited()
{
    matcher->stop();
    readySeen = false;
}

void ThrLink::awaitAnswer (Expect kind)
{
    matcher->await (kind, answerLength);
    readySeen = false;
}

//==============================================================================
void ThrLink::note (juce::String const& text)
{
    if (logFile == juce::File())
        return;

    // Formatted here, written by the log's own thread: no lock of the link is held for the disk.
    const auto now = juce::Time::getCurrentTime();
    // Notes can come from the link thread and from the port's callback, so the log is opened under
    // call_once.
    std::call_once (logOpened, [this] { log = DiagnosticLog::shared (logFile); });
    log->add (now.formatted ("%Y-%m-%d %H:%M:%S.") + millis3 (now) + "  " + text);
}

void ThrLink::remember (const char* direction, const uint8_t* data, size_t size)
{
    if (logFile == juce::File())
        return;

    const auto now = juce::Time::getCurrentTime();
    auto line = now.formatted ("%H:%M:%S.") + millis3 (now) + " " + direction + " "
              + hexBytes (data, std::min<size_t> (size, 80));
    if (size > 80)
        line << " ...";

    const std::lock_guard<std::mutex> g (logLock);
    history.push_back (std::move (line));
    // Keeps the newest historyLength lines, 60, by dropping the oldest.
    while (history.size() > historyLength)
        history.pop_front();
}

juce::String ThrLink::describe (FrameList const& frames)
{
    juce::StringArray parts;
    for (auto const& f : frames)
        parts.add (hexBytes (f.data(), f.size()));
    return parts.joinIntoString (" | ").substring (0, 400);
}

} // namespace thr
