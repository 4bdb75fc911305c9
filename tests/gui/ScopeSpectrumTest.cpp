// The spectrum on a real processor fed through processBlock: where a tone's peak is drawn, how the
// levels rise and fall, that silence leaves no curve, and the peak read-out: when it appears (on a
// clock the test steps), which peak it picks, its texts and where its label goes.
#include "ui/ScopeSpectrum.h"
#include "tests/gui/ScopeFixture.h"

#include <cmath>

using namespace scopetest;
using ambyui::ScopeSpectrum;

namespace
{
// The plot inside this view is 324 px wide (30 to 354) and 188 px high (18 to 206). xOf repeats
// the 324 as a literal, so a change to the margins has to be made there as well.
constexpr int viewW = 358, viewH = 228;          // the view's size in the scope area
constexpr float plotLeft = 30.0f, plotRight = viewW - 4.0f, plotTop = 18.0f, plotH = 188.0f;

// A logarithmic axis from 20 Hz to 20 kHz: three decades at 108 px each. 1 kHz gives ln 50 / ln
// 1000 = 0.566, so x = 30 + 183.5 = 213.5.
float xOf (double f) { return plotLeft + 324.0f * (float) (std::log (f / 20.0) / std::log (1000.0)); }
// 0 dB lies on the top edge and -96 dB on the bottom one, about 1.96 px per dB: -20 dB gives 18 +
// 39.2 = 57.2. Nothing is clamped here, so a level above 0 dB comes out above the plot.
float yOf (double db) { return plotTop + plotH * (float) (-db / 96.0); }
double amplitudeOf (double db) { return std::pow (10.0, db / 20.0); }

// Holds the view by pointer so that a test can swap in a fresh one between cases. The processor
// sits in the base class and is therefore destroyed after the view that reads its scope tap.
struct SpectrumView : ScopeFixture
{
    std::unique_ptr<ScopeSpectrum> spectrum;
    // The view's clock, in milliseconds; time stands still until a test changes it.
    double now = 1000.0;

    ScopeSpectrum& view() { return *spectrum; }

    SpectrumView()
    {
        setRate (48000.0);
        freshView();
    }

    /** A new view: no levels left over from an earlier case. */
    void freshView()
    {
        // This destroys the previous view, so a reference taken from it, such as the one
        // getLevels() gives, must not be used afterwards.
        spectrum = std::make_unique<ScopeSpectrum> (processor.getScopeTap());
        view().setSize (viewW, viewH);
        // Has to be set before the first mouse event, or the start of the rest would be stamped by
        // a different clock from the one the test steps.
        view().clock = [this] { return now; };
    }

    void moveTo (juce::Point<float> p) { view().mouseMove (lookprobe::mouseAt (view(), p)); }

    /** Rests the mouse at p and lets 2 s pass, ticking. */
    void restAt (juce::Point<float> p)
    {
        // The move comes first so that the rest is stamped with the old time. Were the clock
        // advanced before it, the wait would start at the later time and the tick would find no
        // time elapsed.
        moveTo (p);
        now += 2000.0;
        view().timerCallback();
    }

    juce::Image frame()
    {
        // One tick is enough to show a new tone, because levels rise at once. It also counts as a
        // step of the fall for a test that is counting ticks.
        view().timerCallback();
        return render (view());
    }
};
} // namespace

