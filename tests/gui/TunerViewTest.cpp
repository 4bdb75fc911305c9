// The tuner: in the drawer's place, opened and closed from its button and taking turns with the
// scopes and the library; its reading of a note played through the processor (note, octave, a
// settling needle, green when in tune), nothing on silence after a short hold, the reference
// pitch; and pictures of it.
#include "corla/Palette.h"
#include "editor/AmbyControlPanel.h"
#include "tests/gui/ScopeFixture.h"
#include "tests/gui/WidgetHarness.h"

#include <cmath>

using namespace scopetest;

namespace
{
struct Tuner : ScopeFixture
{
    TunerView view { processor };

    Tuner()
    {
        view.setSize (398, 548);
        view.setVisible (true);
        setRate (48000.0);
    }

    /** Plays the frequency for a 30th of a second, then lets the tuner look, at the time now. */
    void playAndLook (double frequency, double& nowMs)
    {
        feed (sine (frequency, 48000.0, 0.3), 1600);
        nowMs += 1000.0 / 30.0;
        view.analyseNow (nowMs);
    }

    juce::Image picture()
    {
        view.setLookAndFeel (&lookAndFeel);
        auto image = lookprobe::snapshot (view, 2.0f, corla::Palette::background);
        view.setLookAndFeel (nullptr);
        return image;
    }

    /** How many pixels of the picture are the in-tune green or the off-tune amber. */
    static int pixelsOf (juce::Image const& image, juce::Colour colour)
    {
        int n = 0;
        for (int y = 0; y < image.getHeight(); y += 2)
            for (int x = 0; x < image.getWidth(); x += 2)
            {
                const auto c = image.getPixelAt (x, y);
                n += std::abs (c.getRed() - colour.getRed()) + std::abs (c.getGreen() - colour.getGreen())
                     + std::abs (c.getBlue() - colour.getBlue()) < 30 ? 1 : 0;
            }
        return n;
    }
};

const juce::Colour green { 0xff75d775 };
const juce::Colour amber { 0xffd7a675 };
} // namespace

TEST_F (Tuner, ReadsTheNoteWithASettlingNeedleAndGreenWhenInTune)
{
    double now = 0.0;
    view.analyseNow (now);
    EXPECT_FALSE (view.shownNote().has_value());

    // A low E 12 cents flat: the needle starts at its first reading and settles on the rest.
    const auto flatE = 82.4069 * std::exp2 (-12.0 / 1200.0);
    std::vector<double> needle;
    for (int i = 0; i < 12; ++i)
    {
        playAndLook (flatE, now);
        needle.push_back (view.needleCents());
    }
    ASSERT_TRUE (view.shownNote().has_value());
    EXPECT_EQ (view.shownNote()->name, "E");
    EXPECT_EQ (view.shownNote()->octave, 2);
    EXPECT_NEAR (view.needleCents(), -12.0, 0.5);
    const auto offTune = picture();
    lookprobe::saveArtefact (offTune, "tuner-flat-low-e");
    EXPECT_GT (pixelsOf (offTune, amber), 200);

    // Tuned up to the note: the needle moves towards it step by step, not at once, and turns green.
    for (int i = 0; i < 5 && view.needleCents() == needle.back(); ++i)
        playAndLook (82.4069, now);   // the look across the change may find no single note
    EXPECT_LT (view.needleCents(), -3.0) << "the needle jumped";
    EXPECT_GT (view.needleCents(), needle.back() + 1.0);
    for (int i = 0; i < 15; ++i)
        playAndLook (82.4069, now);
    EXPECT_NEAR (view.needleCents(), 0.0, 0.5);
    const auto tuned = picture();
    lookprobe::saveArtefact (tuned, "tuner-in-tune");
    EXPECT_GT (pixelsOf (tuned, green), 500);
    EXPECT_LT (pixelsOf (tuned, amber), 20);

    // Silence: the note stays for a moment as a string dies away, then goes.
    feed (silence(), 4096);
    now += 100.0;
    view.analyseNow (now);
    EXPECT_TRUE (view.shownNote().has_value());
    now += TunerView::holdMs;
    view.analyseNow (now);
    EXPECT_FALSE (view.shownNote().has_value());
    lookprobe::saveArtefact (picture(), "tuner-silent");
}

TEST_F (Tuner, TheReferencePitchMovesTheReadingAndStaysInItsRange)
{
    double now = 0.0;
    for (int i = 0; i < 20; ++i)
        playAndLook (440.0, now);
    EXPECT_NEAR (view.needleCents(), 0.0, 0.5);

    for (int i = 0; i < 4; ++i)
        view.higherButton.triggerClick();
    lookprobe::pump (50);
    EXPECT_EQ (processor.tunerReference.load(), 444.0);
    for (int i = 0; i < 20; ++i)
        playAndLook (440.0, now);
    EXPECT_NEAR (view.needleCents(), 1200.0 * std::log2 (440.0 / 444.0), 0.5);

    for (int i = 0; i < 30; ++i)
        view.lowerButton.triggerClick();
    lookprobe::pump (100);
    EXPECT_EQ (processor.tunerReference.load(), 430.0);
    EXPECT_FALSE (view.lowerButton.isEnabled());
}

TEST_F (Tuner, TakesTheDrawersPlaceInTurnWithTheScopesAndTheLibrary)
{
    processor.scopeEnabled = false;
    AmbyControlPanel p (processor);
    widgettest::OnScreen screen (p);
    auto click = [&] (juce::Component& c) { screen.click (p.getLocalPoint (&c, c.getLocalBounds().getCentre())); };

    click (p.tunerButton);
    EXPECT_TRUE (p.tunerShown);
    EXPECT_TRUE (p.tunerButton.getToggleState());
    EXPECT_TRUE (p.tunerView.isVisible());
    EXPECT_TRUE (processor.scopeEnabled.load()) << "the tuner reads the scope ring";
    EXPECT_EQ (p.getWidth(), 1510);
    EXPECT_EQ (p.tunerView.getBounds(), juce::Rectangle<int> (1092, 112, 398, 548));
    lookprobe::saveArtefact (lookprobe::snapshot (p, 1.0f, corla::Palette::background), "panel-tuner");

    click (p.scopeButton);
    EXPECT_TRUE (p.scopesShown);
    EXPECT_FALSE (p.tunerShown);
    EXPECT_FALSE (p.tunerView.isVisible());
    EXPECT_FALSE (p.tunerButton.getToggleState());
    EXPECT_TRUE (processor.scopeEnabled.load());

    click (p.tunerButton);
    EXPECT_TRUE (p.tunerShown);
    EXPECT_FALSE (p.scopesShown);
    EXPECT_FALSE (p.scopeArea.isVisible());
    EXPECT_FALSE (p.scopeArea.signal.isTimerRunning());

    click (p.libraryButton);
    EXPECT_TRUE (p.libraryShown);
    EXPECT_FALSE (p.tunerShown);
    EXPECT_FALSE (processor.scopeEnabled.load()) << "nothing reads the ring under the library";

    click (p.tunerButton);
    EXPECT_FALSE (p.libraryShown);
    EXPECT_FALSE (p.libraryDrawer.isVisible());
    click (p.tunerButton);
    EXPECT_FALSE (p.tunerShown);
    EXPECT_EQ (p.getWidth(), 1100);
    EXPECT_FALSE (processor.scopeEnabled.load());

    // The tuner's button stands in the header, between the set list's steps and the title, clear
    // of the preset strip (which is full).
    EXPECT_LE (p.tunerButton.getBottom(), 54);
    EXPECT_GT (p.tunerButton.getX(), p.setListStrip.getRight());
}
