// The whole editor against the frame it is drawn in, and what an open editor costs while nobody
// touches it. Measured: one full paint of the panel (every section, the preset strip, and the scopes
// showing a strummed chord) into a software image at 100 % and 200 %, with and without the scopes;
// and the process's own CPU time over 10 s with the editor on screen and the processor connected to
// the simulated amp, no audio running, scopes hidden and then shown.
#include "editor/AmbyControlEditor.h"
#include "tests/TestProcessor.h"
#include "tests/TestSignals.h"
#include "tests/TestWait.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cmath>
#include <cstdio>
#include <memory>

namespace juce
{
// The framework's own blocking dispatch, as its application loop runs it: waits for the next event
// instead of the 1 ms naps of runDispatchLoopUntil, which would cost more than the editor itself.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
constexpr double frameSeconds = 1.0 / 30.0;

/** Runs the message loop as an application does, for about ms milliseconds. */
void runLikeAnApplication (int ms)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + ms;
    while (juce::Time::getMillisecondCounterHiRes() < end)
        juce::dispatchNextMessageOnSystemQueue (false);
}

using testwait::pump;

/** A connected processor with its editor, the scopes showing an E major chord when asked. */
struct EditorScene
{
    explicit EditorScene (bool scopes)
    {
        processor.setRateAndBufferSizeDetails (48000.0, 512);
        editor = std::make_unique<AmbyControlEditor> (processor);
        for (int i = 0; i < 300 && ! editor->panel.connected; ++i)
            pump (10);
        if (scopes)
        {
            editor->panel.scopeButton.onClick();
            playChord();
            for (int tick = 0; tick < 40; ++tick)
            {
                editor->panel.scopeArea.signal.timerCallback();
                editor->panel.scopeArea.spectrum.timerCallback();
            }
        }
    }

    ~EditorScene() { editor.reset(); }

    void playChord()
    {
        testsignal::play (processor, testsignal::guitarChord (48000.0), 15360);
    }

    /** One full paint of the panel into a software image at the given zoom. */
    void paint (juce::Image& image, float zoom)
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (zoom));
        editor->panel.paintEntireComponent (g, true);
    }

    testsupport::TestProcessor processor;
    std::unique_ptr<AmbyControlEditor> editor;
};

void BM_Frame (benchmark::State& state)
{
    for (auto _ : state)
        state.SetIterationTime (frameSeconds);
}

void paintBenchmark (benchmark::State& state, bool scopes, float zoom)
{
    EditorScene scene (scopes);
    const auto& panel = scene.editor->panel;
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) panel.getWidth() * zoom),
                       juce::roundToInt (680.0f * zoom), true, juce::SoftwareImageType());
    for (auto _ : state)
        scene.paint (image, zoom);
    state.counters["width"] = image.getWidth();
    state.counters["height"] = image.getHeight();
}

void BM_PanelPaint (benchmark::State& state)         { paintBenchmark (state, false, 1.0f); }
void BM_PanelPaint200 (benchmark::State& state)      { paintBenchmark (state, false, 2.0f); }
void BM_PanelPaintScopes (benchmark::State& state)   { paintBenchmark (state, true, 1.0f); }
void BM_PanelPaintScopes200 (benchmark::State& state) { paintBenchmark (state, true, 2.0f); }

double cpuSeconds()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    return (double) usage.ru_utime.tv_sec + (double) usage.ru_utime.tv_usec * 1e-6
         + (double) usage.ru_stime.tv_sec + (double) usage.ru_stime.tv_usec * 1e-6;
}

/** The share of one core the process uses while the message loop runs for 10 s. */
double restingShare (benchmark::State& state)
{
    double share = 0.0;
    for (auto _ : state)
    {
        const auto cpu0 = cpuSeconds();
        const auto wall0 = juce::Time::getMillisecondCounterHiRes();
        runLikeAnApplication (10000);
        const auto wall = (juce::Time::getMillisecondCounterHiRes() - wall0) / 1000.0;
        share = (cpuSeconds() - cpu0) / wall;
        state.SetIterationTime (wall);
    }
    state.counters["core_percent"] = 100.0 * share;
    return share;
}

bool hasDisplay (benchmark::State& state)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr)
        return true;
    state.SkipWithError ("no display: run under xvfb-run");
    return false;
}

/** What the framework's window costs by itself: an empty window with a tooltip window, as every
    plug-in editor with tooltips has (on Linux each window repaints on a 60 Hz timer, and tooltips
    poll the pointer). The editor's own share is what it costs beyond this. */
void BM_EmptyWindowAtRest (benchmark::State& state)
{
    if (! hasDisplay (state))
        return;
    juce::Component window;
    juce::TooltipWindow tooltips (&window, 500);
    window.setSize (1100, 680);
    window.addToDesktop (0);
    window.setVisible (true);
    pump (1000);
    const auto share = restingShare (state);
    window.removeFromDesktop();
    std::printf ("Empty framework window with tooltips at rest for 10 s: %.2f %% of one core\n", 100.0 * share);
}

/** The share of one core the process used while the editor sat on screen for 10 s. */
void BM_EditorAtRest (benchmark::State& state)
{
    const bool scopes = state.range (0) != 0;
    if (! hasDisplay (state))
        return;

    EditorScene scene (scopes);
    scene.editor->addToDesktop (0);
    scene.editor->setVisible (true);
    pump (1000);   // settle: first paints, the amp's first read

    const auto share = restingShare (state);
    scene.editor->removeFromDesktop();

    std::printf ("Editor at rest for 10 s, scopes %s: %.2f %% of one core%s\n", scopes ? "shown" : "hidden",
                 100.0 * share, scopes ? "" : (share < 0.01 ? " (goal under 1 %: met)" : " (goal under 1 %: missed)"));
}
} // namespace

BENCHMARK (BM_Frame)->Name ("Panel/Frame")->UseManualTime()->Iterations (1);
BENCHMARK (BM_PanelPaint)->Name ("Panel/Paint1100x680")->Unit (benchmark::kMillisecond);
BENCHMARK (BM_PanelPaint200)->Name ("Panel/Paint2200x1360")->Unit (benchmark::kMillisecond);
BENCHMARK (BM_PanelPaintScopes)->Name ("Panel/PaintScopes1510x680")->Unit (benchmark::kMillisecond);
BENCHMARK (BM_PanelPaintScopes200)->Name ("Panel/PaintScopes3020x1360")->Unit (benchmark::kMillisecond);
BENCHMARK (BM_EmptyWindowAtRest)->Name ("Panel/EmptyWindowAtRest")->UseManualTime()->Iterations (1)
    ->Unit (benchmark::kMillisecond);
BENCHMARK (BM_EditorAtRest)->Name ("Panel/AtRest")->Arg (0)->Arg (1)->UseManualTime()->Iterations (1)
    ->Unit (benchmark::kMillisecond);
