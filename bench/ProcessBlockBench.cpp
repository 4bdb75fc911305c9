// The audio path: processBlock at 512 frames stereo with the scopes hidden and shown, against a
// plain copy of the same buffers (the least any pass-through could cost). The plug-in works in
// place, so its figure is processBlock alone on a buffer that already holds the input.
#include "plugin/AmbyControlProcessor.h"
#include "tests/TestProcessor.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr int blockSize = 512;

juce::AudioBuffer<float> noiseBlock()
{
    juce::AudioBuffer<float> b (2, blockSize);
    juce::Random r (42);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < blockSize; ++i)
            b.setSample (ch, i, r.nextFloat() * 2.0f - 1.0f);
    return b;
}

void runProcessor (benchmark::State& state, bool scopes)
{
    testsupport::TestProcessor processor;   // the simulated amp: a benchmark never reaches a real one
    processor.prepareToPlay (48000.0, blockSize);
    processor.scopeEnabled = scopes;
    auto buffer = noiseBlock();
    juce::MidiBuffer midi;

    for (auto _ : state)
    {
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        benchmark::ClobberMemory();
    }
}
} // namespace

static void plainCopy (benchmark::State& state)
{
    const auto source = noiseBlock();
    juce::AudioBuffer<float> buffer (2, blockSize);
    for (auto _ : state)
    {
        for (int ch = 0; ch < 2; ++ch)
            buffer.copyFrom (ch, 0, source, ch, 0, blockSize);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        benchmark::ClobberMemory();
    }
}

BENCHMARK (plainCopy)->Name ("ProcessBlock/PlainCopy");
BENCHMARK_CAPTURE (runProcessor, off, false)->Name ("ProcessBlock/ScopesOff");
BENCHMARK_CAPTURE (runProcessor, on, true)->Name ("ProcessBlock/ScopesOn");
