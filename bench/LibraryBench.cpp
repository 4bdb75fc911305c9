// The sound library with 10,000 sounds in 50 groups.
//
// Scanning: a cold scan (every file read, parsed and described) and a warm one (the index holds
// every file: only the folder is listed and each file's stamp looked at), against merely listing
// the folder and reading every file's bytes, measured in the same run.
// Searching: one keystroke's search over all 10,000 (the worst case: a new search, not one that
// narrows the last result), against the 16.7 ms of a 60 Hz frame.
// A quiet folder: what an open drawer's watcher costs in one second on the 10,000 sounds when
// nothing changes (its quick looks at the folders, and its share of the scan that looks at every
// file), against the second itself: at most 0.5 % of a core.
// Choosing many: Ctrl+A on the 10,000 rows of the drawer, and the list's next update (a search
// typed and cleared) with all of them chosen, against the 60 Hz frame.
// Auditioning: a sound chosen in the library's list until the simulated amp holds all of it, against
// the same file opened as the open-file button opens it; both also as the engine's 10 ms ticks.
#include "bench/TwoSounds.h"
#include "editor/AmbyControlPanel.h"
#include "library/LibraryWatcher.h"
#include "library/SoundLibrary.h"
#include "library/SoundSearch.h"
#include "tests/core/ToneFixtures.h"
#include "tests/plugin/SyncHarness.h"
#include "tests/plugin/ToneOnAmp.h"
#include "thr/JsonText.h"
#include "thr/PresetFile.h"
#include "thr/Sysex.h"
#include "thr/ToneModel.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace
{
constexpr int soundCount = 10000;
constexpr int groupCount = 50;
constexpr double frameSeconds = 1.0 / 60.0;

/** The folder of 10,000 sounds, written once for the whole run and removed at its end. */
struct BigLibrary
{
    BigLibrary()
    {
        auto pattern = (juce::File::getSpecialLocation (juce::File::tempDirectory).getFullPathName()
                        + "/amby-bench-library-XXXXXX").toStdString();
        if (::mkdtemp (pattern.data()) == nullptr)
            return;
        folder = juce::File (juce::String (pattern));

        const char* amps[] = { "THR30_Carmen", "THR10C_Mini", "THR10_Brit", "THR10X_Brown2", "THR30_Blondie", "THR10C_DC30" };
        const char* effects[] = { "StereoSquareChorus", "L6Flanger", "Phaser", "BiasTremolo" };
        const char* reverbs[] = { "StandardSpring", "SmallRoom1", "LargePlate1", "ReallyLargeHall" };
        for (int i = 0; i < soundCount; ++i)
        {
            const auto group = folder.getChildFile ("Set " + juce::String (i % groupCount + 1));
            group.createDirectory();
            const auto tone = tonefixtures::makeTone (amps[i % 6], effects[(i / 6) % 4], "TapeEcho", reverbs[(i / 24) % 4]);
            const auto name = "Sound " + juce::String (i + 1);
            // Written directly: the whole-file write's flush to the disk would make this take minutes.
            group.getChildFile (name + ".thrl6p").replaceWithText (thr::toJsonText (thr::makePresetFile (name, tone)));
        }
    }

    ~BigLibrary() { folder.deleteRecursively(); }

    juce::File folder;
};

BigLibrary& bigLibrary()
{
    static BigLibrary library;
    return library;
}

void listAndRead (benchmark::State& state)
{
    const auto folder = bigLibrary().folder;
    for (auto _ : state)
    {
        size_t bytes = 0;
        for (auto const& item : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFilesAndDirectories))
        {
            if (item.isDirectory())
                continue;
            juce::MemoryBlock block;
            item.getFile().loadFileAsData (block);
            bytes += block.getSize();
        }
        benchmark::DoNotOptimize (bytes);
    }
}

