// The scope area: where it puts the two views, which of them takes the mouse, starting and
// stopping them with the area, and pictures of the whole area with a tone and a guitar chord.
#include "corla/Palette.h"
#include "editor/ScopeArea.h"
#include "ui/Colours.h"
#include "tests/gui/ScopeFixture.h"

using namespace scopetest;

namespace
{
struct ScopeAreaFixture : ScopeFixture
{
    ScopeArea area { processor };

    ScopeAreaFixture()
    {
        area.setSize (398, 548);
        area.setVisible (true);
        setRate (48000.0);
    }

    ~ScopeAreaFixture() override { area.stopScopes(); }

    /** The area as the panel shows it, on the window's background, after 2.5 s of steady
        sound (the spectrum has settled); the read-out shows when a mouse position is given. */
    juce::Image picture (std::optional<juce::Point<float>> mouse = std::nullopt)
    {
        double now = 0.0;
        area.spectrum.clock = [&now] { return now; };
        area.spectrum.clearHover();
        if (mouse)
            area.spectrum.mouseMove (lookprobe::mouseAt (area.spectrum, *mouse));
        for (int tick = 0; tick < 75; ++tick)
        {
            now += 1000.0 / 30.0;
            area.signal.timerCallback();
            area.spectrum.timerCallback();
        }

        area.setLookAndFeel (&lookAndFeel);
        auto image = lookprobe::snapshot (area, 2.0f, corla::Palette::background);
        area.setLookAndFeel (nullptr);
        area.spectrum.clock = [] { return juce::Time::getMillisecondCounterHiRes(); };
        return image;
    }

    enum class Label { above, below };

    /** In a picture at twice the size: the read-out's marker on the given frequency and level, and
        its text above or below it, all inside the spectrum's plot. */
    void expectReadout (const juce::Image& image, double frequency, double db, Label label) const
    {
        constexpr float scale = 2.0f, plotLeft = 30.0f, plotTop = 18.0f, plotH = 188.0f;
        const auto box = area.spectrum.getBounds().toFloat();
        const juce::Point<float> marker { (box.getX() + plotLeft + 324.0f * (float) (std::log (frequency / 20.0) / std::log (1000.0))) * scale,
                                          (box.getY() + plotTop + plotH * (float) (-juce::jmin (db, 0.0) / 96.0)) * scale };

        const auto inBox = (box * scale).toNearestInt();
        juce::Array<juce::Point<int>> dot, text;
        for (auto p : pixelsWhere (image.getClippedImage (inBox), isReadout))
        {
            p += inBox.getPosition();
            (p.toFloat().getDistanceFrom (marker) <= 5.0f * scale ? dot : text).add (p);   // the dot: radius 3.5
        }
        EXPECT_GE (dot.size(), 10) << "no marker at " << frequency << " Hz, " << db << " dB";
        const auto textBounds = boundsOf (text);
        ASSERT_FALSE (textBounds.isEmpty()) << "no read-out text";
        EXPECT_NEAR ((float) textBounds.getCentreX(), juce::jlimit ((float) textBounds.getWidth() / 2.0f + (box.getX() + plotLeft) * scale,
                                                                  (box.getRight() - 4.0f) * scale - (float) textBounds.getWidth() / 2.0f,
                                                                  marker.x), 3.0f * scale) << "the text is centred on the marker";
        if (label == Label::above)
            EXPECT_LT ((float) textBounds.getBottom(), marker.y - 3.0f * scale);
        else
            EXPECT_GT ((float) textBounds.getY(), marker.y + 3.0f * scale);
    }

    /** The level the spectrum holds at its peak near a frequency. */
    double levelNear (double frequency) const
    {
        const auto bw = area.spectrum.binWidth();
        const int bin = juce::roundToInt (frequency / bw);
        const auto peak = ambyui::ScopeSpectrum::peakBetween (area.spectrum.getLevels(), bin - 2, bin + 2, bw);
        return peak ? (double) peak->level : -200.0;
    }
};
} // namespace

