// The scopes against the frame they live in: at 30 Hz a frame is 33.3 ms, reported as a benchmark
// of its own so the ratios appear with the others. Measured: one spectrum tick (copy of the ring,
// window, FFT, 2049 logarithms, smoothing) and one paint of each view at the panel's sizes into a
// software image, on a strummed guitar chord with the spectrum's read-out shown. The oscilloscope
// is also painted at 192 kHz, where its trace holds the most points (2048).
#include "tests/TestProcessor.h"
#include "tests/TestSignals.h"
#include "ui/LookAndFeel.h"
#include "ui/ScopeSignal.h"
#include "ui/ScopeSpectrum.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
constexpr double frameSeconds = 1.0 / 30.0;

/** A processor that has played 300 ms of an open E major chord, and both views showing it. */
struct Scene
{
    explicit Scene (double sampleRate)
    {
        processor.setRateAndBufferSizeDetails (sampleRate, 512);
        processor.scopeEnabled = true;
        playChord (sampleRate);

        signal.setSize (358, 172);
        spectrum.setSize (358, 228);
        signal.setLookAndFeel (&lookAndFeel);
        spectrum.setLookAndFeel (&lookAndFeel);

        // The mouse rests on the low E long enough for the read-out.
        double now = 0.0;
        spectrum.clock = [&now] { return now; };
        const juce::Point<float> lowE { 30.0f + 324.0f * std::log (82.41f / 20.0f) / std::log (1000.0f), 100.0f };
        const auto when = juce::Time::getCurrentTime();
        spectrum.mouseMove (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), lowE, {},
                                              juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                                              &spectrum, &spectrum, when, lowE, when, 0, false));
        for (int tick = 0; tick < 75; ++tick)
        {
            now += 1000.0 * frameSeconds;
            signal.timerCallback();
            spectrum.timerCallback();
        }
        spectrum.clock = [] { return 1.0e12; };
    }

    ~Scene()
    {
        signal.setLookAndFeel (nullptr);
        spectrum.setLookAndFeel (nullptr);
    }

    void playChord (double sampleRate)
    {
        testsignal::play (processor, testsignal::guitarChord (sampleRate), (int) (0.3 * sampleRate));
    }

    testsupport::TestProcessor processor;
    ambyui::LookAndFeel lookAndFeel;
    ambyui::ScopeSignal signal { processor.getScopeTap() };
    ambyui::ScopeSpectrum spectrum { processor.getScopeTap() };
};

juce::Image canvasFor (const juce::Component& view)
{
    return juce::Image (juce::Image::ARGB, view.getWidth(), view.getHeight(), true, juce::SoftwareImageType());
}

void frame (benchmark::State& state)
{
    for (auto _ : state)
        state.SetIterationTime (frameSeconds);
}

void spectrumTick (benchmark::State& state)
{
    Scene scene (48000.0);
    for (auto _ : state)
    {
        scene.spectrum.timerCallback();
        benchmark::DoNotOptimize (scene.spectrum.getLevels().data());
        benchmark::ClobberMemory();
    }
}

void paintInto (juce::Image& image, juce::Component& view)
{
    juce::Graphics g (image);
    view.paint (g);
}

juce::Component& signalOf (Scene& scene) { return scene.signal; }
juce::Component& spectrumOf (Scene& scene) { return scene.spectrum; }

void paintOne (benchmark::State& state, double sampleRate, juce::Component& (*viewOf) (Scene&))
{
    Scene scene (sampleRate);
    auto& view = viewOf (scene);
    auto image = canvasFor (view);
    for (auto _ : state)
        paintInto (image, view);
}

void paintBoth (benchmark::State& state)
{
    Scene scene (48000.0);
    auto signalImage = canvasFor (scene.signal);
    auto spectrumImage = canvasFor (scene.spectrum);
    for (auto _ : state)
    {
        paintInto (signalImage, scene.signal);
        paintInto (spectrumImage, scene.spectrum);
    }
}
} // namespace

BENCHMARK (frame)->Name ("Scope/Frame")->UseManualTime()->Unit (benchmark::kMicrosecond);
BENCHMARK (spectrumTick)->Name ("Scope/SpectrumTick")->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (paintOne, signal48k, 48000.0, signalOf)->Name ("Scope/SignalPaint")->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (paintOne, signal192k, 192000.0, signalOf)->Name ("Scope/SignalPaint192k")->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (paintOne, spectrum48k, 48000.0, spectrumOf)->Name ("Scope/SpectrumPaint")->Unit (benchmark::kMicrosecond);
BENCHMARK (paintBoth)->Name ("Scope/BothPaints")->Unit (benchmark::kMicrosecond);