TEST_F (SpectrumView, ToneIsDrawnAtItsFrequencyAndLevel)
{
    // rate: the host's sample rate (0: not known yet, when the bins are taken as 48 kHz ones);
    // audioRate: the rate the tone was made for.
    struct Case { const char* name; double frequency, db, drawnDb, rate, audioRate; };
    const Case cases[] = {
        { "full scale at 1 kHz: on the 0 dBFS line", 1000.0, 0.0, 0.0, 48000.0, 48000.0 },
        { "-20 dBFS at 1 kHz", 1000.0, -20.0, -20.0, 48000.0, 48000.0 },
        { "+12 dBFS: held on the 0 dBFS line", 1000.0, 12.0, 0.0, 48000.0, 48000.0 },
        { "-6 dBFS at 5 kHz", 5000.0, -6.0, -6.0, 48000.0, 48000.0 },
        { "1 kHz at 44.1 kHz: bins of 10.77 Hz", 1000.0, -6.0, -6.0, 44100.0, 44100.0 },
        { "5 kHz at 96 kHz", 5000.0, -6.0, -6.0, 96000.0, 96000.0 },
        { "rate not known yet: bins of 11.72 Hz", 1000.0, -6.0, -6.0, 0.0, 48000.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        setRate (c.rate);
        // Without a new view the 0 dB tone of the first case would still show in the second: one
        // tick closes 18 % of the gap to -20 dB, which leaves about -3.6 dB.
        freshView();
        fill (sine (c.frequency, c.audioRate, amplitudeOf (c.db)));
        const auto image = frame();

        const auto stroke = pixelsWhere (image, isStroke);
        ASSERT_FALSE (stroke.isEmpty());
        // The topmost stroke row is the peak. The mean x of the stroke pixels in that row gives
        // its position, and the 0.5 added below moves from a pixel's index to its centre.
        const int peakRow = boundsOf (stroke).getY();
        double sumX = 0.0;
        int count = 0;
        for (auto p : stroke)
            if (p.y == peakRow)
            {
                sumX += p.x;
                ++count;
            }

        // Within a pixel sideways. In height, a tone between two bins reads up to 1.4 dB low
        // (2.8 pixels, the Hann window's scalloping; 0.6 dB at 1 kHz), and the stroke reaches
        // half its width above the curve.
        EXPECT_NEAR (sumX / count + 0.5, xOf (c.frequency), 1.0);
        // Compared with drawnDb, not db: unclamped, the +12 dBFS tone would lie at 18 - 23.5 =
        // -5.5, outside the image, while held at 0 dBFS it belongs on row 18.
        EXPECT_NEAR (peakRow, yOf (c.drawnDb), 2.0);
        EXPECT_GE (peakRow, 16);
    }
}

TEST_F (SpectrumView, RisesAtOnceAndFallsBy18PercentOfTheGapPerTick)
{
    // A reference into the view, so it shows the new levels after each tick. That is why loud
    // below is taken as a copy.
    const auto& levels = view().getLevels();
    // 1000 Hz falls at 1000 / 11.72 = 85.3 bins, so bin 85 is the nearest and reads a little under
    // full scale.
    const size_t bin = 85;   // 996 Hz at 48 kHz

    fill (sine (1000.0, 48000.0));
    view().timerCallback();
    const float loud = levels[bin];
    EXPECT_GT (loud, -1.0f);

    // The tone stops; once the whole view holds silence the bin heads for -120 dB.
    fill (silence());
    // Follows the fall step by step: from about -0.6 dB the first tick gives -0.6 - 0.18 * 119.4 =
    // -22.1 dB, the second about -39.7 dB.
    float expected = loud;
    for (int tick = 0; tick < 5; ++tick)
    {
        view().timerCallback();
        expected += 0.18f * (-120.0f - expected);
        EXPECT_NEAR (levels[bin], expected, 1.0e-3f) << "tick " << tick;
    }

    // The tone comes back: at full height in one tick.
    fill (sine (1000.0, 48000.0));
    view().timerCallback();
    // fill starts the tone at index 0 again, so the view holds the same 4096 samples as at the
    // first tick and the level can be compared this tightly.
    EXPECT_FLOAT_EQ (levels[bin], loud);
}

TEST_F (SpectrumView, SilenceDrawsNoCurve)
{
    fill (silence());
    // isTinted instead of isStroke, so that even the faint fill under a curve would be noticed.
    EXPECT_TRUE (pixelsWhere (frame(), isTinted).isEmpty()) << "never any sound";

    fill (sine (1000.0, 48000.0));
    EXPECT_FALSE (pixelsWhere (frame(), isTinted).isEmpty());

    // A gap of 120 dB shrinks below 16 dB (the curve then lies 8 dB under the bottom edge) in 11 ticks.
    fill (silence());
    // Each tick leaves 82 % of the gap: 120 dB becomes 16.5 dB after 10 ticks and 13.5 dB after
    // 11. The tick inside frame() then takes it to about 11 dB.
    for (int tick = 0; tick < 11; ++tick)
        view().timerCallback();
    EXPECT_TRUE (pixelsWhere (frame(), isTinted).isEmpty()) << "after a tone has faded";
}

TEST_F (SpectrumView, BrokenSamplesPassWithoutStickingInTheLevels)
{
    // One infinite and one NaN sample are enough to spoil a whole transform. Levels carry over
    // from tick to tick, so the second half checks that a clean tone is shown normally once it has
    // replaced them.
    fill ([] (juce::int64 i) {
        return i == 2000 ? std::numeric_limits<float>::infinity()
             : i == 3000 ? std::numeric_limits<float>::quiet_NaN() : 0.5f;
    });
    view().timerCallback();
    for (auto level : view().getLevels())
        ASSERT_TRUE (std::isfinite (level));

    fill (sine (1000.0, 48000.0));
    const auto image = frame();
    EXPECT_GT (view().getLevels()[85], -1.0f);
    EXPECT_FALSE (pixelsWhere (image, isStroke).isEmpty());
}

TEST_F (SpectrumView, ReadoutAppearsAfterTheMouseRestsTwoSeconds)
{
    // Offsets are from the rest point, not from the previous move. The case with 5 px either side
    // depends on that: its two positions are 10 px apart, yet each is within the limit.
    struct Move { double at; float dx, dy; };
    struct Case { const char* name; std::vector<Move> moves; double shownAt; };
    const Case cases[] = {
        { "resting", {}, 3000.0 },
        { "6 px: still resting", { { 2000.0, 6.0f, 0.0f } }, 3000.0 },
        { "7 px: rests anew", { { 2000.0, 7.0f, 0.0f } }, 4000.0 },
        { "5.7 px diagonally: still resting", { { 2000.0, 4.0f, 4.0f } }, 3000.0 },
        { "7.1 px diagonally: rests anew", { { 2000.0, 5.0f, 5.0f } }, 4000.0 },
        { "5 px either side of where it came to rest", { { 1500.0, 5.0f, 0.0f }, { 2000.0, -5.0f, 0.0f } }, 3000.0 },
        { "moving on after the read-out", { { 3500.0, 7.0f, 0.0f } }, 3000.0 },
    };
    const juce::Point<float> rest { 200.0f, 80.0f };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Forgets the rest of the previous case; otherwise moving to the same point again would
        // not start a new wait.
        view().clearHover();
        now = 1000.0;
        moveTo (rest);
        EXPECT_TRUE (view().isHovering());

        double shownAt = -1.0;
        auto move = c.moves.begin();
        // 50 ms steps are exact in a double, so the time of the first showing can be compared with
        // EXPECT_EQ. A move that is due is delivered before the tick of the same time.
        for (now = 1000.0; now <= 6000.0; now += 50.0)
        {
            for (; move != c.moves.end() && move->at <= now; ++move)
                moveTo (rest + juce::Point<float> (move->dx, move->dy));
            view().timerCallback();
            // Records the first showing only, so the move at 3500 ms, after the read-out has
            // appeared, leaves the result at 3000. -1 means it never appeared.
            if (view().isReadoutShown() && shownAt < 0.0)
                shownAt = now;
        }
        EXPECT_EQ (shownAt, c.shownAt);
    }
}