TEST_F (ScopeAreaFixture, PlacesTheViewsInTheirBoxes)
{
    EXPECT_EQ (area.signal.getBounds(), juce::Rectangle<int> (20, 46, 358, 172));
    EXPECT_EQ (area.spectrum.getBounds(), juce::Rectangle<int> (20, 304, 358, 228));
    EXPECT_EQ (area.signal.getComponentID(), "scopeSignal");
    EXPECT_EQ (area.spectrum.getComponentID(), "scopeSpectrum");
    EXPECT_EQ (area.signal.getParentComponent(), &area);
    EXPECT_EQ (area.spectrum.getParentComponent(), &area);

    // Two boxes with a 12-pixel gap between them, level with the sections beside the area.
    const auto image = lookprobe::snapshot (area, 1.0f, corla::Palette::background);
    EXPECT_TRUE (lookprobe::pixelIs (image, 4, 120, ambyui::Colours::zone));
    EXPECT_TRUE (lookprobe::pixelIs (image, 200, 244, corla::Palette::background));
    EXPECT_TRUE (lookprobe::pixelIs (image, 4, 400, ambyui::Colours::zone));
}

TEST_F (ScopeAreaFixture, OnlyTheSpectrumTakesTheMouse)
{
    EXPECT_EQ (area.getComponentAt (area.signal.getBounds().getCentre()), &area) << "the oscilloscope lets clicks through";
    EXPECT_EQ (area.getComponentAt (area.spectrum.getBounds().getCentre()), &area.spectrum);
}

TEST_F (ScopeAreaFixture, StartingAndStoppingTheScopes)
{
    area.startScopes();
    EXPECT_TRUE (area.signal.isTimerRunning());
    EXPECT_TRUE (area.spectrum.isTimerRunning());
    EXPECT_EQ (area.signal.getTimerInterval(), 1000 / 30);
    EXPECT_EQ (area.spectrum.getTimerInterval(), 1000 / 30);

    // Running on their own, the views pick up what the processor plays.
    fill (sine (1000.0, 48000.0));
    EXPECT_TRUE (widgettest::pumpUntil ([&] { return area.spectrum.getLevels()[85] > -1.0f; }, 10000));

    double now = 0.0;
    area.spectrum.clock = [&now] { return now; };
    area.spectrum.mouseMove (lookprobe::mouseAt (area.spectrum, { 180.0f, 60.0f }));
    now = 2500.0;
    area.spectrum.timerCallback();
    ASSERT_TRUE (area.spectrum.isReadoutShown());

    area.stopScopes();
    EXPECT_FALSE (area.signal.isTimerRunning());
    EXPECT_FALSE (area.spectrum.isTimerRunning());
    EXPECT_FALSE (area.spectrum.isHovering());
    EXPECT_FALSE (area.spectrum.isReadoutShown());
}

TEST_F (ScopeAreaFixture, Pictures)
{
    // A 440 Hz tone (A4) at -6 dBFS, the read-out on its peak.
    fill (sine (440.0, 48000.0, 0.5));
    const auto tone = picture (juce::Point<float> (30.0f + 324.0f * std::log (22.0f) / std::log (1000.0f), 100.0f));
    lookprobe::saveArtefact (tone, "ScopeArea-sine");
    expectReadout (tone, 440.0, -6.02, Label::above);

    // A full-scale 1 kHz tone: the read-out's label goes under the marker at the top.
    fill (sine (1000.0, 48000.0));
    const auto fullScale = picture (juce::Point<float> (30.0f + 324.0f * std::log (50.0f) / std::log (1000.0f), 100.0f));
    lookprobe::saveArtefact (fullScale, "ScopeArea-fullScale");
    expectReadout (fullScale, 1000.0, 0.0, Label::below);

    // An open E major chord, 300 ms after the strum; the read-out on the low E.
    fed = 0;
    feed (guitarChord (48000.0), 14400);
    const auto chord = picture (juce::Point<float> (30.0f + 324.0f * std::log (82.41f / 20.0f) / std::log (1000.0f), 100.0f));
    lookprobe::saveArtefact (chord, "ScopeArea-chord");
    expectReadout (chord, 82.41, levelNear (82.41), Label::above);
}
