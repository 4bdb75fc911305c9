// The link thread against the simulated amplifier, with shortened intervals: connection, claims
// (in this process and across processes), matching, time-outs, the one resend, losses, the
// exactly-once reply rule and the diagnostic log.

#include "LinkTestSupport.h"

#include "thr/Answers.h"
#include "thr/Requests.h"
#include "thr/SettingsDump.h"
#include "thr/Slots.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

using namespace linktest;
using thr::Thr30State;
using Req = Thr30State::Request;
using Fault = thr::SimulatedThr30::Fault;
using FaultAction = thr::SimulatedThr30::FaultAction;
using Expect = ThrLink::Expect;

namespace
{
thr::FrameList askGain (int c) { return thr::askParam (0x10C, 0x58, c); }

std::vector<thr::Frame> framesSentBy (thr::SimulatedThr30 const& amp)
{
    std::vector<thr::Frame> frames;
    for (auto const& e : amp.wireLog())
        if (! e.fromAmp)
            if (auto f = thr::parseSysex (e.bytes))
                frames.push_back (*f);
    return frames;
}

std::vector<double> receivedTimes (thr::SimulatedThr30 const& amp, Req kind)
{
    std::vector<double> times;
    for (auto const& r : amp.received())
        if (r.request == kind)
            times.push_back (r.timeMs);
    return times;
}

/** Gives sixteen of the amplifier's settings a value of its own each; returns their addresses. */
std::vector<std::pair<uint32_t, uint32_t>> sixteenValues (thr::SimulatedThr30& amp)
{
    std::vector<std::pair<uint32_t, uint32_t>> chosen;
    amp.modify ([&] (Thr30State& st) {
        for (auto const& [unit, param] : st.settings())
            if (chosen.size() < 16 && st.tagOf (unit, param) == (uint32_t) thr::tagFloat)
                if (st.turn (unit, param, 0.05f * (float) (chosen.size() + 1)))
                    chosen.push_back ({ unit, param });
    });
    return chosen;
}

/** Submits a read of each setting in one chain, as the sync engine's full read does; the replies
    go to ids 0, 1, ... */
void submitReads (SimLink& s, std::vector<std::pair<uint32_t, uint32_t>> const& settings)
{
    for (int i = 0; i < (int) settings.size(); ++i)
    {
        const auto [unit, param] = settings[(size_t) i];
        s.link->submit ({ [unit = unit, param = param] (int n) { return thr::askParam (unit, param, n); },
                          Expect::Word, s.tally.handler (i, s.link.get()), 0 });
    }
}

/** Waits for the reads' replies and checks that each took its own setting's answer. */
void expectOwnAnswers (SimLink& s, std::vector<std::pair<uint32_t, uint32_t>> const& settings)
{
    ASSERT_TRUE (s.tally.waitReplied ((int) settings.size() - 1)) << s.log();
    const auto st = s.amp->state();
    for (int i = 0; i < (int) settings.size(); ++i)
    {
        const auto r = s.tally.get (i).reply;
        const auto v = thr::valueAnswer (r.frame);
        EXPECT_TRUE (r.status == Status::Ok && v && v->value == *st.rawValue (settings[(size_t) i].first, settings[(size_t) i].second))
            << "read " << i << " took another question's answer";
    }
    EXPECT_TRUE (s.tally.notExactlyOnce().empty());
}

class LinkTest : public ::testing::Test
{
protected:
    UniqueLockName lock { "link" };
};
} // namespace

//==============================================================================
TEST_F (LinkTest, ConnectsWithActivationAndFirmwareThenAnswersRequests)
{
    SimLink s (lock.name);
    ASSERT_TRUE (s.waitState (State::Connected));

    EXPECT_EQ (s.link->firmware.load(), s.amp->state().firmware);
    EXPECT_EQ (s.listener.stateLog(), (std::vector<State> { State::Connecting, State::Connected }));

    const auto received = s.amp->received();
    ASSERT_GE (received.size(), 2u);
    EXPECT_EQ (received[0].request, Req::Activate);
    EXPECT_EQ (received[1].request, Req::Firmware);
    EXPECT_TRUE (s.amp->state().activated);

    const auto r = s.call (askGain);
    ASSERT_EQ (r.status, Status::Ok);
    const auto v = thr::valueAnswer (r.frame);
    ASSERT_TRUE (v);
    EXPECT_EQ (v->type, (uint32_t) thr::tagFloat);
    EXPECT_EQ ((double) thr::bitsToFloat (v->value), *s.amp->state().value (0x10C, 0x58));
    EXPECT_EQ (r.bytes, r.frame.payload);

    EXPECT_TRUE (s.log().contains ("  connected, firmware 0x1310061\n"));
    EXPECT_EQ (s.listener.callsOffThread.load(), 0);
}

TEST_F (LinkTest, FrameCounterWrapsFrom127To0)
{
    SimLink s (lock.name);
    ASSERT_TRUE (s.waitState (State::Connected));

    std::mutex m;
    std::vector<int> counters;
    auto recording = [&] (auto builder) {
        return [&, builder] (int c) {
            const std::lock_guard<std::mutex> g (m);
            counters.push_back (c);
            return builder (c);
        };
    };

    // Activation (two frames) and the firmware query used 0, 1 and 2; one-frame questions bring
    // the counter to 127.
    for (int i = 3; i < 127; ++i)
        ASSERT_EQ (s.call (recording ([] (int c) { return thr::askPresetName (1, c); })).status, Status::Ok);

    const auto wrapped = s.call (recording (askGain));
    EXPECT_EQ (wrapped.status, Status::Ok);
    EXPECT_EQ (s.call (recording (askGain)).status, Status::Ok);

    const std::lock_guard<std::mutex> g (m);
    ASSERT_EQ (counters.size(), 126u);
    EXPECT_EQ (counters.front(), 3);
    EXPECT_EQ (counters[123], 126);
    EXPECT_EQ (counters[124], 127);
    EXPECT_EQ (counters[125], 1);

    const auto sent = framesSentBy (*s.amp);
    ASSERT_GE (sent.size(), 4u);
    EXPECT_EQ (sent[sent.size() - 4].counter, 127);   // the two-frame question started at 127 ...
    EXPECT_EQ (sent[sent.size() - 3].counter, 0);     // ... and went on with 0
    EXPECT_EQ (sent[sent.size() - 2].counter, 1);
}

