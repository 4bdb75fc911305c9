// The preset slots: mouse ranges, click versus re-click through the real `preset` parameter, and
// the active slot's background and "edited" bar.
#include "corla/Palette.h"
#include "ui/Colours.h"
#include "ui/LookAndFeel.h"
#include "ui/PresetSelector.h"
#include "tests/gui/WidgetHarness.h"

#include <gmock/gmock.h>

using namespace lookprobe;
using namespace widgettest;
using ambyui::PresetSelector;
using corla::Palette;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace
{
// `slot` is zero-based like `slotAt`, with -1 for no slot, whereas the `preset` parameter counts
// from 1.
struct RangeCase { int x, y, slot; };

// Slots lie at fractional positions, and a pixel column counts as soon as the slot covers part of
// it. Slot 1 spans 34.4 to 66.8, so columns 34 to 66 hit and 67 misses; slot 2 spans 68.8 to
// 101.2, so 68 to 101 hit. That makes some slots 33 and others 34 columns wide. The last three
// points lie just outside the top, bottom and left edges.
const RangeCase rangeCases[] = {
    { 0, 0, 0 }, { 32, 25, 0 }, { 33, 10, -1 },
    { 34, 10, 1 }, { 66, 10, 1 }, { 67, 10, -1 },
    { 68, 10, 2 }, { 101, 10, 2 }, { 102, 10, -1 },
    { 103, 10, 3 }, { 135, 10, 3 }, { 136, 10, -1 },
    { 137, 10, 4 }, { 169, 10, 4 }, { 170, 10, -1 },
    { 50, 26, -1 }, { 50, -1, -1 }, { -1, 10, -1 },
};

struct SelectorFixture : ::testing::Test
{
    SelectorFixture()
    {
        // Width 170 = 4 * 34.4 + 32.4, the right edge of the fifth slot. Height 31 = 26 for the
        // slot, 3 of space and 2 for the bar.
        selector.setSize (170, 31);
        selector.setLookAndFeel (&lookAndFeel);
        selector.onReselect = [this] { ++reselects; };
    }
    ~SelectorFixture() override { selector.setLookAndFeel (nullptr); }

    // Takes the one-based preset number and converts it to the zero-based index of `slotBounds`.
    juce::Point<int> slotCentre (int number) const
    {
        return PresetSelector::slotBounds (number - 1).getCentre().roundToInt();
    }

    // Must stay above `selector`, whose initialiser already asks the host for the parameter.
    ParameterHost host;
    FixedHue<ambyui::LookAndFeel> lookAndFeel;
    PresetSelector selector { host.parameter (ambyc::preset) };
    int reselects = 0;
};

// The bar under slot n: a 14 × 2 line 3 pixels below the slot, centred under the number.
juce::Point<int> barPixel (int number)
{
    // 16.2 is half the slot width of 32.4, and y 30 is the lower of the bar's two rows (29 and
    // 30). For slot 2: 34.4 + 16.2 = 50.6, rounded to x 51.
    return { juce::roundToInt (34.4f * (float) (number - 1) + 16.2f), 30 };
}

// A background pixel of slot n, left of its number.
juce::Point<int> slotPixel (int number)
{
    return { juce::roundToInt (34.4f * (float) (number - 1)) + 5, 13 };
}
} // namespace

TEST (PresetSelectorGeometry, SlotRanges)
{
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (PresetSelector::slotBounds (i), juce::Rectangle<float> (34.4f * (float) i, 0.0f, 32.4f, 26.0f));

    for (const auto& c : rangeCases)
        EXPECT_EQ (PresetSelector::slotAt (c.x, c.y).value_or (-1), c.slot) << "at " << c.x << ", " << c.y;
}

TEST_F (SelectorFixture, ClickSelectsAndReclickReloads)
{
    // Set before the log is attached, so this change is not among the recorded events.
    host.set (ambyc::preset, 3.0f);
    EXPECT_EQ (selector.getSelected(), 3);

    HostLog log (host.parameter (ambyc::preset));
    OnScreen screen (selector);

    screen.click (slotCentre (3));   // the active slot
    // Clicking the active slot goes through `onReselect` alone. Writing the same value again would
    // give the host a gesture without a change.
    EXPECT_EQ (reselects, 1);
    EXPECT_THAT (log.events, IsEmpty());

    screen.click (slotCentre (4));
    // The two paths exclude each other: choosing another slot writes the parameter and leaves the
    // reselect count at 1.
    EXPECT_EQ (reselects, 1);
    EXPECT_THAT (log.events, ElementsAre ("begin", "=4", "end"));
    EXPECT_EQ (selector.getSelected(), 4);

    log.events.clear();
    screen.click ({ 33, 10 });       // between slots 1 and 2
    screen.click ({ 50, 28 });       // below the slots, on the bar line
    EXPECT_EQ (reselects, 1);
    EXPECT_THAT (log.events, IsEmpty());
    EXPECT_EQ (host.get (ambyc::preset), 4.0f);
}

TEST_F (SelectorFixture, ActiveSlotBackgroundAndEditedBar)
{
    // Preset 0 matches none of the numbers 1 to 5, so neither a slot background nor a bar may
    // appear, even though the selector is marked as edited.
    struct Case { int preset; bool marked; const char* what; };
    const Case cases[] = {
        { 2, false, "slot 2 active" },
        { 2, true, "slot 2 active and edited" },
        { 5, true, "slot 5 active and edited" },
        { 0, true, "no preset, marked anyway" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        host.set (ambyc::preset, (float) c.preset);
        selector.setMarked (c.marked);
        // The backdrop is the same colour the checks expect where nothing is drawn.
        const auto image = snapshot (selector, 1.0f, Palette::background);

        for (int n = 1; n <= 5; ++n)
        {
            const bool active = (n == c.preset);
            EXPECT_TRUE (pixelIs (image, slotPixel (n).x, slotPixel (n).y, active ? Palette::surface : Palette::background))
                << "slot " << n;
            EXPECT_TRUE (pixelIs (image, barPixel (n).x, barPixel (n).y,
                                  active && c.marked ? Palette::text : Palette::background))
                << "bar " << n;
        }
    }

    // The loop ends with preset 0, so an active, edited slot is set again for the saved picture.
    host.set (ambyc::preset, 2.0f);
    selector.setMarked (true);
    saveArtefact (snapshot (selector, 3.0f, ambyui::Colours::zone), "PresetSelector");
}

TEST_F (SelectorFixture, HoverFollowsTheSlotRanges)
{
    OnScreen screen (selector);

    screen.move (slotCentre (2));
    // `slotCentre` counts from 1 and `getFade` from 0, so the second slot is fade 1.
    EXPECT_TRUE (settlesAt (selector.getFade (1), 1.0f));

    screen.move ({ 67, 10 });        // the gap: no slot lit
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE (settlesAt (selector.getFade (i), 0.0f)) << "slot " << i + 1;

    screen.move (slotCentre (5));
    EXPECT_TRUE (settlesAt (selector.getFade (4), 1.0f));
    // x 200 is beyond the 170-pixel width, so this tests leaving the component, unlike the gap at
    // x 67 above.
    screen.move ({ 200, 10 });       // leaving the selector
    EXPECT_TRUE (settlesAt (selector.getFade (4), 0.0f));
}