void scanCold (benchmark::State& state)
{
    const auto folder = bigLibrary().folder;
    for (auto _ : state)
    {
        library::SoundLibrary lib (folder);
        const auto snapshot = lib.scan();
        if (snapshot->entries.size() != (size_t) soundCount)
            state.SkipWithError ("the scan did not find every sound");
        benchmark::DoNotOptimize (snapshot.get());
    }
}

void scanWarm (benchmark::State& state)
{
    library::SoundLibrary lib (bigLibrary().folder);
    lib.scan();
    for (auto _ : state)
        benchmark::DoNotOptimize (lib.scan().get());
}

void searchKeystroke (benchmark::State& state)
{
    library::SoundLibrary lib (bigLibrary().folder);
    const auto snapshot = lib.scan();
    const juce::String typed = "modern hall";
    for (auto _ : state)
    {
        // Every keystroke of the query, each a new search; the time of one keystroke.
        const auto start = juce::Time::getHighResolutionTicks();
        size_t found = 0;
        for (int n = 1; n <= typed.length(); ++n)
            found += library::search (*snapshot, typed.substring (0, n)).size();
        const auto seconds = juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - start);
        benchmark::DoNotOptimize (found);
        state.SetIterationTime (seconds / typed.length());
    }
}

void frame (benchmark::State& state)
{
    for (auto _ : state)
        state.SetIterationTime (frameSeconds);
}

void second (benchmark::State& state)
{
    for (auto _ : state)
        state.SetIterationTime (1.0);
}

void quietFolderSecond (benchmark::State& state)
{
    library::SoundLibrary lib (bigLibrary().folder);
    lib.scan();
    for (auto _ : state)
    {
        // One round of the watcher: a scan of every file and the quick ones between, one a second.
        const auto start = juce::Time::getHighResolutionTicks();
        for (int i = 0; i < library::LibraryWatcher::fullScanEvery; ++i)
            benchmark::DoNotOptimize (lib.scan (nullptr, i != 0).get());
        const auto seconds = juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - start);
        state.SetIterationTime (seconds / library::LibraryWatcher::fullScanEvery);
    }
}

/** The editor's panel with the drawer open on the 10,000 sounds, every row listed. */
struct BigDrawerScene
{
    BigDrawerScene()
    {
        const auto dir = bigLibrary().folder;
        LibraryDrawer::folderOverride() = [dir] { return dir; };
        panel = std::make_unique<AmbyControlPanel> (*harness.processor);
        panel->setSize (1510, 680);
        panel->showLibrary (true);
        ok = testwait::pumpUntil ([this] { return panel->libraryDrawer.list.getRowCount() == soundCount; }, 120000);
    }

    ~BigDrawerScene()
    {
        panel.reset();
        LibraryDrawer::folderOverride() = nullptr;
    }

    synctest::SyncHarness harness;
    std::unique_ptr<AmbyControlPanel> panel;
    bool ok = false;
};

void selectAll (benchmark::State& state)
{
    BigDrawerScene scene;
    if (! scene.ok)
    {
        state.SkipWithError ("the drawer did not list every sound");
        return;
    }
    auto& drawer = scene.panel->libraryDrawer;
    for (auto _ : state)
    {
        drawer.list.deselectAllRows();
        const auto start = juce::Time::getHighResolutionTicks();
        drawer.list.keyPressed (juce::KeyPress ('a', juce::ModifierKeys::commandModifier, 0));
        drawer.searchField.setText ("Sound", false);
        drawer.refresh();
        drawer.searchField.setText ({}, false);
        drawer.refresh();
        const auto seconds = juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - start);
        if (drawer.selectedFiles().size() != (size_t) soundCount)
        {
            state.SkipWithError ("not every sound stayed chosen");
            return;
        }
        state.SetIterationTime (seconds);
    }
}

//==============================================================================
// Auditioning on the simulated amp.

/** Whether the amp's current sound holds every value of the tone. */
bool holds (thr::SimulatedThr30 const& amp, juce::var const& tone)
{
    return toneonamp::differenceFrom (amp.state().current, tone).empty();
}

