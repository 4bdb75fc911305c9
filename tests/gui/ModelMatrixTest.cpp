// The amp-model grid: hit-testing from its geometry, clicks through the real `ampModel`
// parameter, the lit cell per family and the hover light of the cells.
#include "corla/Palette.h"
#include "ui/Colours.h"
#include "ui/LookAndFeel.h"
#include "ui/ModelMatrix.h"
#include "tests/gui/WidgetHarness.h"

#include <gmock/gmock.h>

using namespace lookprobe;
using namespace widgettest;
using ambyui::ModelMatrix;
using corla::Palette;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace
{
// Here `cell` is the flat index, row * 8 + column, and -1 stands for a point that hits no cell, so
// a miss can be compared like a hit.
struct HitCase { int x, y, cell; const char* what; };

// The points come in pairs on both sides of an edge, because an off-by-one there is what these
// rows would catch. Cell 0 spans x 90 to 156 (67 pixels), the 6-pixel gap is 157 to 162, and 163 =
// 90 + 73 starts the next column. For 309, 84: (309 - 90) / 73 = column 3 and (84 - 38) / 46 = row
// 1, so cell 8 + 3 = 11.
const HitCase hitCases[] = {
    { 90, 38, 0, "top-left pixel of Modern Clean" },
    { 156, 38, 0, "last column of the first cell" },
    { 157, 50, -1, "gap right of the first column" },
    { 162, 50, -1, "last pixel of that gap" },
    { 163, 50, 1, "first pixel of Modern Crunch" },
    { 90, 77, 0, "last row of the first cell" },
    { 120, 78, -1, "gap below the first row" },
    { 120, 83, -1, "last pixel of that gap" },
    { 90, 84, 8, "first pixel of Boutique Clean" },
    { 309, 84, 11, "Boutique Hi Gain" },
    { 667, 169, 23, "bottom-right pixel of Classic Flat" },
    { 668, 169, -1, "right of the grid" },
    { 667, 170, -1, "below the grid" },
    { 89, 38, -1, "left of the grid, on the row labels" },
    { 120, 37, -1, "above the grid, on the headers" },
};

// Splits the flat index back into row and column, so 19 becomes row 2, column 3. The result is
// both a click target and a colour sample, so the pixel checks rely on the cell's plain fill
// showing at its centre.
juce::Point<int> centreOf (int cell)
{
    return ModelMatrix::cellBounds (cell / 8, cell % 8).getCentre();
}

// The matrix is not a member: each test builds its own local one, which lets a test set the
// parameter first and means the widget is destroyed before the host and the look and feel.
struct MatrixFixture : ::testing::Test
{
    ParameterHost host;
    FixedHue<ambyui::LookAndFeel> lookAndFeel;
};
} // namespace

TEST (ModelMatrixGeometry, CellsAndGaps)
{
    // The expected pitch is cell plus gap: 67 + 6 = 73 across and 40 + 6 = 46 down.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 8; ++c)
            EXPECT_EQ (ModelMatrix::cellBounds (r, c), juce::Rectangle<int> (90 + 73 * c, 38 + 46 * r, 67, 40));

    // First and last cell together span 7 * 73 + 67 = 578 by 2 * 46 + 40 = 132, so the grid ends
    // at x 668 and y 170, the widget size checked in ShowsTheParameterAtOnce.
    EXPECT_EQ (ModelMatrix::cellBounds (0, 0).getUnion (ModelMatrix::cellBounds (2, 7)),
               juce::Rectangle<int> (90, 38, 578, 132));

    for (const auto& h : hitCases)
    {
        SCOPED_TRACE (h.what);
        const auto hit = ModelMatrix::cellAt (h.x, h.y);
        EXPECT_EQ (hit.value_or (-1), h.cell);
    }
}

TEST_F (MatrixFixture, ShowsTheParameterAtOnce)
{
    // Choice 19 = 2 * 8 + 3 must come back as family 2, character 3. Since no change follows
    // construction, the widget has to read the current value itself instead of waiting for a
    // notification.
    host.set (ambyc::ampModel, 19.0f);   // Classic Hi Gain, before the widget exists
    ModelMatrix matrix (host);
    matrix.setLookAndFeel (&lookAndFeel);

    EXPECT_EQ (matrix.getWidth(), 668);
    EXPECT_EQ (matrix.getHeight(), 170);
    EXPECT_EQ (matrix.getFamily(), 2);
    EXPECT_EQ (matrix.getCharacter(), 3);

    const auto image = snapshot (matrix);
    EXPECT_TRUE (pixelIs (image, centreOf (19).x, centreOf (19).y, ModelMatrix::familyColours[2]));
    EXPECT_TRUE (pixelIs (image, centreOf (0).x, centreOf (0).y, ambyui::Colours::cell));
    // Detached while the look and feel still exists, since JUCE expects no component to be using
    // one when it is destroyed.
    matrix.setLookAndFeel (nullptr);
}

