// The amplifier's system settings through the engine and the simulated THR30II: reading the table
// and the transmitter, writing one setting with the grid and rounding rules, the ids that are not
// written, coalescing, refusals and disconnection.

#include "OperationSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace optest;
using synctest::sentRequests;
using thr::SimulatedThr30;
using Req = thr::Thr30State::Request;
using Action = SimulatedThr30::FaultAction;

namespace
{
/** The system writes on the wire: {id, tag, raw value} each. */
std::vector<std::vector<uint32_t>> systemWrites (SimulatedThr30 const& amp)
{
    std::vector<std::vector<uint32_t>> out;
    for (auto const& r : sentRequests (amp))
        if (r.op == thr::opSetSystem)
            out.push_back (r.words);
    return out;
}

/** How often a system id was asked. */
int asked (SimulatedThr30 const& amp, uint32_t id)
{
    int n = 0;
    for (auto const& r : sentRequests (amp))
        n += r.op == thr::opAskSystem && r.words == std::vector<uint32_t> { id } ? 1 : 0;
    return n;
}

std::map<uint32_t, double> table (AmpSync& sync)
{
    const std::lock_guard<std::mutex> g (sync.lock);
    return sync.systemValues;
}

std::optional<thr::TransmitterInfo> transmitter (AmpSync& sync)
{
    const std::lock_guard<std::mutex> g (sync.lock);
    return sync.transmitter;
}

struct SystemSettings : ::testing::Test
{
    SyncHarness& connected()
    {
        h = std::make_unique<SyncHarness>();
        EXPECT_TRUE (h->connect());
        return *h;
    }

    /** Reads the whole table and waits for the transmitter's report. */
    void readAll()
    {
        auto& sync = h->sync();
        {
            const std::lock_guard<std::mutex> g (sync.lock);
            sync.transmitter.reset();
        }
        sync.readSystem();
        ASSERT_TRUE (testwait::pumpUntil ([&] { return transmitter (sync).has_value(); }));
        ASSERT_TRUE (h->settle());
    }

    std::unique_ptr<SyncHarness> h;
};
} // namespace

//==============================================================================
TEST_F (SystemSettings, ReadingFillsTheTableAndTheTransmitter)
{
    auto& t = connected();
    auto& sync = t.sync();
    EXPECT_TRUE (table (sync).empty());   // nothing is read at connection

    readAll();
    const auto values = table (sync);
    for (const auto id : AmpSync::systemCodes())
        EXPECT_EQ (values.count (id), 1u) << id;
    EXPECT_EQ (values.size(), AmpSync::systemCodes().size() + 1);
    EXPECT_EQ (values.at (2), 100.0);
    EXPECT_EQ (values.at (3), 1.0);
    EXPECT_EQ (values.at (8), 0.5);           // continuous values come as floats
    EXPECT_EQ (values.at (12), 3.0);          // battery
    EXPECT_EQ (values.at (AmpSync::guitarInputKey), 1.0);
    ASSERT_TRUE (transmitter (sync).has_value());
    EXPECT_TRUE (transmitter (sync)->connected);
    EXPECT_EQ (transmitter (sync)->firmware, "1.05");

    // A later report replaces the earlier one.
    t.amp->modify ([] (thr::Thr30State& st) { st.transmitter.docked = false; st.system[2] = 40; });
    readAll();
    EXPECT_FALSE (transmitter (sync)->connected);
    EXPECT_TRUE (transmitter (sync)->firmware.isEmpty());
    EXPECT_EQ (table (sync).at (2), 40.0);

    // Disconnected, reading changes nothing.
    const auto before = table (sync);
    t.amp->unplug();
    ASSERT_TRUE (testwait::pumpUntil ([&] { return ! sync.isConnected(); }));
    sync.readSystem();
    testwait::pump (100);
    EXPECT_EQ (table (sync), before);
    ASSERT_TRUE (transmitter (sync).has_value());
    EXPECT_FALSE (transmitter (sync)->connected);
}