/** Two sounds taken in turn, so that each time the amp has a whole sound to take. */
struct AuditionScene
{
    AuditionScene()
    {
        const auto dir = folder;
        LibraryDrawer::folderOverride() = [dir] { return dir; };
        ok = harness.connect() && harness.settle();
        panel = std::make_unique<AmbyControlPanel> (*harness.processor);
        panel->showLibrary (true);
        ok = ok && testwait::pumpUntil ([this] { return panel->libraryDrawer.list.getRowCount() == 2; });
    }

    ~AuditionScene()
    {
        panel.reset();
        LibraryDrawer::folderOverride() = nullptr;
    }

    /** Starts one way of putting a sound on the amp and times it until the amp holds all of it. */
    bool run (benchmark::State& state, std::function<void (juce::File const&)> const& start)
    {
        const auto i = (size_t) (next++ % 2);
        if (! testwait::pumpUntil ([this] { return ! harness.sync().hasWork(); }))
            return false;
        const auto began = juce::Time::getMillisecondCounterHiRes();
        start (files[i]);
        if (! testwait::pumpUntil ([&] { return holds (*harness.amp, tones[i]); }, 10000))
            return false;
        const auto ms = juce::Time::getMillisecondCounterHiRes() - began;
        state.SetIterationTime (ms / 1000.0);
        totalMs += ms;
        return true;
    }

    benchsounds::TwoSounds sounds { "amby-bench-audition" };
    juce::File const& folder = sounds.folder;
    std::array<juce::File, 2> const& files = sounds.files;
    std::array<juce::var, 2> const& tones = sounds.tones;
    synctest::SyncHarness harness;
    std::unique_ptr<AmbyControlPanel> panel;
    int next = 0;
    double totalMs = 0.0;
    bool ok = false;
};

void auditionBench (benchmark::State& state, bool fromTheList)
{
    AuditionScene scene;
    if (! scene.ok)
    {
        state.SkipWithError ("the simulated amp did not connect, or the library did not list its sounds");
        return;
    }
    auto& drawer = scene.panel->libraryDrawer;
    auto& sync = scene.harness.sync();
    for (auto _ : state)
    {
        const bool done = scene.run (state, [&] (juce::File const& f)
        {
            if (fromTheList)
                drawer.choose (f);           // as a click on its row
            else
                (void) sync.openPresetFile (f);   // as the open-file button, once the file is chosen
        });
        if (! done)
        {
            state.SkipWithError ("the amp did not take the sound");
            return;
        }
    }
    state.counters["ticks"] = benchmark::Counter (scene.totalMs / 10.0 / (double) state.iterations());
}
} // namespace

BENCHMARK (listAndRead)->Name ("Library/ListAndRead10k")->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK (scanCold)->Name ("Library/ScanCold10k")->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK (scanWarm)->Name ("Library/ScanWarm10k")->Unit (benchmark::kMillisecond)->Iterations (5);
BENCHMARK (searchKeystroke)->Name ("Library/SearchKeystroke10k")->UseManualTime()->Unit (benchmark::kMicrosecond);
BENCHMARK (frame)->Name ("Library/Frame60Hz")->UseManualTime()->Unit (benchmark::kMicrosecond);
BENCHMARK (second)->Name ("Library/Second")->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (1);
BENCHMARK (quietFolderSecond)->Name ("Library/QuietFolderSecond10k")->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK (selectAll)->Name ("Library/SelectAll10k")->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK_CAPTURE (auditionBench, list, true)->Name ("Library/AuditionFromTheList")->UseManualTime()
    ->Unit (benchmark::kMillisecond)->Iterations (20);
BENCHMARK_CAPTURE (auditionBench, openFile, false)->Name ("Library/OpenTheSameFile")->UseManualTime()
    ->Unit (benchmark::kMillisecond)->Iterations (20);
