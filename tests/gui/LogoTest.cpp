// The logo: loading and cutting the compiled-in artwork into letters, grouping of word parts,
// fallbacks for other artwork, hit-testing and the hover fade of the letters, and its drawing.
#include "corla/Logo.h"
#include "corla/Palette.h"
#include "CorlaAssets.h"
#include "CorlaLicenses.h"
#include "tests/gui/LookProbe.h"

#include <gmock/gmock.h>

using namespace lookprobe;
using corla::Logo;
using corla::Palette;

namespace
{
// Wraps shape markup in an SVG root with a 200 x 100 viewBox and builds a Logo from its bytes, so
// coordinates in a test's path data are the SVG units it later checks.
Logo fromSvg (const juce::String& svgBody)
{
    const auto svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 200 100\">" + svgBody + "</svg>";
    // The string owns the bytes only until this function returns, so the Logo constructor has to
    // finish reading them and may not keep the pointer.
    const auto utf8 = svg.toStdString();
    return Logo (Palette::text, utf8.data(), utf8.size());
}

juce::Point<float> centreOf (const Logo::Letter& l) { return l.path.getBounds().getCentre(); }

// Advances fades by n frames without waiting for real time: the timer callback is called by hand,
// but only on letters whose timer is running, so a letter with no fade under way is left alone.
void tick (Logo& logo, int n)
{
    for (int i = 0; i < n; ++i)
        for (auto& l : logo.letters)
            if (l->hover.isTimerRunning())
                l->hover.timerCallback();
}
} // namespace

TEST (Logo, CompiledInArtworkIsEmblemPlusWord)
{
    // ASSERT rather than EXPECT here and on the letter count: the code below indexes letters
    // directly and cannot go on without them.
    ASSERT_GT (CorlaAssets::logo_svgSize, 0);
    Logo logo (Palette::text);

    // Emblem: a ring and hub that stay still, four blades; word: D, O, R, N with their holes.
    ASSERT_EQ (logo.letters.size(), 8u);
    // The still parts are kept in core, outside letters, so code that walks the letters to fade
    // them does not reach the ring or hub.
    EXPECT_FALSE (logo.core.isEmpty());
    // The ring spans 2..98; the word ends at 350.
    EXPECT_NEAR (logo.bounds.getX(), 2.0f, 0.5f);
    EXPECT_NEAR (logo.bounds.getY(), 2.0f, 0.5f);
    EXPECT_NEAR (logo.bounds.getRight(), 350.0f, 0.5f);
    EXPECT_NEAR (logo.bounds.getBottom(), 98.0f, 0.5f);

    // Quarters in the order top-left, top-right, bottom-left, bottom-right around (50, 50).
    const juce::Point<float> c (50.0f, 50.0f);
    // Blades take indices 0 to 3 and the word follows from 4, so D is 4 and O is 5; later tests
    // rely on the same numbering.
    const auto q = [&] (size_t i) { return centreOf (*logo.letters[i]); };
    EXPECT_TRUE (q (0).x < c.x && q (0).y < c.y);
    EXPECT_TRUE (q (1).x > c.x && q (1).y < c.y);
    EXPECT_TRUE (q (2).x < c.x && q (2).y > c.y);
    EXPECT_TRUE (q (3).x > c.x && q (3).y > c.y);

    // Word letters left to right, each with its hole: the O is a ring, so its centre is empty.
    for (size_t i = 5; i < 8; ++i)
        EXPECT_GT (q (i).x, q (i - 1).x);
    // Holes depend on both contours being in one path: with the inner contour split off, the point
    // at x = 212 would count as filled.
    const auto& o = logo.letters[5]->path;
    EXPECT_FALSE (o.contains (212.0f, 50.0f)) << "the hole stays with its letter";
    EXPECT_TRUE (o.contains (191.5f, 50.0f));

    for (const auto& l : logo.letters)
    {
        // With the 18 ticks a full fade takes in the hover test, 0.3 seconds means 60 ticks a
        // second.
        EXPECT_DOUBLE_EQ (l->hover.seconds, 0.3);
        // The margin scales with the artwork: a height of 96 units gives 0.02 * 96 = 1.92 units on
        // each side of a letter's bounds.
        const auto m = 0.02f * logo.bounds.getHeight();
        EXPECT_EQ (l->hitArea, l->path.getBounds().expanded (m));
    }
}