TEST_F (LinkTest, RefusalKeepsTheConnection)
{
    SimLink s (lock.name);
    ASSERT_TRUE (s.waitState (State::Connected));

    s.amp->addFault ({ FaultAction::Refuse, Req::SetParam, 1 });
    const auto refused = s.call ([] (int c) { return thr::setParam (0x10C, 0x58, 0.7f, c); });
    EXPECT_EQ (refused.status, Status::Refused);
    EXPECT_EQ (thr::answerWord (refused.frame), std::optional<uint32_t> (0xffffffffu));

    EXPECT_EQ (s.call ([] (int c) { return thr::askParam (0x10C, 0x999, c); }).status, Status::Refused);

    EXPECT_EQ (s.call ([] (int c) { return thr::setParam (0x10C, 0x58, 0.7f, c); }).status, Status::Ok);
    EXPECT_FLOAT_EQ ((float) *s.amp->state().value (0x10C, 0x58), 0.7f);

    EXPECT_EQ (s.link->state.load(), State::Connected);
    EXPECT_EQ (s.countReceived (Req::Activate), 1);
    EXPECT_TRUE (s.log().contains ("NACK after "));
}

TEST_F (LinkTest, ReadyReportLeadsToExactlyOneResend)
{
    struct Case
    {
        const char* name;
        int nth;            // 1: only the first send gets "ready"; 0: every send does
        Status expected;
    };

    for (auto const& c : { Case { "ready once", 1, Status::Ok }, Case { "ready, then silence", 0, Status::NoAnswer } })
    {
        SCOPED_TRACE (c.name);
        UniqueLockName name ("ready");
        SimLink s (name.name);
        ASSERT_TRUE (s.waitState (State::Connected));

        s.amp->addFault ({ FaultAction::Ready, Req::AskParam, c.nth });
        const auto t0 = nowMs();
        const auto r = s.call (askGain);
        const auto elapsed = nowMs() - t0;

        EXPECT_EQ (r.status, c.expected);
        const auto sends = receivedTimes (*s.amp, Req::AskParam);
        ASSERT_EQ (sends.size(), 2u);
        EXPECT_GE (sends[1] - sends[0], s.link->readyGraceMs - 2);
        EXPECT_TRUE (s.log().contains ("request dropped by the amp (Ready, no answer), resent: f0 00 01 0c 24 02 4d 00"));

        if (c.expected == Status::NoAnswer)
        {
            EXPECT_GE (elapsed, s.link->readyGraceMs + s.link->answerTimeoutMs - 2);
            ASSERT_TRUE (waitFor ([&] { return s.log().contains ("lost: no answer (see above)"); }));
            const auto log = s.log();
            EXPECT_TRUE (log.contains ("no answer after "));
            EXPECT_TRUE (log.contains ("last frames (> sent, < received):\n    "));
            EXPECT_TRUE (waitFor ([&] { return s.countReceived (Req::Activate) == 2 && s.link->state.load() == State::Connected; }));
        }
        else
        {
            EXPECT_FALSE (s.log().contains ("no answer after "));
        }
    }
}

// A question answered twice, because the link sent it again after a "ready" report and the first
// answer was only late, leaves nothing to be taken for a later question: in a chain of reads, as
// the sync engine's full read makes them, every value is its own.
TEST_F (LinkTest, ASecondAnswerToAResentQuestionIsNeverTakenForALaterOne)
{
    struct Case
    {
        const char* what;
        std::vector<Fault> faults;
        bool dumpFirst;      // the chain starts with a dump, which the faults hit
        bool secondAnswer;   // the amplifier answers the question twice
    };
    const Case cases[] {
        { "ready, the answer 150 ms late", { { FaultAction::ReadyThenLate, Req::AskParam, 1, 150 } }, false, true },
        { "ready, the resent question answered twice", { { FaultAction::Ready, Req::AskParam, 1 },
                                                         { FaultAction::Duplicate, Req::AskParam, 2, 40 } }, false, true },
        { "ready, the first question dropped", { { FaultAction::Ready, Req::AskParam, 1 } }, false, false },
        { "a dump: ready, the dump 150 ms late", { { FaultAction::ReadyThenLate, Req::Dump, 1, 150 } }, true, true },
    };

    for (auto const& c : cases)
    {
        SCOPED_TRACE (c.what);
        UniqueLockName name ("shift");
        SimLink s (name.name, false);
        s.link->readyGraceMs = 100;
        s.amp->setLatency (5);

        const auto asked = sixteenValues (*s.amp);
        ASSERT_EQ (asked.size(), 16u);

        s.link->startThread();
        ASSERT_TRUE (s.waitState (State::Connected));
        for (auto const& f : c.faults)
            s.amp->addFault (f);

        const auto whole = s.amp->state().dump();
        if (c.dumpFirst)
            s.link->submit ({ [] (int n) { return thr::dumpRequest (n); }, Expect::Data, s.tally.handler (100, s.link.get()), 0 });
        submitReads (s, asked);
        expectOwnAnswers (s, asked);
        if (c.dumpFirst)
        {
            EXPECT_EQ (s.tally.get (100).reply.bytes, whole);
        }
        EXPECT_TRUE (s.log().contains ("request dropped by the amp (Ready, no answer), resent: "));
        EXPECT_EQ (s.log().contains ("second answer to a resent request dropped"), c.secondAnswer);

        // The next question after the chain gets its own answer too.
        const auto last = s.call (askGain);
        const auto v = thr::valueAnswer (last.frame);
        EXPECT_TRUE (last.status == Status::Ok && v && v->value == *s.amp->state().rawValue (0x10C, 0x58));
        EXPECT_EQ (s.countReceived (Req::Activate), 1);
    }
}

