// Runs every benchmark and prints ratios against the baselines each benchmark file registers.
#include "RatioReporter.h"
#include "BenchRatios.h"

#include <juce_events/juce_events.h>

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceInit;
    benchmark::Initialize (&argc, argv);
    RatioReporter reporter (benchRatios());
    benchmark::RunSpecifiedBenchmarks (&reporter);
    benchmark::Shutdown();
    return 0;
}