TEST (Logo, CuttingOtherArtwork)
{
    struct Case { const char* what; juce::String body; size_t letters; bool core; };
    // Counts traced: the emblem with a word gives 4 quarters + i + 2 bars = 7, the bars sharing
    // just 1 of their 10 units of width. With the word first, the square lies across the emblem's
    // centre and becomes core, leaving 2 bars. With two quarters empty, 2 pieces + 1 bar = 3.
    const Case cases[] = {
        { "one outline: one letter", "<path d=\"M0 0 H10 V10 H0 Z M20 0 H30 V10 H20 Z\"/>", 1, false },
        { "three outlines: joined into one", "<path d=\"M0 0 H10 V10 H0 Z\"/><path d=\"M20 0 H30 V10 H20 Z\"/>"
                                              "<path d=\"M40 0 H50 V10 H40 Z\"/>", 1, false },
        // Emblem 40 x 40 with a hub and one piece per quarter; word: an i (stem and dot join),
        // a bar, and a bar that overlaps it by less than 30 % (separate letters).
        { "emblem plus word", "<path d=\"M18 18 H22 V22 H18 Z M2 2 H8 V8 H2 Z M32 2 H38 V8 H32 Z M2 32 H8 V38 H2 Z"
                              " M32 32 H38 V38 H32 Z\"/>"
                              "<path d=\"M60 12 H66 V40 H60 Z M60 2 H66 V8 H60 Z M70 12 H80 V40 H70 Z M79 12 H89 V40 H79 Z\"/>",
          7, true },
        { "word first in the document", "<path d=\"M60 12 H66 V40 H60 Z M100 12 H120 V40 H100 Z\"/>"
                                        "<path d=\"M0 0 H40 V40 H0 Z\"/>", 2, true },
        { "empty quarter makes no letter", "<path d=\"M2 2 H8 V8 H2 Z M32 32 H38 V38 H32 Z\"/>"
                                           "<path d=\"M60 12 H66 V40 H60 Z\"/>", 3, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto logo = fromSvg (c.body);
        EXPECT_EQ (logo.letters.size(), c.letters);
        EXPECT_EQ (! logo.core.isEmpty(), c.core);
    }

    // The i's dot is part of the i.
    auto logo = fromSvg (cases[2].body);
    // Index 4 is the first letter after the four quarters. Stem (y 12 to 40) and dot (y 2 to 8)
    // together span y 2 to 40, hence the height of 38.
    EXPECT_EQ (logo.letters[4]->path.getBounds(), juce::Rectangle<float> (60.0f, 2.0f, 6.0f, 38.0f));
    EXPECT_EQ (logo.bounds, juce::Rectangle<float> (2.0f, 2.0f, 87.0f, 38.0f));
}

TEST (Logo, UnreadableArtworkPaintsNothingButStillDoubleClicks)
{
    const char junk[] = "not an image at all";
    // The cases below point into this stream's buffer, so it is declared outside the block and
    // must not be written to again while they are in use.
    juce::MemoryOutputStream png;
    {
        juce::Image img (juce::Image::ARGB, 4, 4, true);
        juce::PNGImageFormat().writeImageToStream (img, png);
    }

    struct Case { const char* what; const void* data; size_t size; };
    const Case cases[] = {
        { "empty", nullptr, 0 },
        { "junk", junk, sizeof (junk) },
        { "raster image: no outlines", png.getData(), png.getDataSize() },
        { "svg without shapes", "<svg xmlns=\"http://www.w3.org/2000/svg\"></svg>", 44 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Logo logo (Palette::text, c.data, c.size);
        EXPECT_TRUE (logo.letters.empty());
        EXPECT_TRUE (logo.core.isEmpty());
        EXPECT_TRUE (logo.bounds.isEmpty());

        logo.setSize (100, 40);
        // With tolerance 0, all 100 * 40 = 4000 pixels must still be the black that snapshot lays
        // underneath; a single painted pixel fails the test.
        EXPECT_EQ (pixelsNear (snapshot (logo), { 0, 0, 100, 40 }, juce::Colours::black, 0), 4000);
        // Nothing is asserted about the move itself: it checks that hit-testing copes with an
        // empty letter list.
        logo.mouseMove (mouseAt (logo, { 50.0f, 20.0f }));
        int clicks = 0;
        logo.onDoubleClick = [&clicks] { ++clicks; };
        logo.mouseDoubleClick (mouseAt (logo, { 50.0f, 20.0f }, 2));
        EXPECT_EQ (clicks, 1);
    }
}

TEST (Logo, NearestHitAreaWins)
{
    auto logo = fromSvg ("<path d=\"M0 0 H10 V10 H0 Z M20 0 H30 V10 H20 Z\"/>"
                         "<path d=\"M0 20 H100 V30 H0 Z\"/>");   // two outlines: any letters will do
    ASSERT_GE (logo.letters.size(), 2u);
    // Clears the other hit areas so that just the two set below can match. They overlap from x = 8
    // to 10, and their centres lie at x = 5 and 13.
    for (size_t i = 2; i < logo.letters.size(); ++i)
        logo.letters[i]->hitArea = {};
    logo.letters[0]->hitArea = { 0.0f, 0.0f, 10.0f, 10.0f };
    logo.letters[1]->hitArea = { 8.0f, 0.0f, 10.0f, 10.0f };

    struct Case { float x, y; int letter; };
    // In the overlap the nearer centre wins: 8.5 is 3.5 from the first and 4.5 from the second,
    // and 9.5 is the reverse. Left and top edges belong to an area, right and bottom edges do not,
    // so x = 18 and y = 10 give -1, the result for no letter.
    for (auto c : { Case { 8.5f, 5.0f, 0 }, Case { 9.5f, 5.0f, 1 }, Case { 0.0f, 0.0f, 0 }, Case { 10.0f, 5.0f, 1 },
                    Case { 18.0f, 5.0f, -1 }, Case { 5.0f, 10.0f, -1 }, Case { -0.1f, 5.0f, -1 } })
        EXPECT_EQ (logo.letterAt ({ c.x, c.y }), c.letter) << c.x << ", " << c.y;
}

TEST (Logo, HoverLightsOneLetterAtATime)
{
    Logo logo (Palette::text);
    logo.setSize (350, 100);
    // The transform maps SVG units to component pixels and depends on the size, so it is fetched
    // after setSize.
    const auto t = logo.getLogoTransform();
    const auto onD = juce::Point<float> (133.0f, 50.0f).transformedBy (t);   // the D's stem
    const auto onO = juce::Point<float> (191.5f, 50.0f).transformedBy (t);   // the O's left side
    const auto onRing = juce::Point<float> (6.0f, 50.0f).transformedBy (t);

    const auto letterD = 4, letterO = 5;
    logo.mouseMove (mouseAt (logo, onD));
    for (int i = 0; i < (int) logo.letters.size(); ++i)
        EXPECT_EQ (logo.letters[(size_t) i]->hover.target, i == letterD);

    // Saturation and lightness are pinned but the hue is left open, so the pixel check further
    // down compares with this colour and not with a constant.
    const auto colourD = logo.letters[letterD]->hover.colour;
    EXPECT_EQ (colourD.getAlpha(), 255);
    EXPECT_NEAR (colourD.getSaturationHSL(), 0.85f, 0.02f);
    EXPECT_NEAR (colourD.getLightness(), 0.65f, 0.01f);

    tick (logo, 17);
    EXPECT_LT (logo.letters[letterD]->hover.value, 1.0f);
    tick (logo, 1);
    // Compared exactly: the fade has to land on 1 itself, which adding up 18 rounded float steps
    // would not guarantee.
    EXPECT_EQ (logo.letters[letterD]->hover.value, 1.0f);

    const auto lit = snapshot (logo);
    saveArtefact (lit, "logo-lit");
    const auto px = [] (juce::Point<float> p) { return p.roundToInt(); };
    EXPECT_TRUE (pixelIs (lit, px (onD).x, px (onD).y, colourD));
    EXPECT_TRUE (pixelIs (lit, px (onO).x, px (onO).y, Palette::text)) << "the O is at rest";
    EXPECT_TRUE (pixelIs (lit, px (onRing).x, px (onRing).y, Palette::text)) << "the ring never animates";

    // On to the O: the D fades out while the O fades in, each over 18 ticks.
    logo.mouseMove (mouseAt (logo, onO));
    EXPECT_FALSE (logo.letters[letterD]->hover.target);
    EXPECT_TRUE (logo.letters[letterO]->hover.target);
    // One call moves both letters, since both timers are running; 9 of 18 ticks puts each at 0.5,
    // so the fade is linear up to its midpoint in both directions.
    tick (logo, 9);
    EXPECT_NEAR (logo.letters[letterD]->hover.value, 0.5f, 1.0e-4f);
    EXPECT_NEAR (logo.letters[letterO]->hover.value, 0.5f, 1.0e-4f);
    tick (logo, 9);
    EXPECT_EQ (logo.letters[letterD]->hover.value, 0.0f);
    EXPECT_EQ (logo.letters[letterO]->hover.value, 1.0f);

    logo.mouseExit (mouseAt (logo, { 0.0f, 0.0f }));
    for (const auto& l : logo.letters)
        EXPECT_FALSE (l->hover.target);
}

TEST (Logo, PlacementAndScaling)
{
    Logo logo (Palette::text);
    logo.placement = juce::RectanglePlacement (juce::RectanglePlacement::xLeft | juce::RectanglePlacement::yMid);
    logo.setSize (400, 64);

    // Fitted into 400 x 64 by the outlines' height, left-aligned.
    const auto t = logo.getLogoTransform();
    // The scale is 64 / 96 = 2/3, making the 348 units of width about 232 pixels. The outlines'
    // own top-left corner (2, 2) lands on the origin, not the viewBox's.
    const auto topLeft = logo.bounds.getTopLeft().transformedBy (t);
    EXPECT_NEAR (topLeft.x, 0.0f, 0.01f);
    EXPECT_NEAR (topLeft.y, 0.0f, 0.01f);
    EXPECT_NEAR (logo.bounds.getBottomRight().transformedBy (t).y, 64.0f, 0.01f);

    // The pointer is mapped back into SVG units: the O's left side at SVG (191.5, 50).
    const auto onO = juce::Point<float> (191.5f, 50.0f).transformedBy (t);
    // The point is about (126.3, 32) in pixels. Read as SVG units without the inverse mapping, it
    // would fall left of the D's stem at 133 and miss the O.
    logo.mouseMove (mouseAt (logo, onO));
    EXPECT_TRUE (logo.letters[5]->hover.target);

    const auto image = snapshot (logo, 1.0f, Palette::background);
    saveArtefact (image, "logo-64");
    saveArtefact (snapshot (logo, 3.0f, Palette::background), "logo-64-x3");
    // At two thirds size the stroke is thin and its antialiased edge can reach into the sampled
    // pixel, so the tolerance is 40 instead of the usual 2.
    EXPECT_TRUE (pixelIs (image, juce::roundToInt (onO.x), juce::roundToInt (onO.y), Palette::text, 40));
    EXPECT_TRUE (pixelIs (image, 390, 32, Palette::background)) << "left-aligned: the right end stays empty";
}

TEST (Resources, LicenceTextIsCompiledIn)
{
    const auto text = juce::String::fromUTF8 (CorlaLicenses::thirdpartylicenses_txt, CorlaLicenses::thirdpartylicenses_txtSize);
    EXPECT_TRUE (text.contains ("JUCE"));
    EXPECT_TRUE (text.contains ("Steinberg"));
    EXPECT_TRUE (text.contains ("GNU GENERAL PUBLIC LICENSE"));
    // The embedded text must use bare line feeds; a source file converted to CRLF before the build
    // would fail here.
    EXPECT_FALSE (text.containsChar ('\r'));
}