// An answer in another shape than the question is answered in (a write's acknowledgement that
// came twice, while values are read) is not taken for the awaited one; when nothing else comes,
// it is the reply after the answer time, and the connection stays.
TEST_F (LinkTest, AnAnswerOfAnotherShapeIsNotTakenForTheAwaitedOne)
{
    {
        SCOPED_TRACE ("a write acknowledged twice, the copy while values are read");
        SimLink s (lock.name);
        s.amp->setLatency (5);
        const auto asked = sixteenValues (*s.amp);
        ASSERT_TRUE (s.waitState (State::Connected));

        s.amp->addFault ({ FaultAction::Duplicate, Req::SetParam, 1, 30 });
        s.link->submit ({ [] (int n) { return thr::setParam (0x10C, 0x58, 0.5f, n); }, Expect::Word, s.tally.handler (100, s.link.get()), 0 });
        submitReads (s, asked);
        expectOwnAnswers (s, asked);
        EXPECT_EQ (s.tally.get (100).status, Status::Ok);
    }
    {
        SCOPED_TRACE ("a question answered only in another shape");
        UniqueLockName name ("shape");
        SimLink s (name.name);
        ASSERT_TRUE (s.waitState (State::Connected));
        s.amp->addFault ({ FaultAction::Short, Req::AskParam, 1 });
        const auto r = s.call (askGain);
        EXPECT_EQ (r.status, Status::Ok);
        EXPECT_EQ (r.frame.payload, Thr30State::ack());
        EXPECT_FALSE (thr::valueAnswer (r.frame));
        EXPECT_TRUE (s.log().contains ("answer of another shape than asked for, after "));

        EXPECT_EQ (s.call (askGain).status, Status::Ok);
        EXPECT_EQ (s.countReceived (Req::Activate), 1);
    }
}

TEST_F (LinkTest, SameKeyRequestsWhileOneRunsRunOnlyTheLast)
{
    SimLink s (lock.name);
    ASSERT_TRUE (s.waitState (State::Connected));

    // The amplifier holds its answer to the first request until all three are queued.
    s.amp->addFault ({ FaultAction::Hold, Req::AskSystem, 1, 0 });
    s.link->submit ({ [] (int c) { return thr::askSystem (2, c); }, Expect::Word, s.tally.handler (0, s.link.get()), 0 });
    ASSERT_TRUE (waitFor ([&] { return s.amp->held() == 1; }));

    const uint64_t key = ((uint64_t) (ambyc::gain + 1) << 32) | 0x58;
    for (int i = 1; i <= 3; ++i)
        s.link->submit ({ [v = 0.1f * (float) i] (int c) { return thr::setParam (0x10C, 0x58, v, c); },
                          Expect::Word, s.tally.handler (i, s.link.get()), key });
    s.amp->releaseHeld();

    ASSERT_TRUE (s.tally.waitReplied (3));
    EXPECT_EQ (s.tally.get (0).status, Status::Ok);
    EXPECT_EQ (s.tally.get (1).status, Status::Superseded);
    EXPECT_EQ (s.tally.get (2).status, Status::Superseded);
    EXPECT_EQ (s.tally.get (3).status, Status::Ok);
    EXPECT_TRUE (s.tally.notExactlyOnce().empty());

    EXPECT_EQ (s.countReceived (Req::SetParam), 1);
    EXPECT_FLOAT_EQ ((float) *s.amp->state().value (0x10C, 0x58), 0.3f);
}

TEST_F (LinkTest, RequestsWhileNotConnectedFailOnTheNextTurn)
{
    // The first attempt to connect waits for an answer to the activation while the requests are
    // submitted; then the amplifier goes, and the answer with it.
    SimLink s (lock.name, false);
    s.amp->addFault ({ FaultAction::Hold, Req::Activate, 0, 0 });
    s.link->startThread();
    ASSERT_TRUE (waitFor ([&] { return s.amp->held() == 1; }));
    ASSERT_EQ (s.link->state.load(), State::Connecting);

    const uint64_t key = 1ull << 32;
    s.link->submit ({ askGain, Expect::Word, s.tally.handler (1, s.link.get()), key });
    s.link->submit ({ askGain, Expect::Word, s.tally.handler (2, s.link.get()), key });
    s.link->submit ({ askGain, Expect::Word, s.tally.handler (3, s.link.get()), 0 });
    s.amp->unplug();
    s.amp->clearFaults();

    ASSERT_TRUE (s.tally.waitReplied (3));
    ASSERT_TRUE (s.tally.waitReplied (2));
    EXPECT_EQ (s.tally.get (1).status, Status::Superseded);
    EXPECT_EQ (s.tally.get (2).status, Status::NotConnected);
    EXPECT_EQ (s.tally.get (3).status, Status::NotConnected);
    EXPECT_FALSE (s.tally.get (1).offThread || s.tally.get (2).offThread || s.tally.get (3).offThread);

    // The reason is logged once, however often the link tries again (each attempt looks for the
    // port first).
    const auto checks = s.amp->presenceChecks();
    ASSERT_TRUE (waitFor ([&] { return s.amp->presenceChecks() >= checks + 3; }));
    EXPECT_EQ (s.link->state.load(), State::Connecting);
    const auto log = s.log();
    EXPECT_EQ (log.indexOf ("connect failed: USB port not listed"), log.lastIndexOf ("connect failed: USB port not listed"));
    EXPECT_NE (log.indexOf ("connect failed: USB port not listed"), -1);

    s.amp->replug();
    EXPECT_TRUE (s.waitState (State::Connected));
}

