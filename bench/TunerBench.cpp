// The tuner against the frame it lives in: one analysis of the scope ring's latest audio (the copy
// out of the ring, the difference function over every lag from 1.4 kHz down to 38 Hz, the check of
// the fundamental), on a ringing low E and on a high E at the 24th fret, at 48 and 96 kHz, against
// the 33.3 ms of a 30 Hz frame (Scope/Frame, reported by the scope benchmarks).
#include "plugin/PitchDetector.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
void analyse (benchmark::State& state, double frequency, double sampleRate)
{
    ScopeTap::Ring ring {};
    std::atomic<uint32_t> written { 0 };
    std::atomic<double> rate { sampleRate };
    uint32_t n = 0;
    for (; n < (uint32_t) ScopeTap::ringSize; ++n)
    {
        const double t = n / sampleRate;
        ring[n] = (float) (0.3 * std::sin (6.283185307179586 * frequency * t) + 0.15 * std::sin (2 * 6.283185307179586 * frequency * t));
    }
    written = n;

    const ScopeTap tap (ring, written, rate);
    PitchDetector detector;
    for (auto _ : state)
        benchmark::DoNotOptimize (detector.analyse (tap));
}
} // namespace

BENCHMARK_CAPTURE (analyse, lowE48k, 41.2034, 48000.0)->Name ("Tuner/AnalyseLowE48k")->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (analyse, highE48k, 1318.51, 48000.0)->Name ("Tuner/AnalyseHighE48k")->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (analyse, lowE96k, 41.2034, 96000.0)->Name ("Tuner/AnalyseLowE96k")->Unit (benchmark::kMicrosecond);
