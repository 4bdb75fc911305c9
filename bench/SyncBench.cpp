// The sync engine: its 10 ms tick when there is nothing to do and when all 36 slots are to be
// written, against reading the 36 parameters (the least any tick does); and the time from a
// parameter change to its frame on the simulated amplifier's wire, against the tick.
#include "tests/plugin/SyncHarness.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>

namespace
{
using synctest::SyncHarness;

constexpr double tickMs = 10.0;

void parameterRead (benchmark::State& state)
{
    SyncHarness h;
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (int s = 0; s < ambyc::numSlots; ++s)
            sum += h.plain (s);
        benchmark::DoNotOptimize (sum);
    }
}

void idleTick (benchmark::State& state)
{
    SyncHarness h;
    if (! h.connect())
    {
        state.SkipWithError ("the simulated amp did not connect");
        return;
    }

    auto& sync = h.sync();
    for (auto _ : state)
        sync.service();
}

void allDirtyTick (benchmark::State& state)
{
    // The link is not connected, so it fails the requests at once: this measures the tick's own
    // work (36 values compared, prepared and queued), not the amplifier's.
    SyncHarness h ([] (thr::SimulatedThr30& amp) { amp.unplug(); });
    auto& sync = h.sync();
    h.setPlain (ambyc::preset, 1.0f);

    for (auto _ : state)
    {
        for (int s = 0; s < ambyc::numSlots; ++s)
        {
            sync.lastSeen[(size_t) s] = -1.0f;
            sync.dirty[(size_t) s] = true;
        }
        sync.service();
    }
}

void editToWire (benchmark::State& state)
{
    constexpr int edits = 200;
    SyncHarness h;
    if (! h.connect())
    {
        state.SkipWithError ("the simulated amp did not connect");
        return;
    }

    juce::Random random (7);
    std::vector<double> latencies;

    for (auto _ : state)
    {
        latencies.clear();
        for (int i = 0; i < edits; ++i)
        {
            // Edits come at any moment between two ticks.
            testwait::pump (random.nextInt (10));
            h.amp->clearLogs();

            const double editedAt = h.simNowMs();
            h.setPlain (ambyc::gain, i % 2 == 0 ? 0.25f : 0.75f);

            const auto limit = juce::Time::getMillisecondCounterHiRes() + 2000.0;
            std::vector<synctest::Sent> writes;
            while ((writes = synctest::settingWrites (*h.amp)).empty() && juce::Time::getMillisecondCounterHiRes() < limit)
                testwait::pump (1);
            if (writes.empty())
            {
                state.SkipWithError ("a write did not reach the amp");
                return;
            }
            latencies.push_back (writes.front().timeMs - editedAt);
        }
    }

    std::sort (latencies.begin(), latencies.end());
    const double median = latencies[latencies.size() / 2], worst = latencies.back();
    state.counters["median_ms"] = median;
    state.counters["worst_ms"] = worst;
    std::printf ("Parameter change to its frame on the wire over %d edits: median %.2f ms (%.2f ticks), "
                 "worst %.2f ms (%.2f ticks) of the %.0f ms tick; goal median <= 1 tick, worst <= 2 ticks: %s\n",
                 edits, median, median / tickMs, worst, worst / tickMs, tickMs,
                 median <= tickMs && worst <= 2.0 * tickMs ? "met" : "NOT met");
}
} // namespace

BENCHMARK (parameterRead)->Name ("SyncTick/ParameterRead");
BENCHMARK (idleTick)->Name ("SyncTick/Idle");
BENCHMARK (allDirtyTick)->Name ("SyncTick/AllDirty");
BENCHMARK (editToWire)->Name ("SyncLatency/EditToWire")->Iterations (1)->Unit (benchmark::kMillisecond)->UseRealTime();