TEST_F (LinkTest, UnplugWhileIdleIsNoticedWithinThePresenceInterval)
{
    SimLink s (lock.name);
    ASSERT_TRUE (s.waitState (State::Connected));

    // The presence check notices it, not a request that goes unanswered.
    s.amp->unplug();
    ASSERT_TRUE (s.waitState (State::Connecting));
    EXPECT_TRUE (s.log().contains ("lost: USB port no longer listed"));
    EXPECT_FALSE (s.log().contains ("no answer"));
    EXPECT_EQ (s.link->firmware.load(), 0u);
    EXPECT_EQ (s.call (askGain).status, Status::NotConnected);

    s.amp->replug();
    ASSERT_TRUE (s.waitState (State::Connected));
    EXPECT_EQ (s.countReceived (Req::Activate), 2);   // the amplifier forgot the activation
    EXPECT_EQ (s.call (askGain).status, Status::Ok);
    EXPECT_EQ (s.listener.stateLog(), (std::vector<State> { State::Connecting, State::Connected, State::Connecting, State::Connected }));
}

TEST_F (LinkTest, ReplugWhileConnectingOpensThePortAgain)
{
    // The amplifier does not answer the activation; while the link keeps trying, the cable is
    // pulled and put back. The old session is gone, so the link must open the port again.
    SimLink s (lock.name, false);
    s.amp->addFault ({ FaultAction::Silence, Req::Activate, 0, 0 });
    s.link->startThread();
    ASSERT_TRUE (waitFor ([&] { return s.countReceived (Req::Activate) >= 1; }));

    s.amp->unplug();
    s.amp->replug();
    s.amp->clearFaults();
    ASSERT_TRUE (s.waitState (State::Connected, 5000)) << s.log();
    EXPECT_EQ (s.call (askGain).status, Status::Ok);
}

TEST_F (LinkTest, ReadyReportsAfterTheResendDoNotStretchTheWait)
{
    SimLink s (lock.name);
    ASSERT_TRUE (s.waitState (State::Connected));

    // Every ask gets only a "ready" report, the resend too, each well inside the answer time.
    s.amp->setLatency (s.link->answerTimeoutMs * 3 / 4);
    s.amp->addFault ({ FaultAction::Ready, Req::AskParam, 0, 0 });
    EXPECT_EQ (s.call (askGain).status, Status::NoAnswer);
    EXPECT_EQ (s.countReceived (Req::AskParam), 2);

    // The resend waits its answer time from when it was sent, not from the later report: a wait
    // stretched by the report would last the latency and the answer time.
    const auto log = s.log();
    const auto waited = log.fromFirstOccurrenceOf ("no answer after ", false, false).getIntValue();
    EXPECT_GE (waited, s.link->answerTimeoutMs) << log;
    EXPECT_LT (waited, s.link->answerTimeoutMs * 7 / 4) << log;
}

TEST_F (LinkTest, LossRepliesToEveryQueuedRequestExactlyOnce)
{
    SimLink s (lock.name);
    ASSERT_TRUE (s.waitState (State::Connected));

    s.amp->addFault ({ FaultAction::Silence, Req::AskSystem, 1 });
    s.link->submit ({ [] (int c) { return thr::askSystem (2, c); }, Expect::Word, s.tally.handler (0, s.link.get()), 0 });
    ASSERT_TRUE (waitFor ([&] { return s.countReceived (Req::AskSystem) == 1; }));

    // Queued behind the unanswered question: five writes of one setting and five questions.
    const uint64_t key = (6ull << 32) | 0x58;
    for (int i = 1; i <= 10; ++i)
        s.link->submit ({ [] (int c) { return thr::setParam (0x10C, 0x58, 0.2f, c); }, Expect::Word,
                          s.tally.handler (i, s.link.get()), i <= 5 ? key : 0 });

    ASSERT_TRUE (s.tally.waitReplied (10));
    ASSERT_TRUE (s.tally.waitReplied (5));
    EXPECT_EQ (s.tally.get (0).status, Status::NoAnswer);
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ (s.tally.get (i).status, Status::Superseded) << i;
    for (int i = 5; i <= 10; ++i)
        EXPECT_EQ (s.tally.get (i).status, Status::NotConnected) << i;
    EXPECT_TRUE (s.tally.notExactlyOnce().empty());
    EXPECT_EQ (s.countReceived (Req::SetParam), 0);

    EXPECT_TRUE (s.waitState (State::Connected));
    EXPECT_TRUE (s.tally.notExactlyOnce().empty());
}

