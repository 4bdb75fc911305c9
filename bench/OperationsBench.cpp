// The long operations against the amplifier's own pace: a full backup and a full restore of the
// five presets (each until its completion, so including the settling read) with the simulated
// amplifier answering every request after 2 ms.
//
// Two figures for each. The requests made, against the least the protocol needs for these five
// presets (counted from the backup file: a backup selects each preset and asks its name, its
// units' types and its settings; a restore asks the current preset, sets each preset's types and
// settings, takes its dump and uploads it, and selects the first preset again); the closing read
// and the checks that read written values back come on top. And the wall time against a budget of
// one answer time per request made plus the fixed 50 ms pause before each upload: that budget is
// counted, not measured, and grows with the requests, so it shows what the engine adds to each
// request, never whether it makes too many. The budget is also reported as a benchmark of its own
// so that it appears with the others.
#include "sync/SlotValues.h"
#include "tests/plugin/SyncHarness.h"
#include "thr/BackupFile.h"
#include "thr/Slots.h"
#include "thr/ToneModel.h"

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
    if (! testwait::pumpUntil ([&] { return done; }, 60000))
        return {};

    m.wallMs = juce::Time::getMillisecondCounterHiRes() - began;
    m.requests = h.amp->received().size();
    h.amp->setLatency (0);
    return m;
}

/** The least number of requests the protocol needs to back up (or restore) the five presets of
    a backup file; 0 when the file cannot be read. */
size_t leastRequests (juce::File const& file, bool restoring)
{
    std::vector<thr::SetlistPreset> presets;
    if (thr::readBackupFile (file, presets).failed() || presets.size() != (size_t) thr::backupPresetCount)
        return 0;

    size_t n = restoring ? 2 : 0;   // the current preset asked before, the first selected again after
    for (auto const& preset : presets)
    {
        std::vector<std::pair<unsigned, unsigned>> types;
        std::vector<thr::ToneValue> values;
        if (thr::toneToAmp (preset.tone, types, values).failed())
            return 0;

        // The bass, acoustic and flat amp models have no cabinet setting.
        unsigned ampModel = 0;
        for (auto const& [unit, type] : types)
            if (unit == ambyc::typedUnits[0])
                ampModel = type;
        const auto cabinet = ambyc::slots[ambyc::cabinet];
        size_t settings = 0;
        for (auto const& v : values)
            settings += (v.unit == cabinet.unit && v.param == cabinet.param && ! ambyc::settingOf (ambyc::cabinet, ampModel, 0, 0)) ? 0u : 1u;

        n += types.size() + settings + 2;   // backup: selection and name; restore: dump and upload
    }
    return n;
}

void report (benchmark::State& state, char const* what, Measured const& m, size_t least, int pauses)
{
    const double budget = (double) m.requests * answerMs + pauses * uploadPauseMs;
    const double share = m.wallMs / budget;
    state.SetIterationTime (m.wallMs / 1000.0);
    state.counters["requests"] = (double) m.requests;
    state.counters["least_requests"] = (double) least;
    state.counters["budget_ms"] = budget;
    budgets()[what] = budget;
    std::printf ("%s: %zu requests made, the protocol's least for these presets %zu (%.2fx, closing read and read-backs included)\n",
                 what, m.requests, least, least > 0 ? (double) m.requests / (double) least : 0.0);
    std::printf ("%s: %.0f ms against a budget of %.0f ms (%zu requests made x %d ms%s): %.3f of the budget (goal <= 1.2): %s\n",
                 what, m.wallMs, budget, m.requests, answerMs,
                 pauses > 0 ? (", plus " + std::to_string (pauses) + " x 50 ms upload pauses").c_str() : "",
                 share, share <= 1.2 ? "met" : "NOT met");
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
        const auto least = leastRequests (file, false);
        if (least == 0)
        {
            state.SkipWithError ("the backup file does not read back");
            break;
        }
        report (state, "Full backup", m, least, 0);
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
    if (! testwait::pumpUntil ([&] { return done; }, 60000) || ! file.existsAsFile() || ! h.settle())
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
        const auto least = leastRequests (file, true);
        if (least == 0)
        {
            state.SkipWithError ("the backup file does not read back");
            break;
        }
        report (state, "Full restore", m, least, 5);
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