TEST_F (MatrixFixture, LitCellTakesItsFamilyColour)
{
    // The colours are spelled out as literals, so a change to `ModelMatrix::familyColours` shows
    // up here. The choices 0, 11 and 23 fall in rows 0, 1 and 2.
    struct Case { int choice; juce::Colour colour; const char* family; };
    const Case cases[] = {
        { 0, juce::Colour (0xff75d775), "Modern (green)" },
        { 11, juce::Colour (0xff75cfd7), "Boutique (cyan)" },
        { 23, juce::Colour (0xffd77575), "Classic (red)" },
    };

    // One matrix serves the three cases, so from the second case on the test also proves that the
    // previously lit cell goes back to the plain fill.
    ModelMatrix matrix (host);
    matrix.setLookAndFeel (&lookAndFeel);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.family);
        host.set (ambyc::ampModel, (float) c.choice);
        const auto image = snapshot (matrix);

        for (int cell = 0; cell < 24; ++cell)
            EXPECT_TRUE (pixelIs (image, centreOf (cell).x, centreOf (cell).y,
                                  cell == c.choice ? c.colour : ambyui::Colours::cell))
                << "cell " << cell;

        // The current family's label and the current character's header are strong, the rest muted.
        for (int r = 0; r < 3; ++r)
        {
            // The strip left of the grid at this row's height holds the family label. A brightest
            // channel between 0x7a and 0xc0 fails either way, so strong and muted must stay
            // clearly apart.
            const int b = widgettest::brightestChannel (image, { 0, 38 + 46 * r, 86, 40 });
            if (r == c.choice / 8) EXPECT_GT (b, 0xc0) << "row " << r;
            else                   EXPECT_LE (b, 0x7a) << "row " << r;
        }
        for (int col = 0; col < 8; ++col)
        {
            // Header strips start 3 pixels left of their cells and are one pitch (73) wide, so
            // they tile without overlapping and a strong header is not read as part of its
            // neighbour.
            const int b = widgettest::brightestChannel (image, { 87 + 73 * col, 18, 73, 15 });
            if (col == c.choice % 8) EXPECT_GT (b, 0xc0) << "column " << col;
            else                     EXPECT_LE (b, 0x7a) << "column " << col;
        }
    }

    saveArtefact (snapshot (matrix, 2.0f, ambyui::Colours::zone), "ModelMatrix");
    matrix.setLookAndFeel (nullptr);
}

TEST_F (MatrixFixture, ClickSetsTheModelAsOneGesture)
{
    ModelMatrix matrix (host);
    // Attached after the widget is built, so the log holds what the clicks cause and nothing from
    // construction.
    HostLog log (host.parameter (ambyc::ampModel));
    OnScreen screen (matrix);

    screen.click (centreOf (11));
    // The value must arrive once, between one begin and one end, so a host sees a single
    // automation gesture.
    EXPECT_THAT (log.events, ElementsAre ("begin", "=11", "end"));
    EXPECT_EQ (host.get (ambyc::ampModel), 11.0f);
    EXPECT_EQ (matrix.getFamily(), 1);
    EXPECT_EQ (matrix.getCharacter(), 3);
    EXPECT_TRUE (pixelIs (snapshot (matrix), centreOf (11).x, centreOf (11).y, ModelMatrix::familyColours[1]));

    // Emptied so that the check below covers just the next four clicks. None of them may leave
    // even an empty begin/end pair.
    log.events.clear();
    screen.click (centreOf (11));   // the current model
    screen.click ({ 157, 50 });     // the gap right of the first column
    screen.click ({ 120, 78 });     // the gap below the first row
    screen.click ({ 40, 60 });      // a row label
    EXPECT_THAT (log.events, IsEmpty());
    EXPECT_EQ (host.get (ambyc::ampModel), 11.0f);
}

TEST_F (MatrixFixture, HoverLightsOneCellAndFadesOnLeaving)
{
    ModelMatrix matrix (host);
    matrix.setLookAndFeel (&lookAndFeel);
    OnScreen screen (matrix);

    screen.move (centreOf (5));
    EXPECT_TRUE (settlesAt (matrix.getFade (5), 1.0f));
    // An exact comparison without waiting: the neighbouring cell must not have started to fade at
    // all.
    EXPECT_FLOAT_EQ (matrix.getFade (4).value, 0.0f);
    EXPECT_TRUE (pixelIs (snapshot (matrix), centreOf (5).x, centreOf (5).y, Palette::surface));

    screen.move (centreOf (13));   // to another cell: the first fades out, the second in
    EXPECT_TRUE (settlesAt (matrix.getFade (5), 0.0f));
    EXPECT_TRUE (settlesAt (matrix.getFade (13), 1.0f));

    // x 700 lies beyond the 668-pixel width. The loop over all 24 cells catches a fade that is
    // left hanging, not just the one last lit.
    screen.move ({ 700, 100 });    // off the matrix
    for (int cell = 0; cell < 24; ++cell)
        EXPECT_TRUE (settlesAt (matrix.getFade (cell), 0.0f)) << "cell " << cell;
    EXPECT_TRUE (pixelIs (snapshot (matrix), centreOf (13).x, centreOf (13).y, ambyui::Colours::cell));
    matrix.setLookAndFeel (nullptr);
}