TEST_F (SpectrumView, MovingOnOrLeavingHidesTheReadout)
{
    const juce::Point<float> rest { 200.0f, 80.0f };
    restAt (rest);
    ASSERT_TRUE (view().isReadoutShown());

    moveTo (rest + juce::Point<float> (0.0f, 7.0f));
    // No tick runs between the move and this check: the move itself has to hide the read-out.
    EXPECT_FALSE (view().isReadoutShown()) << "a move of 7 px";
    EXPECT_TRUE (view().isHovering());

    restAt (rest);
    ASSERT_TRUE (view().isReadoutShown());
    view().mouseExit (lookprobe::mouseAt (view(), { -1.0f, 80.0f }));
    EXPECT_FALSE (view().isReadoutShown()) << "leaving";
    EXPECT_FALSE (view().isHovering());

    // Coming back starts the wait from the beginning.
    moveTo (rest);
    // One millisecond short of the wait. A start time kept from before the mouse left would
    // already show the read-out here.
    now += 1999.0;
    view().timerCallback();
    EXPECT_FALSE (view().isReadoutShown());
}

TEST_F (SpectrumView, ReadoutMarksTheNearestPeakAndKeepsItsLabelInThePlot)
{
    enum class Label { above, below, none };
    struct Case { const char* name; double frequency, db; float mouseAt; Label label; };
    // 1377 Hz lies 108 * log10 (1.377) = 15 px right of 1 kHz, while 100 Hz lies 108 px left of
    // it. -95 dB is still inside the plot, which ends at -96 dB, but under the limit for a peak.
    const Case cases[] = {
        { "a quiet tone: label above the marker", 1000.0, -20.0, 1000.0f, Label::above },
        { "a full-scale tone near the top: label below", 1000.0, 0.0, 1000.0f, Label::below },
        { "at the left edge: label held inside", 25.0, -20.0, 25.0f, Label::above },
        { "at the right edge: label held inside", 19000.0, -20.0, 19000.0f, Label::above },
        { "the mouse 15 px right of the peak still finds it", 1000.0, -20.0, 1377.0f, Label::above },
        { "quieter than -90 dB: nothing", 1000.0, -95.0, 1000.0f, Label::none },
        { "no sound near the mouse: nothing", 1000.0, -20.0, 100.0f, Label::none },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        freshView();
        fill (sine (c.frequency, 48000.0, amplitudeOf (c.db)));
        restAt ({ xOf (c.mouseAt), 120.0f });
        // True for the cases without a label too: it tells that the rest has lasted long enough,
        // not that a peak was found.
        ASSERT_TRUE (view().isReadoutShown());
        const auto image = frame();

        const auto readout = pixelsWhere (image, isReadout);
        if (c.label == Label::none)
        {
            EXPECT_TRUE (readout.isEmpty());
            continue;
        }

        // The marker: a dot of radius 3.5 on the peak.
        const juce::Point<float> marker { xOf (c.frequency), yOf (juce::jmin (c.db, 0.0)) };
        // The dot's radius absorbs the difference between the tone's nominal level and the
        // slightly lower one the bins give, about 1.2 px at 1 kHz.
        EXPECT_TRUE (isReadout (image.getPixelAt (juce::roundToInt (marker.x), juce::roundToInt (marker.y))));

        // Read-out pixels more than 5 px from the marker's centre are taken as text; the margin
        // over 3.5 leaves out the dot's soft edge.
        juce::Array<juce::Point<int>> text;
        for (auto p : readout)
            if (p.toFloat().getDistanceFrom (marker) > 5.0f)
                text.add (p);
        const auto textBounds = boundsOf (text);
        ASSERT_FALSE (textBounds.isEmpty());

        EXPECT_GE (textBounds.getX(), (int) plotLeft);
        EXPECT_LE (textBounds.getRight(), (int) plotRight + 1);
        if (c.label == Label::above)
            EXPECT_LT (textBounds.getBottom(), marker.y - 4.0f);
        else
            EXPECT_GT (textBounds.getY(), marker.y + 4.0f);
    }
}

