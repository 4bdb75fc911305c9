// The WinMM output against a fake driver (a table of the calls it makes): a message the driver is
// done with at once, late, only after a reset, or never, and an output another program holds.
// The fake keeps its own clock with the coarse system timer of a quiet Windows machine (15.6 ms):
// every wait lasts whole ticks unless the driver signals first. So each send's duration is known
// exactly, and it must stay within the output's deadlines whatever the timer does.

#include "thr/WinMmOutput.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace
{
using thr::WinMm;
using thr::WinMmOutput;

// A test sets the first group of fields, runs an output against calls_(), then reads the second
// group. Declare the fake before the output: closing the output still calls through current, which
// is null once the fake is gone. Only one fake can be in use at a time, since a second would take
// over current.
struct FakeDriver
{
    enum class Finish { atOnce, late, afterReset, never };

    // What the case sets.
    Finish finish = Finish::atOnce;
    // 300 ms is no whole number of ticks: 19 ticks are 296.875 ms and 20 are 312.5 ms. A send that
    // slept through the driver's signal would therefore overrun the 300 ms its case allows.
    double lateMs = 300;
    WinMm::Result openResult = WinMm::ok;
    juce::String name = "THR30II WIRELESS";
    static constexpr double tickMs = 15.625;

    // What the fake saw.
    double now = 0;
    // Holds just the calls whose order the tests compare. Polls, waits, header creation and event
    // calls are left out, so the expected lists do not depend on how often the output looks or
    // waits.
    std::vector<std::string> calls;
    int eventsAlive = 0;
    int freedWhileHeld = 0;
    int freedTwice = 0;

    struct Header
    {
        std::vector<uint8_t> bytes;
        bool held = false;   // queued in the driver and not done: the driver may read it
        bool done = false, freed = false;
        double doneAt = std::numeric_limits<double>::infinity();
    };
    // Each header is a separate allocation because its address is handed out as the driver's
    // handle and must stay valid when the vector grows. Freeing only sets a flag, so a second free
    // can be counted and the bytes can still be read.
    std::vector<std::unique_ptr<Header>> headers;   // kept after they are freed, to look at

    // Nothing happens by itself when the clock moves, so this must run after every change to now
    // or to a doneAt, and before done is read.
    void finishDue()
    {
        for (auto& h : headers)
            if (h->held && h->doneAt <= now)
                h->held = false, h->done = true;
    }

    // The lambdas in the table capture nothing and reach the running test's fake through this
    // pointer.
    static FakeDriver* current;
    static Header& header (void* h) { return *static_cast<Header*> (h); }
    // Only the addresses of device and event matter: they serve as distinct, non-null handles.
    static int device;
    static int event;

    static WinMm const& calls_()
    {
        // Built once and shared by all tests, which works because each entry looks up current when
        // it is called.
        static const WinMm table {
            [] (unsigned, juce::String& n) { n = current->name; return WinMm::ok; },
            [] (void** d, unsigned, void* e) -> WinMm::Result
            {
                current->calls.push_back ("open");
                // The output has to create its event before opening and pass that same handle on.
                EXPECT_EQ (e, &event);
                *d = current->openResult == WinMm::ok ? &device : nullptr;
                return current->openResult;
            },
            [] (void*) -> WinMm::Result
            {
                current->calls.push_back ("close");
                // One header still queued is enough to refuse the close, so an output must get its
                // headers back first or give up on them.
                for (auto& h : current->headers)
                    if (h->held)
                        return WinMm::stillPlaying;
                return WinMm::ok;
            },
            [] (void*) -> WinMm::Result
            {
                current->calls.push_back ("reset");
                // With Finish::never the reset is logged and reports ok but releases nothing, so
                // success here does not prove that the header is free.
                if (current->finish != Finish::never)
                    current->doneAt (current->now);
                current->finishDue();
                return WinMm::ok;
            },
            [] (const uint8_t* b, size_t n) -> void*
            {
                current->headers.push_back (std::make_unique<Header>());
                current->headers.back()->bytes.assign (b, b + n);
                return current->headers.back().get();
            },
            [] (void* h)
            {
                current->calls.push_back ("free");
                current->freedWhileHeld += header (h).held ? 1 : 0;
                current->freedTwice += header (h).freed ? 1 : 0;
                header (h).freed = true;
            },
            [] (void* h) { current->finishDue(); return header (h).done; },
            [] (void*, void*) { current->calls.push_back ("prepare"); return WinMm::ok; },
            [] (void*, void* h)
            {
                current->calls.push_back ("unprepare");
                return header (h).held ? WinMm::stillPlaying : WinMm::ok;
            },
            [] (void*, void* h)
            {
                current->calls.push_back ("longMsg");
                auto& m = header (h);
                // Held is set before finishDue() runs. For atOnce, doneAt equals now, so the
                // header is already done when this call returns and no wait is needed. For
                // afterReset and never, doneAt stays infinite.
                m.held = true;
                if (current->finish == Finish::atOnce)
                    m.doneAt = current->now;
                else if (current->finish == Finish::late)
                    m.doneAt = current->now + current->lateMs;
                current->finishDue();
                return WinMm::ok;
            },
            [] () -> void* { ++current->eventsAlive; return &event; },
            [] (void*) { --current->eventsAlive; },
            [] (void*, uint32_t ms)
            {
                // The driver's signal ends the wait at once; otherwise it lasts whole timer ticks.
                auto wakeAt = current->now + std::ceil (ms / tickMs) * tickMs;
                // Without a signal a 20 ms wait takes two ticks, 31.25 ms. A header due earlier
                // cuts it short at exactly its doneAt, and an infinite doneAt changes nothing.
                for (auto& h : current->headers)
                    if (h->held)
                        wakeAt = std::min (wakeAt, h->doneAt);
                current->now = std::max (current->now, wakeAt);
                current->finishDue();
            },
            [] { return current->now; },
            [] (unsigned) { return WinMm::ok; },
        };
        return table;
    }

    // Brings the end of every held header forward to t. The minimum keeps a reset from postponing
    // a header that was due sooner.
    void doneAt (double t)
    {
        for (auto& h : headers)
            if (h->held)
                h->doneAt = std::min (h->doneAt, t);
    }

    FakeDriver() { current = this; }
    ~FakeDriver() { current = nullptr; }
};

FakeDriver* FakeDriver::current = nullptr;
int FakeDriver::device = 0;
int FakeDriver::event = 0;

using Calls = std::vector<std::string>;

TEST (WinMmOutput, EachSendEndsWithinItsDeadlinesAndTheHeaderOutlivesTheDriversUse)
{
    using Finish = FakeDriver::Finish;
    constexpr double tick = FakeDriver::tickMs;
    struct Case
    {
        const char* what;
        Finish finish;
        bool sent;
        Calls sending, closing;
        // Zero means the send may not wait at all. Where a limit runs out, one tick is added for
        // it, because the last wait may overshoot by up to a tick; the never case passes two
        // limits and so gets two ticks.
        double atMostMs;   // the send's duration on the fake's clock
    };
    const Case cases[] {
        { "done at once", Finish::atOnce, true, { "prepare", "longMsg", "unprepare", "free" }, { "close" }, 0 },
        { "done late", Finish::late, true, { "prepare", "longMsg", "unprepare", "free" }, { "close" }, 300 },
        { "done only after a reset", Finish::afterReset, false,
          { "prepare", "longMsg", "reset", "unprepare", "free" }, { "close" }, WinMmOutput::sendLimitMs + tick },
        // The driver keeps the header even through closing: it is never freed.
        { "never done", Finish::never, false, { "prepare", "longMsg", "reset" }, { "close", "reset", "close" },
          WinMmOutput::sendLimitMs + WinMmOutput::abandonLimitMs + 2 * tick },
    };

    for (auto const& c : cases)
    {
        SCOPED_TRACE (c.what);
        FakeDriver driver;
        driver.finish = c.finish;
        {
            // The inner block destroys the output while the fake is still alive, so the calls made
            // by closing can be checked separately from those of the send.
            WinMmOutput output (FakeDriver::calls_());
            ASSERT_TRUE (output.open (3, "THR30II WIRELESS"));
            EXPECT_EQ (driver.calls, Calls { "open" });
            driver.calls.clear();

            const std::vector<uint8_t> message { 0xF0, 0x00, 0x01, 0x0C, 0xF7 };
            EXPECT_EQ (output.send (message), c.sent);
            EXPECT_EQ (driver.calls, c.sending);
            EXPECT_LE (driver.now, c.atMostMs);
            // An assertion, because the checks below index the first header.
            ASSERT_EQ (driver.headers.size(), 1u);
            EXPECT_EQ (driver.headers[0]->bytes, message);
            driver.calls.clear();
        }   // closes the output
        EXPECT_EQ (driver.calls, c.closing);
        EXPECT_EQ (driver.freedWhileHeld, 0);
        EXPECT_EQ (driver.freedTwice, 0);
        // In the never case the header and the event are both left allocated on purpose: the
        // driver still holds the header, and freeing it would count in freedWhileHeld.
        EXPECT_EQ (driver.headers[0]->freed, c.finish != Finish::never);
        EXPECT_EQ (driver.eventsAlive, c.finish != Finish::never ? 0 : 1);   // the driver may still signal it
    }
}

TEST (WinMmOutput, AnOutputThatCannotBeOpenedSaysWhyAndSendsNothing)
{
    struct Case
    {
        const char* what;
        juce::String systemName, listedName;
        WinMm::Result result;
        bool opened;
        const char* problem;
    };
    // A "-2" after the listed name still matches the system's name. In the last case the driver
    // would open without complaint, so the refusal has to come from comparing names.
    const Case cases[] {
        { "free", "THR30II WIRELESS", "THR30II WIRELESS", WinMm::ok, true, "" },
        { "listed twice", "THR30II WIRELESS", "THR30II WIRELESS-2", WinMm::ok, true, "" },
        { "held by another program", "THR30II WIRELESS", "THR30II WIRELESS", WinMm::allocated, false,
          "the amp's USB port is in use by another program" },
        { "another driver error", "THR30II WIRELESS", "THR30II WIRELESS", 6, false,
          "the system reported MIDI error 6" },
        { "another device at that number now", "Microsoft GS Wavetable Synth", "THR30II WIRELESS", WinMm::ok, false,
          "the amp's USB output is no longer where the system listed it" },
    };

    for (auto const& c : cases)
    {
        SCOPED_TRACE (c.what);
        FakeDriver driver;
        driver.name = c.systemName;
        driver.openResult = c.result;
        WinMmOutput output (FakeDriver::calls_());
        EXPECT_EQ (output.open (0, c.listedName), c.opened);
        EXPECT_EQ (output.problem(), juce::String (c.problem));
        if (! c.opened)
        {
            // Drops whatever the failed open logged, so the empty list below shows that neither
            // send() nor close() reaches the driver afterwards. The event count shows that a
            // failed open keeps no event.
            driver.calls.clear();
            EXPECT_FALSE (output.send ({ 0xF0, 0xF7 }));
            output.close();
            EXPECT_EQ (driver.calls, Calls {});
            EXPECT_EQ (driver.eventsAlive, 0);
        }
    }
}

TEST (WinMmOutput, AnEmptyMessageIsNotSent)
{
    FakeDriver driver;
    WinMmOutput output (FakeDriver::calls_());
    // The open must succeed, otherwise send() would return false for lack of a device and not
    // because the message is empty.
    ASSERT_TRUE (output.open (0, "THR30II WIRELESS"));
    driver.calls.clear();
    EXPECT_FALSE (output.send ({}));
    EXPECT_EQ (driver.calls, Calls {});
}
} // namespace
