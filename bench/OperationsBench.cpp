// The long operations against the amplifier's own pace: a full backup and a full restore of the
// five presets (each until its completion, so including the settling read) with the simulated
// amplifier answering every request after 2 ms. The least they can take is one answer time per
// request, plus the fixed 50 ms pause before each preset upload of a restore; the wall time is
// printed against that budget, and the budget is also reported as a benchmark of its own so that
// the ratio appears with the others.
#include "tests/plugin/SyncHarness.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

namespace
{
using synctest::SyncHarness;

constexpr int answerMs = 2;
constexpr double uploadPauseMs = 50.0;

/** Budgets measured by the operation benchmarks, for the budget benchmarks that follow them. */
std::map<std::string, double>& budgets()
{
    static std::map<std::string, double> b;
    return b;
}

/** Guitar amps on all five presets (the tone read asks every preset's cabinet). */
void guitarPresets (thr::SimulatedThr30& amp)
{
    amp.modify ([] (thr::Thr30State& st) { st.presets[4].sound = st.presets[2].sound; });
}

struct Measured
{
    bool ok = false;
    double wallMs = 0.0;
    size_t requests = 0;
};

Measured runOperation (SyncHarness& h, std::function<bool (AmpSync::Completion)> const& start)
{
    h.amp->setLatency (answerMs);
    h.amp->clearLogs();

    Measured m;
    bool done = false;
    const double began = juce::Time::getMillisecondCounterHiRes();
    if (! start ([&] (juce::Result const& r) { m.ok = r.wasOk(); done = true; }))
        return m;
    if (! SyncHarness::pumpUntil ([&] { return done; }, 60000))
        return {};

    m.wallMs = juce::Time::getMillisecondCounterHiRes() - began;
    m.requests = h.amp->received().size();
    h.amp->setLatency (0);
    return m;
}

void report (benchmark::State& state, char const* what, Measured const& m, int pauses)
{
    const double budget = (double) m.requests * answerMs + pauses * uploadPauseMs;
    const double ratio = m.wallMs / budget;
    state.SetIterationTime (m.wallMs / 1000.0);
    state.counters["requests"] = (double) m.requests;
    state.counters["budget_ms"] = budget;
    state.counters["ratio"] = ratio;
    budgets()[what] = budget;
    std::printf ("%s: %.0f ms for %zu requests; requests x %d ms = %.0f ms%s; ratio %.3f (goal <= 1.2): %s\n",
                 what, m.wallMs, m.requests, answerMs, (double) m.requests * answerMs,
                 pauses > 0 ? (", plus " + std::to_string (pauses) + " x 50 ms upload pauses").c_str() : "",
                 ratio, ratio <= 1.2 ? "met" : "NOT met");
}

void backUp (benchmark::State& state)
{
    SyncHarness h (guitarPresets);
    if (! h.connect())
    {
        state.SkipWithError ("the simulated amp did not connect");
        return;
    }

    const auto file = juce::File::createTempFile ("thrl6a");
    for (auto _ : state)
    {
        const auto m = runOperation (h, [&] (AmpSync::Completion done) { return h.sync().backUp (file, done); });
        if (! m.ok)
        {
            state.SkipWithError ("the backup failed");
            break;
        }
        report (state, "Full backup", m, 0);
        h.settle();
    }
    file.deleteFile();
}

void restore (benchmark::State& state)
{
    SyncHarness h (guitarPresets);
    if (! h.connect())
    {
        state.SkipWithError ("the simulated amp did not connect");
        return;
    }

    const auto file = juce::File::createTempFile ("thrl6a");
    bool done = false;
    h.sync().backUp (file, [&] (juce::Result const&) { done = true; });
    if (! SyncHarness::pumpUntil ([&] { return done; }, 60000) || ! file.existsAsFile() || ! h.settle())
    {
        state.SkipWithError ("no backup to restore");
        return;
    }

    for (auto _ : state)
    {
        const auto m = runOperation (h, [&] (AmpSync::Completion d) { return h.sync().restore (file, d); });
        if (! m.ok)
        {
            state.SkipWithError ("the restore failed");
            break;
        }
        report (state, "Full restore", m, 5);
        h.settle();
    }
    file.deleteFile();
}

/** The budget of an operation measured just before: requests x 2 ms (+ upload pauses). */
void budgetOf (benchmark::State& state, std::string const& what)
{
    const auto b = budgets().find (what);
    for (auto _ : state)
    {
        if (b == budgets().end())
        {
            state.SkipWithError ("the operation was not measured in this run");
            break;
        }
        state.SetIterationTime (b->second / 1000.0);
    }
}
} // namespace

BENCHMARK (backUp)->Name ("Operations/Backup")->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (budgetOf, backup, std::string ("Full backup"))->Name ("Operations/BackupBudget")->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK (restore)->Name ("Operations/Restore")->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (budgetOf, restore, std::string ("Full restore"))->Name ("Operations/RestoreBudget")->UseManualTime()->Unit (benchmark::kMillisecond);