TEST (ScopeSpectrumReadout, Texts)
{
    struct Case { double frequency; const char* text; };
    // The unit is chosen before rounding: 999.7 is below 1000, so it stays in hertz and reads
    // "1000 Hz". Kilohertz texts keep three significant digits.
    const Case cases[] = {
        { 440.3, "440 Hz" },
        { 999.7, "1000 Hz" },
        { 1234.5, "1.23 kHz" },
        { 12345.0, "12.3 kHz" },
        { 25.0, "25 Hz" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (ScopeSpectrum::readoutText (c.frequency), c.text) << c.frequency;
}

TEST (ScopeSpectrumReadout, PeakSearch)
{
    struct Case
    {
        const char* name;
        std::vector<float> levels;
        int lo, hi;
        bool found;
        double bins;   // the refined peak, in bins
        float level;
    };
    // The refined peak is the top of a parabola through the loudest bin and its neighbours. For
    // -20, -10, -30 the offset is 0.5 * 10 / -30 = -1/6 bin, and the level rises by 0.25 * 10 / 6
    // = 2.5/6 dB. A peak must be louder than both neighbours, hence none on a plateau; the range 0
    // to 99 over five levels checks that the search stays inside the vector.
    const Case cases[] = {
        { "symmetric peak", { -60, -30, -10, -30, -60 }, 1, 3, true, 2.0, -10.0f },
        { "leaning left: refined towards the louder side", { -60, -20, -10, -30, -60 }, 1, 3, true, 2.0 - 1.0 / 6.0, -10.0f + 2.5f / 6.0f },
        { "first of two equal peaks", { -60, -10, -60, -10, -60, -70 }, 1, 4, true, 1.0, -10.0f },
        { "plateau: no peak", { -60, -10, -10, -60, -70 }, 1, 3, false, 0.0, 0.0f },
        { "-90 dB is still a peak", { -120, -95, -90, -95, -120 }, 1, 3, true, 2.0, -90.0f },
        { "below -90 dB: none", { -120, -95, -90.5f, -95, -120 }, 1, 3, false, 0.0, 0.0f },
        { "the end bins are never the peak", { 0, -50, -20, -50, -10 }, 0, 99, true, 2.0, -20.0f },
        { "empty range", { -60, -10, -60 }, 2, 1, false, 0.0, 0.0f },
    };
    const double bw = 10.0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto peak = ScopeSpectrum::peakBetween (c.levels, c.lo, c.hi, bw);
        // Asserted so that a wrong answer ends the test here; the cases that expect no peak then
        // skip the comparison below.
        ASSERT_EQ (peak.has_value(), c.found);
        if (peak)
        {
            EXPECT_NEAR (peak->frequency, c.bins * bw, 1.0e-4);
            EXPECT_NEAR (peak->level, c.level, 1.0e-4f);
        }
    }
}
