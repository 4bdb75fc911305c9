// Runs every benchmark and prints ratios against the baselines each benchmark file registers, and
// shares of the fixed budgets. Exits with 1 when a benchmark ended in an error, or when none ran (a
// filter, --benchmark_filter, that matches nothing would otherwise pass having measured nothing).
#include "RatioReporter.h"
#include "BenchRatios.h"

#include <juce_events/juce_events.h>

#include <cstdio>

#include <X11/Xlib.h>   // last: its macros clash with JUCE names

namespace
{
// A bare Xvfb has no window manager; some atoms JUCE asks for raise BadAtom, and Xlib's default
// handler would end the process while the editor benchmark puts its window on screen.
int forgivingXErrorHandler (Display*, XErrorEvent*) { return 0; }
}

int main (int argc, char** argv)
{
    XSetErrorHandler (forgivingXErrorHandler);
    juce::ScopedJuceInitialiser_GUI juceInit;
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 2;
    RatioReporter reporter (benchRatios());
    const auto ran = benchmark::RunSpecifiedBenchmarks (&reporter);
    benchmark::Shutdown();
    if (ran == 0)
    {
        std::fprintf (stderr, "amby_bench: no benchmark matches the filter; nothing was measured\n");
        return 1;
    }
    return reporter.failed() ? 1 : 0;
}