TEST_F (LinkTest, StoppingRepliesToEveryRequestExactlyOnce)
{
    // A running link with requests in flight and queued, submitted from two threads at once.
    {
        UniqueLockName name ("stop");
        SimLink s (name.name);
        ASSERT_TRUE (s.waitState (State::Connected));
        s.amp->setLatency (20);

        auto submitMany = [&] (int first) {
            for (int i = first; i < first + 40; ++i)
                s.link->submit ({ askGain, Expect::Word, s.tally.handler (i, s.link.get()), (uint64_t) (i % 4) });
        };
        std::thread other (submitMany, 100);
        submitMany (0);
        other.join();
        ASSERT_TRUE (waitFor ([&] { return s.countReceived (Req::AskParam) >= 2; }));

        s.link.reset();
        EXPECT_TRUE (s.tally.notExactlyOnce().empty());
        const auto counts = s.tally.statusCounts();
        EXPECT_GE (counts.count (Status::Ok) ? counts.at (Status::Ok) : 0, 1);
        EXPECT_GE (counts.count (Status::Superseded) ? counts.at (Status::Superseded) : 0, 1);
        EXPECT_GE (counts.count (Status::NotConnected) ? counts.at (Status::NotConnected) : 0, 1);
        EXPECT_EQ (counts.count (Status::NoAnswer), 0u);
    }

    // A link whose thread never ran.
    {
        UniqueLockName name ("never");
        SimLink s (name.name, false);
        s.link->submit ({ askGain, Expect::Word, s.tally.handler (1), 7 });
        s.link->submit ({ askGain, Expect::Word, s.tally.handler (2), 7 });
        s.link->submit ({ askGain, Expect::Word, s.tally.handler (3), 0 });
        s.link.reset();
        EXPECT_TRUE (s.tally.notExactlyOnce().empty());
        EXPECT_EQ (s.tally.get (1).status, Status::Superseded);
        EXPECT_EQ (s.tally.get (2).status, Status::NotConnected);
        EXPECT_EQ (s.tally.get (3).status, Status::NotConnected);
    }
}

TEST_F (LinkTest, StopEndsAnEndlessWaitAtOnce)
{
    SimLink s (lock.name, false);
    s.link->answerTimeoutMs = -1;
    s.link->startThread();
    ASSERT_TRUE (s.waitState (State::Connected));

    s.amp->addFault ({ FaultAction::Silence, Req::AskParam, 0 });
    s.link->submit ({ askGain, Expect::Word, s.tally.handler (1, s.link.get()), 0 });
    ASSERT_TRUE (waitFor ([&] { return s.countReceived (Req::AskParam) == 1; }));

    // Well before the 5 s after which a thread that did not stop would be killed.
    const auto t0 = nowMs();
    s.link.reset();
    EXPECT_LT (nowMs() - t0, 2500.0);
    EXPECT_EQ (s.tally.get (1).calls, 1);
    EXPECT_EQ (s.tally.get (1).status, Status::NotConnected);
}

TEST_F (LinkTest, SecondLinkInTheProcessWaitsForTheFirst)
{
    auto first = std::make_unique<SimLink> (lock.name);
    ASSERT_TRUE (first->waitState (State::Connected));

    SimLink second (lock.name);
    ASSERT_TRUE (second.waitState (State::InUseElsewhere));
    EXPECT_EQ (second.call (askGain).status, Status::NotConnected);

    // However often it tries again, it keeps away from the amplifier.
    const auto checks = second.amp->presenceChecks();
    const auto attempts = second.link->connectAttempts.load();
    ASSERT_TRUE (waitFor ([&] { return second.link->connectAttempts.load() >= attempts + 3; }));
    EXPECT_EQ (second.link->state.load(), State::InUseElsewhere);
    EXPECT_TRUE (second.amp->received().empty());
    EXPECT_EQ (second.amp->presenceChecks(), checks);
    EXPECT_EQ (first->link->state.load(), State::Connected);

    first.reset();
    ASSERT_TRUE (second.waitState (State::Connected));
    EXPECT_EQ (second.listener.stateLog(), (std::vector<State> { State::InUseElsewhere, State::Connecting, State::Connected }));
}

// A claim that cannot be taken at all (here a name the system refuses) shows the amplifier as in
// use and says why in the log; the amplifier is never reached.
TEST_F (LinkTest, AClaimThatCannotBeTakenIsShownInUseWithItsReason)
{
    SimLink s (juce::String::repeatedString ("x", 300));
    ASSERT_TRUE (s.waitState (State::InUseElsewhere));
    ASSERT_TRUE (waitFor ([&] { return s.log().contains ("claim not taken: the claim's name is too long"); })) << s.log();
    EXPECT_TRUE (s.amp->received().empty());
    EXPECT_EQ (s.amp->presenceChecks(), 0);
}

// Runs in a child process started by SecondProcessHoldingTheClaim: holds the claim named in the
// environment until told to let go.
TEST (LinkClaimHolder, DISABLED_HoldTheClaimUntilReleased)
{
    const auto* name = std::getenv ("AMBY_CLAIM_HOLDER_LOCK");
    ASSERT_NE (name, nullptr);

    const auto dir = juce::File::getSpecialLocation (juce::File::tempDirectory);
    SimLink s (name);
    ASSERT_TRUE (s.waitState (State::Connected));
    dir.getChildFile (juce::String (name) + ".held").create();

    ASSERT_TRUE (waitFor ([&] { return dir.getChildFile (juce::String (name) + ".release").exists(); }));
}

TEST_F (LinkTest, SecondProcessHoldingTheClaim)
{
    const auto dir = juce::File::getSpecialLocation (juce::File::tempDirectory);
    const auto held = dir.getChildFile (lock.name + ".held"), release = dir.getChildFile (lock.name + ".release");
    held.deleteFile();
    release.deleteFile();

    setEnvironmentVariable ("AMBY_CLAIM_HOLDER_LOCK", lock.name);
    juce::ChildProcess holder;
    ASSERT_TRUE (holder.start (juce::StringArray {
        juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName(),
        "--gtest_also_run_disabled_tests", "--gtest_filter=LinkClaimHolder.DISABLED_HoldTheClaimUntilReleased" }));

    const bool holding = waitFor ([&] { return held.exists() || ! holder.isRunning(); }) && held.exists();
    if (! holding)
    {
        holder.kill();
        FAIL() << "the child process did not take the claim:\n" << holder.readAllProcessOutput();
    }

    SimLink waiting (lock.name);
    ASSERT_TRUE (waiting.waitState (State::InUseElsewhere));
    // Nothing changes however often it tries.
    const auto attempts = waiting.link->connectAttempts.load();
    ASSERT_TRUE (waitFor ([&] { return waiting.link->connectAttempts.load() >= attempts + 3; }));
    EXPECT_EQ (waiting.link->state.load(), State::InUseElsewhere);

    release.create();
    ASSERT_TRUE (holder.waitForProcessToFinish (patienceMs));
    EXPECT_EQ (holder.getExitCode(), 0u) << holder.readAllProcessOutput();
    ASSERT_TRUE (waiting.waitState (State::Connected));

    held.deleteFile();
    release.deleteFile();
}