TEST_F (SystemSettings, WrittenValuesAndTheirReadBack)
{
    auto& t = connected();
    auto& sync = t.sync();
    readAll();

    struct Case
    {
        unsigned id;
        double value;
        uint32_t tag;
        uint32_t raw;     // what goes over the wire
        bool taken;       // the amplifier accepts it
    };

    auto f = [] (float v) { return thr::floatBits (v); };
    const Case cases[] {
        { 8, 0.28999, thr::tagFloat, f (0.2901f), true },     // float noise below a step: lifted
        { 8, 0.285, thr::tagFloat, f (0.285f), true },        // between steps: as it is
        { 8, 1.2, thr::tagFloat, f (1.0f), true },
        { 8, -0.1, thr::tagFloat, f (0.0f), true },
        { 9, -59.2801, thr::tagFloat, f (-59.279f), true },   // the first step above -60
        { 9, 12.5, thr::tagFloat, f (12.0f), true },
        { 9, -61.0, thr::tagFloat, f (-60.0f), true },
        { 2, 2.5, thr::tagEnum, 2, true },                    // halfway cases to even
        { 2, 3.5, thr::tagEnum, 4, true },
        { 17, 0.4, thr::tagEnum, 0, true },
        { 4, -1.0, thr::tagEnum, 0, false },                  // the amplifier refuses channel 0
    };

    for (auto const& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + " <- " + juce::String (c.value, 5));
        const auto before = table (sync);
        t.amp->clearLogs();
        sync.setSystem (c.id, c.value);
        ASSERT_TRUE (t.settle());

        EXPECT_EQ (systemWrites (*t.amp), (std::vector<std::vector<uint32_t>> { { c.id, c.tag, c.raw } }));
        EXPECT_EQ (asked (*t.amp, c.id), c.taken ? 1 : 0);   // read back only when acknowledged

        auto expected = before;
        if (c.taken)
            expected[c.id] = c.tag == thr::tagFloat ? (double) thr::bitsToFloat (c.raw) : (double) c.raw;
        EXPECT_EQ (table (sync), expected);
    }
}

TEST_F (SystemSettings, IdsThatAreNotWrittenAndValuesThatMeanNothing)
{
    auto& t = connected();
    t.amp->clearLogs();

    for (const unsigned id : { 0u, 1u, 5u, 6u, 10u, 11u, 12u, 16u, 18u, 0x80000147u })
        t.sync().setSystem (id, 1.0);
    t.sync().setSystem (2, std::numeric_limits<double>::quiet_NaN());
    t.sync().setSystem (9, std::numeric_limits<double>::infinity());
    ASSERT_TRUE (t.settle());

    EXPECT_TRUE (systemWrites (*t.amp).empty());
    EXPECT_TRUE (t.amp->received().empty());
}

// A continuous value that is not a finite number: no setting of the amplifier holds one, so such
// an answer counts as undecodable, on reading and on the read-back after a write.
TEST_F (SystemSettings, FloatsThatAreNoNumberLeaveTheTableAsItWas)
{
    auto& t = connected();
    auto& sync = t.sync();
    readAll();
    const auto before = table (sync);

    for (const uint32_t word : { 0x7fc00000u, 0x7f800000u, 0xff800000u })   // NaN, +inf, -inf
    {
        SCOPED_TRACE (juce::String::toHexString ((juce::int64) word));
        t.amp->clearFaults();
        t.amp->addFault ({ Action::Garble, Req::AskSystem, 0, 0, word });

        readAll();
        t.amp->clearLogs();
        sync.setSystem (8, 0.3);
        ASSERT_TRUE (t.settle());
        EXPECT_EQ (asked (*t.amp, 8), 1);   // the read-back came, and was garbled

        for (const unsigned id : { 8u, 9u })   // the two continuous settings
            EXPECT_EQ (table (sync).at (id), before.at (id)) << id;
    }
    t.amp->clearFaults();
}

TEST_F (SystemSettings, NothingIsWrittenWhileAnOperationRuns)
{
    auto& t = connected();
    t.amp->setLatency (5);
    t.amp->clearLogs();

    Completions done;
    t.sync().saveToAmp (0, "Busy", done.record());
    ASSERT_TRUE (t.sync().busy.load());
    t.sync().setSystem (2, 50.0);
    ASSERT_TRUE (done.wait());
    ASSERT_TRUE (waitIdle (t));

    EXPECT_TRUE (systemWrites (*t.amp).empty());
}

TEST_F (SystemSettings, QuickWritesWhileTheLinkIsBusyGiveOneWriteAndOneReadBack)
{
    auto& t = connected();
    auto& sync = t.sync();

    // Another request keeps the link waiting meanwhile.
    t.amp->addFault ({ Action::Delay, Req::AskSystem, 1, 150 });
    t.amp->clearLogs();
    sync.getLink().submit ({ [] (int c) { return thr::askSystem (11, c); }, thr::ThrLink::Expect::Word,
                             [] (thr::ThrLink::Reply const&) {}, 0 });
    ASSERT_TRUE (testwait::waitUntil ([&] { return received (*t.amp, Req::AskSystem) == 1; }));

    for (int i = 0; i < 10; ++i)
        sync.setSystem (2, 10.0 * i);
    ASSERT_TRUE (t.settle (200));

    EXPECT_EQ (systemWrites (*t.amp), (std::vector<std::vector<uint32_t>> { { 2, thr::tagEnum, 90 } }));
    EXPECT_EQ (asked (*t.amp, 2), 1);
    EXPECT_EQ (table (sync).at (2), 90.0);
}
