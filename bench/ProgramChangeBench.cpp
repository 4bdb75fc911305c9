// Program changes on the simulated amp: from a program change handed to processBlock (as a host's
// MIDI or a foot controller's) to the first frame of the set list entry's sound on the wire, in the
// engine's 10 ms ticks (median and worst as counters), and until the amp holds the whole sound,
// against the same sound opened as the open-file button opens it (Library/OpenTheSameFile), which
// is what the requests and their answers take.
#include "bench/TwoSounds.h"
#include "library/LibraryFolder.h"
#include "library/SetLists.h"
#include "plugin/SetListPlayer.h"
#include "tests/core/ToneFixtures.h"
#include "tests/plugin/SyncHarness.h"
#include "tests/plugin/ToneOnAmp.h"
#include "thr/PresetFile.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace
{
struct ProgramScene
{
    ProgramScene()
    {
        const auto a = sounds.files[0], b = sounds.files[1];
        library::SetLists lists (folder);
        juce::File made;
        lists.create ("Gig", { lists.entryFor (a, "A"), lists.entryFor (b, "B") }, made);

        const auto dir = folder;
        library::libraryFolderOverride() = [dir] { return dir; };
        ok = harness.connect() && harness.settle();
    }

    ~ProgramScene()
    {
        library::libraryFolderOverride() = nullptr;
    }

    /** One program change; false when the amp did not take the sound. */
    bool run (benchmark::State& state)
    {
        const auto i = (size_t) (next++ % 2);
        if (! testwait::pumpUntil ([this] { return ! harness.sync().hasWork(); }))
            return false;

        juce::AudioBuffer<float> audio (2, 128);
        audio.clear();
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::programChange (1, (int) i), 0);
        const auto before = harness.amp->wireLog().size();
        const auto began = harness.simNowMs();
        harness.processor->processBlock (audio, midi);

        if (! testwait::pumpUntil ([&] { return toneonamp::differenceFrom (harness.amp->state().current, tones[i]).empty(); }, 10000))
            return false;
        const auto log = harness.amp->wireLog();
        for (auto k = before; k < log.size(); ++k)
            if (! log[k].fromAmp)
            {
                firstFrameTicks.push_back (std::max (0.0, log[k].timeMs - began) / 10.0);
                break;
            }
        const auto ms = harness.simNowMs() - began;
        state.SetIterationTime (ms / 1000.0);
        totalMs += ms;
        return true;
    }

    benchsounds::TwoSounds sounds { "amby-bench-programs" };
    juce::File const& folder = sounds.folder;
    std::array<juce::var, 2> const& tones = sounds.tones;
    synctest::SyncHarness harness;
    std::vector<double> firstFrameTicks;
    int next = 0;
    double totalMs = 0.0;
    bool ok = false;
};

void programChange (benchmark::State& state)
{
    ProgramScene scene;
    if (! scene.ok)
    {
        state.SkipWithError ("the simulated amp did not connect");
        return;
    }
    for (auto _ : state)
        if (! scene.run (state))
        {
            state.SkipWithError ("the amp did not take the entry's sound");
            return;
        }

    auto ticks = scene.firstFrameTicks;
    std::sort (ticks.begin(), ticks.end());
    state.counters["firstFrameMedianTicks"] = ticks.empty() ? -1.0 : ticks[ticks.size() / 2];
    state.counters["firstFrameWorstTicks"] = ticks.empty() ? -1.0 : ticks.back();
    state.counters["ticks"] = scene.totalMs / 10.0 / (double) state.iterations();
}
} // namespace

BENCHMARK (programChange)->Name ("ProgramChange/WholeSound")->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (20);