TEST_F (LinkTest, LateAnswerAfterTheLinkGaveUpGoesToTheListener)
{
    SimLink s (lock.name);
    ASSERT_TRUE (s.waitState (State::Connected));

    // Arrives well after the link gave up and connected again.
    s.amp->addFault ({ FaultAction::Delay, Req::AskParam, 1, s.link->answerTimeoutMs * 2 });
    EXPECT_EQ (s.call (askGain).status, Status::NoAnswer);
    ASSERT_TRUE (s.waitState (State::Connected));

    ASSERT_TRUE (waitFor ([&] {
        for (auto const& f : s.listener.frameLog())
            if (thr::valueAnswer (f))
                return true;
        return false;
    }));
    EXPECT_TRUE (waitFor ([&] { return s.log().contains ("answer with no request waiting (late?): f0 00 01 0c 24 02 4d 01"); }));
    EXPECT_EQ (s.link->state.load(), State::Connected);
    EXPECT_EQ (s.call (askGain).status, Status::Ok);
}

TEST_F (LinkTest, DataAndTransmitterAnswers)
{
    SimLink s (lock.name);
    ASSERT_TRUE (s.waitState (State::Connected));

    auto askDump = [] (int c) { return thr::FrameList { thr::sysex (1, c, thr::words ({ 12, 4, 0xffffffffu }), 0) }; };
    const auto dump = s.call (askDump, Expect::Data);
    ASSERT_EQ (dump.status, Status::Ok);
    const auto expected = s.amp->state().dump();
    EXPECT_EQ (dump.bytes, expected);
    EXPECT_EQ ((size_t) dump.frame.part, (expected.size() - 1) / Thr30State::dumpChunkBytes);
    EXPECT_GT (dump.frame.part, 0);

    const auto tx = s.call ([] (int) { return thr::FrameList { thr::transmitterRequest }; }, Expect::Transmitter);
    ASSERT_EQ (tx.status, Status::Ok);
    const auto info = thr::transmitterInfo (tx.bytes.data(), tx.bytes.size());
    ASSERT_TRUE (info);
    EXPECT_TRUE (info->connected);
    EXPECT_EQ (info->firmware, "1.05");

    s.amp->addFault ({ FaultAction::Refuse, Req::Dump, 1 });
    EXPECT_EQ (s.call (askDump, Expect::Data).status, Status::Refused);
    EXPECT_EQ (s.link->state.load(), State::Connected);
    EXPECT_TRUE (s.listener.frameLog().empty());   // every answer was consumed
}

TEST_F (LinkTest, DamagedDataAnswersFailAtOnceAndKeepTheConnection)
{
    SimLink s (lock.name, false);
    s.amp->modify ([] (Thr30State& st) { st.presets[0].name = juce::String::repeatedString ("n", 63); });   // three parts
    s.link->startThread();
    ASSERT_TRUE (s.waitState (State::Connected));
    const auto whole = s.amp->state().dump();
    ASSERT_EQ ((whole.size() + Thr30State::dumpChunkBytes - 1) / Thr30State::dumpChunkBytes, 3u);

    struct Case
    {
        const char* what;
        std::optional<FaultAction> action;
        int part;
        bool whole;   // the answer is complete and right
    };
    const Case cases[] {
        { "in order", std::nullopt, 0, true },
        { "first part lost", FaultAction::DropPart, 0, false },
        { "middle part lost", FaultAction::DropPart, 1, false },
        { "last part lost: the answer stops", FaultAction::DropPart, 2, false },
        { "first part twice", FaultAction::RepeatPart, 0, false },
        { "middle part twice", FaultAction::RepeatPart, 1, false },
        { "first two parts swapped", FaultAction::SwapParts, 0, false },
        { "last two parts swapped", FaultAction::SwapParts, 1, false },
        { "an acknowledgement instead", FaultAction::Short, 0, false },
        { "last part twice, after the answer was whole", FaultAction::RepeatPart, 2, true },
    };

    auto askDump = [] (int c) { return thr::FrameList { thr::sysex (1, c, thr::words ({ 12, 4, 0xffffffffu }), 0) }; };
    for (auto const& c : cases)
    {
        SCOPED_TRACE (c.what);
        if (c.action)
            s.amp->addFault ({ *c.action, Req::Dump, 1, 0, 0, c.part });

        const auto dump = s.call (askDump, Expect::Data);
        EXPECT_EQ (dump.status, Status::Ok);
        EXPECT_EQ (dump.bytes, c.whole ? whole : thr::Bytes {});
        s.amp->clearFaults();

        // The next question gets its own answer, not a part left over from the damaged one.
        const auto gain = s.call (askGain);
        ASSERT_EQ (gain.status, Status::Ok);
        const auto v = thr::valueAnswer (gain.frame);
        ASSERT_TRUE (v);
        EXPECT_EQ (v->value, *s.amp->state().rawValue (0x10C, 0x58));
    }

    // The amplifier answered every time: the connection was never dropped.
    EXPECT_EQ (s.countReceived (Req::Activate), 1);
    EXPECT_EQ (s.listener.stateLog(), (std::vector<State> { State::Connecting, State::Connected }));
    EXPECT_TRUE (s.log().contains ("damaged answer (part "));
    EXPECT_TRUE (s.log().contains ("damaged answer (stopped after part 1)"));
    EXPECT_FALSE (s.log().contains ("lost: "));
}

