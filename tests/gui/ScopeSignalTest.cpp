// The oscilloscope on a real processor fed through processBlock: how much time a trace spans at
// each sample rate, the trigger that makes a steady tone stand still, the level scale and its
// edges, and samples a broken source may deliver.
#include "corla/Palette.h"
#include "ui/ScopeSignal.h"
#include "tests/gui/ScopeFixture.h"

using namespace scopetest;
using ambyui::ScopeSignal;

namespace
{
constexpr int viewW = 358, viewH = 172;         // the view's size in the scope area
constexpr float plotTop = 18.0f, plotBottom = 150.0f, centre = 84.0f, half = 66.0f;
constexpr int plotLeft = 30, plotRight = viewW - 4;

struct SignalView : ScopeFixture
{
    ScopeSignal view { processor.getScopeTap() };

    SignalView() { view.setSize (viewW, viewH); }

    juce::Image frame()
    {
        view.timerCallback();
        return render (view);
    }

    /** The rows that hold the trace's stroke in column x. */
    static juce::Array<int> strokeRows (const juce::Image& image, int x)
    {
        juce::Array<int> rows;
        for (int y = 0; y < image.getHeight(); ++y)
            if (isStroke (image.getPixelAt (x, y)))
                rows.add (y);
        return rows;
    }

    /** Separate stretches of the trace along one row: one per crest of a tone that reaches it. */
    static int runsInRow (const juce::Image& image, int y)
    {
        int runs = 0;
        bool inRun = false;
        for (int x = plotLeft; x <= plotRight; ++x)
        {
            const bool on = isStroke (image.getPixelAt (x, y));
            runs += (on && ! inRun) ? 1 : 0;
            inRun = on;
        }
        return runs;
    }
};

struct SpanCase
{
    const char* name;
    double hostRate;     // what the host announces; 0 = nothing yet
    double audioRate;    // the rate the test tone is made for
    int crests;          // crests of a full-scale 1 kHz tone across the plot
};

const SpanCase spanCases[] = {
    { "48 kHz: 960 samples, 20 ms", 48000.0, 48000.0, 20 },
    { "44.1 kHz: 882 samples, 20 ms", 44100.0, 44100.0, 20 },
    { "192 kHz: capped at 2048 samples, 10.7 ms", 192000.0, 192000.0, 11 },
    { "rate unknown: 960 samples", 0.0, 48000.0, 20 },
};
} // namespace

TEST_F (SignalView, TraceSpansTwentyMillisecondsOrTheCap)
{
    for (const auto& c : spanCases)
    {
        SCOPED_TRACE (c.name);
        setRate (c.hostRate);
        fill (sine (1000.0, c.audioRate));
        const auto image = frame();

        // The trace starts on its rising zero crossing, so every full period shows one crest on
        // the top line (which lies under row 18).
        EXPECT_EQ (runsInRow (image, (int) plotTop), c.crests);
    }
}

TEST (ScopeSignalLength, HeldWithinSixteenAndHalfTheBuffer)
{
    struct Case { double rate; int n; };
    const Case cases[] = {
        { 400.0, 16 },                                           // 8 samples would be no trace
        { 1.0e12, 2048 },                                        // no overflow at an absurd rate
        { -48000.0, 960 },
        { std::numeric_limits<double>::quiet_NaN(), 960 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (ScopeSignal::traceLength (c.rate), c.n) << c.rate;
}

TEST_F (SignalView, SteadyToneStandsStill)
{
    setRate (48000.0);
    // 600 Hz is 80 samples a period; 7 ms (336 samples) later the newest sample lies a fifth of a
    // period further on, so only the trigger can bring the two frames back into line.
    const auto tone = periodicSine (80);
    fill (tone);
    const auto first = frame();
    feed (tone, 336);
    const auto later = frame();

    EXPECT_TRUE (widgettest::sameImage (first, later));

    // Each frame starts on the centre line, heading up.
    const auto leftmost = strokeRows (first, plotLeft);
    ASSERT_FALSE (leftmost.isEmpty());
    EXPECT_NEAR (leftmost.getLast(), centre, 2);
    const auto further = strokeRows (first, plotLeft + 4);
    ASSERT_FALSE (further.isEmpty());
    EXPECT_LT (further.getLast(), centre - 4);
}

TEST (ScopeSignalTrigger, LatestCrossingThatLeavesAWholeTrace)
{
    // n = 960 in a buffer of 4096: crossings count from index 3135 down to 2177.
    struct Case { const char* name; std::vector<int> crossings; int start; };
    const Case cases[] = {
        { "latest allowed", { 3135 }, 3135 },
        { "earliest allowed", { 2177 }, 2177 },
        { "too early: newest samples", { 2176 }, 3136 },
        { "too late: newest samples", { 3500 }, 3136 },
        { "the later of two", { 2500, 3000 }, 3000 },
        { "none", {}, 3136 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        std::vector<float> s (4096, 0.5f);
        for (auto i : c.crossings)
            s[(size_t) i - 1] = -0.5f;
        EXPECT_EQ (ScopeSignal::triggerStart (s.data(), 960), c.start);
    }
}

TEST_F (SignalView, WithoutARisingCrossingTheNewestSamplesAreShown)
{
    setRate (48000.0);
    fill ([] (juce::int64 i) { return 0.9f * (float) i / 4095.0f; });   // rises and never crosses
    const auto image = frame();

    // From sample 3136 (0.689) to sample 4095 (0.9).
    const auto first = strokeRows (image, plotLeft);
    const auto last = strokeRows (image, plotRight - 1);
    ASSERT_FALSE (first.isEmpty());
    ASSERT_FALSE (last.isEmpty());
    EXPECT_NEAR ((first.getFirst() + first.getLast()) / 2.0, centre - half * 0.689, 1.5);
    EXPECT_NEAR ((last.getFirst() + last.getLast()) / 2.0, centre - half * 0.9, 1.5);
}

TEST_F (SignalView, LevelScaleAndEdges)
{
    struct Case { const char* name; double amplitude; float highest, lowest; };
    const Case cases[] = {
        { "full scale touches the top and bottom lines", 1.0, plotTop, plotBottom },
        { "beyond full scale stays on the edges", 3.0, plotTop, plotBottom },
        { "-6 dBFS reaches the -6 lines", 0.5, centre - half * 0.5f, centre + half * 0.5f },
    };
    setRate (48000.0);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        fill (sine (1000.0, 48000.0, c.amplitude));
        const auto stroke = boundsOf (pixelsWhere (frame(), isStroke));

        // The 1.4-pixel stroke reaches 0.7 beyond the sample's position.
        EXPECT_NEAR (stroke.getY(), c.highest - 0.7f, 1.0);
        EXPECT_NEAR (stroke.getBottom(), c.lowest + 0.7f, 1.0);
    }
}

TEST_F (SignalView, BrokenSamplesStayInsideThePlot)
{
    setRate (48000.0);
    fill ([] (juce::int64 i) {
        switch (i % 4)
        {
            case 0:  return std::numeric_limits<float>::quiet_NaN();
            case 1:  return std::numeric_limits<float>::infinity();
            case 2:  return -std::numeric_limits<float>::infinity();
            default: return 0.25f;
        }
    });
    const auto stroke = boundsOf (pixelsWhere (frame(), isStroke));

    ASSERT_FALSE (stroke.isEmpty());
    EXPECT_GE (stroke.getY(), (int) plotTop - 1);
    EXPECT_LE (stroke.getBottom(), (int) plotBottom + 2);
    EXPECT_GE (stroke.getX(), plotLeft - 1);
    EXPECT_LE (stroke.getRight(), plotRight + 2);
}