TEST_F (LinkTest, LateAcknowledgementBeforeTheDumpIsNoDamage)
{
    SimLink s (lock.name);
    ASSERT_TRUE (s.waitState (State::Connected));
    const auto whole = s.amp->state().dump();

    // A write answered twice (as after a resend): the second acknowledgement comes only after
    // the dump was asked, before its first part.
    s.amp->addFault ({ FaultAction::Duplicate, Req::SetParam, 1 });
    ASSERT_EQ (s.call ([] (int c) { return thr::setParam (0x10C, 0x58, 0.3f, c); }).status, Status::Ok);
    ASSERT_TRUE (waitFor ([&] { return s.amp->held() == 1; }));

    s.amp->addFault ({ FaultAction::Hold, Req::Dump, 1 });
    s.link->submit ({ [] (int c) { return thr::dumpRequest (c); }, Expect::Data, s.tally.handler (1, s.link.get()), 0 });
    ASSERT_TRUE (waitFor ([&] { return s.amp->held() == 2; }));
    ASSERT_EQ (s.amp->releaseHeld(), 2);

    ASSERT_TRUE (s.tally.waitReplied (1));
    const auto dump = s.tally.get (1).reply;
    EXPECT_EQ (dump.status, Status::Ok);
    EXPECT_EQ (dump.bytes, whole) << s.log();
    EXPECT_EQ (s.countReceived (Req::Dump), 1);
    EXPECT_EQ (s.countReceived (Req::Activate), 1);
}

TEST_F (LinkTest, ReadyReportsAroundASlowDumpDoNotRestartIt)
{
    SimLink s (lock.name, false);
    s.amp->modify ([] (Thr30State& st) { st.presets[0].name = juce::String::repeatedString ("n", 63); });   // three parts
    s.link->readyGraceMs = 200;   // far longer than a report and the part after it take to arrive together
    s.link->startThread();
    ASSERT_TRUE (s.waitState (State::Connected));
    const auto whole = s.amp->state().dump();
    s.amp->setLatency (s.link->readyGraceMs);   // a resent dump's answer would come after the first one's

    // A "ready" report just before the first part and another after it; the whole dump lasts
    // longer than the resend grace, its parts less or more than the grace apart.
    for (const int gap : { s.link->readyGraceMs * 3 / 4, s.link->readyGraceMs * 5 / 2 })
    {
        SCOPED_TRACE (gap);
        s.amp->clearLogs();
        s.amp->addFault ({ FaultAction::ReadyAround, Req::Dump, 1, gap });
        const auto dump = s.call ([] (int c) { return thr::dumpRequest (c); }, Expect::Data);
        s.amp->clearFaults();

        EXPECT_EQ (dump.status, Status::Ok);
        EXPECT_EQ (dump.bytes, whole) << s.log();
        EXPECT_EQ (s.countReceived (Req::Dump), 1);   // not resent

        // Nothing of the dump is left to be taken for the next answer.
        ASSERT_TRUE (waitFor ([&] { return ! s.amp->sending(); }));
        EXPECT_EQ (s.call (askGain).status, Status::Ok);
    }
    EXPECT_FALSE (s.log().contains ("request dropped by the amp"));
}

// An amplifier that keeps sending dump parts holds the link no longer than one exchange may last:
// the dump fails as damaged, the connection stays, and the next question is answered while the
// parts still come.
TEST_F (LinkTest, AnEndlessDumpDoesNotHoldTheLink)
{
    struct Case
    {
        const char* what;
        uint32_t announced;
        int gapMs;
        int limitMs;
        const char* logged;
    };
    const Case cases[] {
        { "a length longer than any answer announced", 0x7ffffff0u, 5, 5000, "damaged answer (part 0 out of turn)" },
        { "parts that keep coming past the exchange's limit", 30000u, 20, 300, "damaged answer (stopped after part " },
    };

    for (auto const& c : cases)
    {
        SCOPED_TRACE (c.what);
        UniqueLockName name ("endless");
        SimLink s (name.name, false);
        s.link->exchangeLimitMs = c.limitMs;
        s.link->startThread();
        ASSERT_TRUE (s.waitState (State::Connected));
        const auto whole = s.amp->state().dump();

        s.amp->addFault ({ FaultAction::EndlessDump, Req::Dump, 1, c.gapMs, c.announced });
        const auto dump = s.call ([] (int n) { return thr::dumpRequest (n); }, Expect::Data);
        EXPECT_EQ (dump.status, Status::Ok);
        EXPECT_TRUE (dump.bytes.empty());
        EXPECT_TRUE (s.log().contains (c.logged)) << s.log();
        if (c.announced > 32768)
        {
            EXPECT_EQ (thr::wordAt (dump.frame.payload, 1), c.announced);   // ended at its first part
        }

        const auto gain = s.call (askGain);
        const auto v = thr::valueAnswer (gain.frame);
        EXPECT_TRUE (gain.status == Status::Ok && v && v->value == *s.amp->state().rawValue (0x10C, 0x58));
        EXPECT_TRUE (s.amp->sending());   // the parts still come

        s.amp->clearFaults();
        ASSERT_TRUE (waitFor ([&] { return ! s.amp->sending(); }));
        const auto again = s.call ([] (int n) { return thr::dumpRequest (n); }, Expect::Data);
        EXPECT_EQ (again.status, Status::Ok);
        EXPECT_EQ (again.bytes, whole);
        EXPECT_EQ (s.countReceived (Req::Activate), 1);
        EXPECT_FALSE (s.log().contains ("lost: "));
    }
}

TEST_F (LinkTest, ReplugWithAPortThatCannotTellItsDeviceIsGone)
{
    // Off macOS a send to a port whose device has gone still reports success, so a failed send
    // cannot tell the link to open the port again.
    struct Case
    {
        const char* what;
        bool connected;         // else the amplifier does not answer the activation
        bool noticedUnplugged;  // the link saw the amplifier unlisted before it came back
    };
    const Case cases[] {
        { "while connecting, quickly back", false, false },
        { "while connecting, back after a while", false, true },
        { "while connected, quickly back", true, false },
    };

    for (auto const& c : cases)
    {
        SCOPED_TRACE (c.what);
        UniqueLockName name ("stale");
        SimLink s (name.name, false);
        s.amp->setStaleSendsSucceed (true);
        if (! c.connected)
            s.amp->addFault ({ FaultAction::Silence, Req::Activate, 0, 0 });
        s.link->startThread();
        if (c.connected)
        {
            ASSERT_TRUE (s.waitState (State::Connected));
        }
        else
        {
            ASSERT_TRUE (waitFor ([&] { return s.countReceived (Req::Activate) >= 1; }));
        }

        s.amp->unplug();
        if (c.noticedUnplugged)
        {
            ASSERT_TRUE (waitFor ([&] { return s.log().contains ("connect failed: USB port not listed"); })) << s.log();
        }
        s.amp->replug();
        s.amp->clearFaults();

        if (c.connected)
            s.call (askGain);   // goes nowhere: the link gives up on it and connects afresh
        ASSERT_TRUE (waitFor ([&] { return s.countReceived (Req::Activate) >= (c.connected ? 2 : 1)
                                           && s.amp->state().activated && s.link->state.load() == State::Connected; }))
            << s.log();
        EXPECT_EQ (s.call (askGain).status, Status::Ok);
    }
}

TEST_F (LinkTest, SendFailureDropsTheConnection)
{
    SimLink s (lock.name);
    ASSERT_TRUE (s.waitState (State::Connected));

    s.amp->setSendsFail (true);
    EXPECT_EQ (s.call (askGain).status, Status::NotConnected);
    ASSERT_TRUE (s.waitState (State::Connecting));
    ASSERT_TRUE (waitFor ([&] { return s.log().contains ("connect failed: activation not answered"); }));
    const auto log = s.log();
    EXPECT_TRUE (log.contains ("send failed: f0 00 01 0c 24 02 4d 00"));
    EXPECT_TRUE (log.contains ("lost: send failed (see above)"));

    s.amp->setSendsFail (false);
    EXPECT_TRUE (s.waitState (State::Connected));
    EXPECT_EQ (s.call (askGain).status, Status::Ok);
}

TEST_F (LinkTest, EmptyRequestFailsWithoutDroppingTheConnection)
{
    SimLink s (lock.name);
    ASSERT_TRUE (s.waitState (State::Connected));

    EXPECT_EQ (s.call ([] (int) { return thr::FrameList {}; }).status, Status::NotConnected);
    EXPECT_EQ (s.link->state.load(), State::Connected);
    EXPECT_EQ (s.call (askGain).status, Status::Ok);
}

TEST_F (LinkTest, FramesFromTheAmpReachTheListenerInOrder)
{
    SimLink s (lock.name);
    ASSERT_TRUE (s.waitState (State::Connected));

    ASSERT_TRUE (s.amp->turnKnob (0x10C, 0x58, 0.8f));
    ASSERT_TRUE (s.amp->changeType (0x10E, 0xD0));
    ASSERT_TRUE (s.amp->recallPreset (3));

    ASSERT_TRUE (waitFor ([&] { return s.listener.frameLog().size() >= 3; }));
    const auto frames = s.listener.frameLog();
    ASSERT_EQ (frames.size(), 3u);
    EXPECT_EQ (thr::wordAt (frames[0].payload, 0), 4u);
    EXPECT_EQ (thr::wordAt (frames[1].payload, 0), 3u);
    EXPECT_EQ (thr::wordAt (frames[2].payload, 0), 2u);
    EXPECT_EQ (s.listener.callsOffThread.load(), 0);
}

TEST_F (LinkTest, DiagnosticLogLinesAndSize)
{
    SimLink s (lock.name, false);
    s.link->answerTimeoutMs = 2000;
    s.link->logFile.replaceWithText (juce::String::repeatedString ("x", 1100000));
    s.link->startThread();
    ASSERT_TRUE (s.waitState (State::Connected));

    // The oversized log was renamed, and a new one started.
    auto log = s.log();
    EXPECT_LT (log.length(), 10000);
    EXPECT_FALSE (log.startsWith ("x"));
    const auto older = s.link->logFile.getSiblingFile (s.link->logFile.getFileName() + ".1");
    EXPECT_EQ (older.getSize(), 1100000);
    older.deleteFile();

    s.amp->setLatency (300);   // the link measures from after its send: room for a slow machine
    EXPECT_EQ (s.call (askGain).status, Status::Ok);

    log = s.log();
    EXPECT_TRUE (log.contains ("slow answer, "));

    juce::StringArray lines;
    lines.addLines (log.trimEnd());
    ASSERT_FALSE (lines.isEmpty());
    for (auto const& line : lines)
    {
        // "YYYY-MM-DD HH:MM:SS.mmm  text"
        ASSERT_GE (line.length(), 26) << line;
        EXPECT_TRUE (line.substring (0, 4).containsOnly ("0123456789")) << line;
        EXPECT_EQ (line[4], '-');
        EXPECT_EQ (line[19], '.');
        EXPECT_TRUE (line.substring (20, 23).containsOnly ("0123456789")) << line;
        EXPECT_EQ (line.substring (23, 25), "  ");
    }
}
