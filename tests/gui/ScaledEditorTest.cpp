// The scaled window: opening size, resize limits and aspect for both base widths, the zoom badge
// (text, placement, hold and fade), reset to 100 % and the base-width change at 150 %.
#include "corla/Fonts.h"
#include "corla/Palette.h"
#include "corla/ScaledEditor.h"
#include "editor/AmbyControlEditor.h"
#include "plugin/AmbyControlProcessor.h"
#include "sim/SimulatedThr30.h"
#include "tests/TestProcessor.h"
#include "tests/gui/InertProcessor.h"
#include "ui/Colours.h"
#include "tests/gui/LookProbe.h"

#include <gmock/gmock.h>

using namespace lookprobe;

namespace
{
// The two values the window and panel read from a processor. startWide is read once, when the
// panel is constructed, so a test has to set it before it creates the editor.
struct StubProcessor : InertProcessor
{
    std::atomic<float> accentHue { 0.2f };
    bool startWide = false;

};

// The least panel the window accepts: a base size from drawerShown() and the two callbacks.
struct StubPanel : juce::Component
{
    explicit StubPanel (StubProcessor& p) : scopesShown (p.startWide) { setSize (scopesShown ? 1510 : 1100, 680); }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::darkgreen); }

    // The flag and the size are set before the callback runs, so that the window finds the new
    // base width in place when it reacts.
    void showScopes (bool shown)
    {
        scopesShown = shown;
        setSize (shown ? 1510 : 1100, 680);
        if (onBaseWidthChanged != nullptr)
            onBaseWidthChanged();
    }

    bool drawerShown() const { return scopesShown; }

    bool scopesShown;
    std::function<void()> onBaseWidthChanged;
    std::function<void()> onResetScale;
};

using Editor = corla::ScaledEditor<StubPanel, StubProcessor>;

// Looks through the direct children only and returns the first match, or nullptr when the window
// has no corner resizer.
juce::ResizableCornerComponent* findResizer (juce::Component& editor)
{
    for (auto* c : editor.getChildren())
        if (auto* r = dynamic_cast<juce::ResizableCornerComponent*> (c))
            return r;
    return nullptr;
}

/** Drags the corner resizer by (dx, dy) as a user would. */
void dragCorner (Editor& editor, int dx, int dy)
{
    juce::Component* resizer = findResizer (editor);   // its mouse handlers are public through Component
    ASSERT_NE (resizer, nullptr);
    // The drag is measured from this point inside the resizer, so the end point is the start plus
    // (dx, dy). The release uses the same end point and adds no further movement.
    const juce::Point<float> start (9.0f, 9.0f);
    resizer->mouseDown (mouseAt (*resizer, start));
    resizer->mouseDrag (dragEvent (*resizer, start, start + juce::Point<float> ((float) dx, (float) dy)));
    resizer->mouseUp (dragEvent (*resizer, start, start + juce::Point<float> ((float) dx, (float) dy)));
}

// Builds the expected text on its own, without calling the badge: badgeText (150, 2265, 1020)
// gives "150 %", a middle dot and "2265 × 1020", with two spaces on both sides of the dot.
juce::String badgeText (int percent, int w, int h)
{
    return juce::String (percent) + " %  " + juce::String::charToString (0x00b7) + "  " + juce::String (w) + " "
         + juce::String::charToString (0x00d7) + " " + juce::String (h);
}

// Calls the timer callback by hand, so hold and fade are counted in ticks and do not depend on
// real time.
void runBadgeTicks (corla::SizeBadge& badge, int n)
{
    for (int i = 0; i < n; ++i)
        badge.timerCallback();
}
} // namespace

TEST (ScaledEditor, OpensAtBaseSizeWithoutBadge)
{
    for (bool wide : { false, true })
    {
        StubProcessor processor;
        processor.startWide = wide;
        Editor editor (processor);

        EXPECT_EQ (editor.getWidth(), wide ? 1510 : 1100);
        EXPECT_EQ (editor.getHeight(), 680);
        EXPECT_FALSE (editor.badge.isVisible());
        EXPECT_TRUE (editor.initialised);
        EXPECT_TRUE (editor.panel.getTransform().isIdentity());
        EXPECT_EQ (editor.panel.getBounds(), juce::Rectangle<int> (0, 0, wide ? 1510 : 1100, 680));
        EXPECT_NE (findResizer (editor), nullptr);
        EXPECT_TRUE (editor.isResizable());
        EXPECT_EQ (&editor.getLookAndFeel(), &editor.lookAndFeel);

        // The look and feel reads the processor's hue on every call.
        processor.accentHue = 0.75f;
        EXPECT_FLOAT_EQ (editor.lookAndFeel.accentHue(), 0.75f);
    }
}

TEST (ScaledEditor, ResizeLimitsAndAspectForBothBaseWidths)
{
    // A drag distance from the opening size and the window size it must end at. The huge distances
    // run into the limits, and the others reach 150 %.
    struct Case { bool wide; int dx, dy; int w, h; };
    const Case cases[] = {
        { false, -3000, -3000, 825, 510 },
        { false, 5000, 5000, 2200, 1360 },
        { false, 550, 340, 1650, 1020 },
        { false, 0, 340, 1650, 1020 },     // height alone drags the width along
        { true, -3000, -3000, 1132, 510 },
        { true, 5000, 5000, 3020, 1360 },
        { true, 755, 340, 2265, 1020 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.wide ? "wide " : "narrow ") + juce::String (c.dx) + ", " + juce::String (c.dy));
        StubProcessor processor;
        processor.startWide = c.wide;
        Editor editor (processor);

        auto* constrainer = editor.getConstrainer();
        ASSERT_NE (constrainer, nullptr);
        EXPECT_DOUBLE_EQ (constrainer->getFixedAspectRatio(), (c.wide ? 1510.0 : 1100.0) / 680.0);
        // The limits are 75 % and 200 % of the base size: 1100 x 680 gives 825 x 510 and 2200 x
        // 1360. For the wide base 0.75 * 1510 is 1132.5, which ends up as 1132.
        EXPECT_EQ (constrainer->getMinimumWidth(), c.wide ? 1132 : 825);
        EXPECT_EQ (constrainer->getMinimumHeight(), 510);
        EXPECT_EQ (constrainer->getMaximumWidth(), c.wide ? 3020 : 2200);
        EXPECT_EQ (constrainer->getMaximumHeight(), 1360);

        dragCorner (editor, c.dx, c.dy);
        EXPECT_EQ (editor.getWidth(), c.w);
        EXPECT_EQ (editor.getHeight(), c.h);
        // The zoom follows the height, not the width: at the wide minimum 510 / 680 is exactly
        // 0.75, while 1132 / 1510 would be slightly less.
        EXPECT_FLOAT_EQ (editor.panel.getTransform().mat00, (float) c.h / 680.0f);
        EXPECT_TRUE (editor.badge.isVisible()) << "every size change shows the badge";
    }
}

TEST (ScaledEditor, BadgeTextAndPlacement)
{
    // Compared with literal UTF-8 bytes, so this check does not lean on badgeText(), which the
    // cases below use.
    EXPECT_EQ (corla::SizeBadge::textFor (1.0f, 1100, 680), juce::String (juce::CharPointer_UTF8 ("100 %  \xc2\xb7  1100 \xc3\x97 680")));

    struct Case { int w, h; int percent; };
    // The percentage also comes from the height. The processor here is narrow, so 2265 x 1020
    // reads 150 % although its width is more than twice 1100; 681 / 680 rounds to 100 %.
    for (auto c : { Case { 1650, 1020, 150 }, Case { 825, 510, 75 }, Case { 2265, 1020, 150 }, Case { 1101, 681, 100 } })
    {
        SCOPED_TRACE (c.w);
        StubProcessor processor;
        Editor editor (processor);
        editor.setSize (c.w, c.h);

        const auto expected = badgeText (c.percent, c.w, c.h);
        EXPECT_EQ (editor.badge.text, expected);

        const auto tw = juce::roundToInt (corla::Fonts::regular (12.0f).getStringWidthFloat (expected));
        // The width follows the text, but the right and bottom edges stay put: (w - tw - 38) + (tw
        // + 16) = w - 22, and (h - 28) + 22 = h - 6.
        EXPECT_EQ (editor.badge.getBounds(), juce::Rectangle<int> (c.w - tw - 38, c.h - 28, tw + 16, 22));
        EXPECT_EQ (editor.getWidth() - editor.badge.getRight(), 22);
        EXPECT_EQ (editor.getHeight() - editor.badge.getBottom(), 6);
        EXPECT_TRUE (editor.badge.isVisible());
    }
}

TEST (ScaledEditor, BadgeHoldsThirtyTicksAndFadesInNine)
{
    StubProcessor processor;
    Editor editor (processor);
    editor.setSize (1650, 1020);
    auto& badge = editor.badge;

    ASSERT_TRUE (badge.isVisible());
    EXPECT_TRUE (badge.isTimerRunning());
    // All 30 hold ticks pass at full opacity; the fade starts with the next one.
    runBadgeTicks (badge, 30);
    EXPECT_EQ (badge.alpha, 1.0f);
    EXPECT_TRUE (badge.isVisible());

    // Eight of the nine fade steps leave about 1 / 9, or 0.11, hence the bounds of 0 and 0.2.
    runBadgeTicks (badge, 8);
    EXPECT_GT (badge.alpha, 0.0f);
    EXPECT_LT (badge.alpha, 0.2f);
    EXPECT_TRUE (badge.isVisible());

    // Painted half-way through the fade: surface brighter by 0.15 at the badge's alpha.
    badge.alpha = 0.5f;
    {
        auto image = canvas (badge.getWidth(), badge.getHeight(), juce::Colours::black);
        juce::Graphics g (image);
        badge.paint (g);
        const auto expected = juce::Colours::black.overlaidWith (corla::Palette::surface.brighter (0.15f).withMultipliedAlpha (0.5f));
        EXPECT_TRUE (pixelIs (image, 3, 2, expected));
    }
    // Puts back the value that eight fade steps leave, since the paint check overwrote it. The
    // next tick is then the ninth and last.
    badge.alpha = 1.0f / 9.0f;

    badge.timerCallback();
    // Exactly zero is expected, not a small rounding remainder, and the same tick hides the badge
    // and stops its timer.
    EXPECT_EQ (badge.alpha, 0.0f);
    EXPECT_FALSE (badge.isVisible());
    EXPECT_FALSE (badge.isTimerRunning());

    // A new size change while fading gives a fresh hold at full opacity.
    editor.setSize (1100, 680);
    // 30 hold ticks and 5 of the 9 fade steps, so the badge is partly faded but still running when
    // the next resize comes.
    runBadgeTicks (badge, 35);
    editor.setSize (1650, 1020);
    EXPECT_EQ (badge.alpha, 1.0f);
    EXPECT_EQ (badge.holdTicks, 30);
}

TEST (ScaledEditor, ResetToHundredPercent)
{
    StubProcessor processor;
    Editor editor (processor);

    // Already at 100 %: no resize happens, yet the badge shows.
    ASSERT_FALSE (editor.badge.isVisible());
    // Called directly, as the panel would call it; the window has installed the callback by the
    // time the editor is constructed.
    editor.panel.onResetScale();
    EXPECT_EQ (editor.getBounds().getWidth(), 1100);
    EXPECT_TRUE (editor.badge.isVisible());
    EXPECT_EQ (editor.badge.text, badgeText (100, 1100, 680));

    editor.setBounds (30, 40, 1650, 1020);
    // 40 ticks are one more than the hold and fade together (30 + 9), so the badge is gone and the
    // reset has to bring it back.
    runBadgeTicks (editor.badge, 40);
    editor.panel.onResetScale();
    // The top left corner stays at (30, 40); only the size goes back.
    EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (30, 40, 1100, 680));
    EXPECT_TRUE (editor.panel.getTransform().isIdentity());
    EXPECT_EQ (editor.badge.text, badgeText (100, 1100, 680));
    EXPECT_EQ (editor.badge.alpha, 1.0f);

    // With the scopes shown 100 % is 1510 x 680.
    editor.panel.showScopes (true);
    editor.setSize (2265, 1020);
    editor.panel.onResetScale();
    EXPECT_EQ (editor.getWidth(), 1510);
    EXPECT_EQ (editor.getHeight(), 680);
}

TEST (ScaledEditor, BaseWidthChangeKeepsTheZoom)
{
    StubProcessor processor;
    Editor editor (processor);
    editor.setBounds (10, 20, 1650, 1020);

    editor.panel.showScopes (true);
    // The zoom of 1.5 is kept, so the new width is 1510 * 1.5 = 2265, while the height and the
    // position do not change.
    EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (10, 20, 2265, 1020));
    EXPECT_FLOAT_EQ (editor.panel.getTransform().mat00, 1.5f);
    EXPECT_EQ (editor.badge.text, badgeText (150, 2265, 1020));
    // The aspect ratio and width limits have to move to the new base along with the size, or the
    // next corner drag would pull the window back to the old shape.
    EXPECT_DOUBLE_EQ (editor.getConstrainer()->getFixedAspectRatio(), 1510.0 / 680.0);
    EXPECT_EQ (editor.getConstrainer()->getMinimumWidth(), 1132);
    EXPECT_EQ (editor.getConstrainer()->getMaximumWidth(), 3020);

    editor.panel.showScopes (false);
    EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (10, 20, 1650, 1020));
    EXPECT_EQ (editor.getConstrainer()->getMinimumWidth(), 825);

    // An odd zoom rounds the new width to the nearest pixel.
    editor.setSize (1101, 681);
    editor.panel.showScopes (true);
    // 681 / 680 * 1510 is about 1512.2, so the width becomes 1512 and the height stays at 681.
    EXPECT_EQ (editor.getWidth(), juce::roundToInt (681.0 / 680.0 * 1510.0));
    EXPECT_EQ (editor.getHeight(), 681);
}

TEST (ScaledEditor, BadgeNeverTakesClicks)
{
    StubProcessor processor;
    Editor editor (processor);
    // getComponentAt() finds nothing in a component that is not visible, so the editor has to be
    // shown first.
    editor.setVisible (true);
    editor.setSize (1650, 1020);
    ASSERT_TRUE (editor.badge.isVisible());

    const auto centre = editor.badge.getBounds().getCentre();
    auto* hit = editor.getComponentAt (centre);
    // The badge lies over this point and is visible, yet the hit goes to the panel beneath it.
    EXPECT_EQ (hit, &editor.panel);
}

//==============================================================================
TEST (AmbyControlEditor, WindowAtHundredAndHundredFiftyPercent)
{
    // Declared outside the inner block so that it outlives the editor and its scope flag can still
    // be read once the window has closed.
    testsupport::TestProcessor processor;
    processor.accentHue = 0.55f;
    {
        AmbyControlEditor editor (processor);
        EXPECT_EQ (editor.getWidth(), 1100);
        EXPECT_EQ (editor.getHeight(), 680);
        EXPECT_FALSE (editor.badge.isVisible());

        const auto at100 = snapshot (editor);
        saveArtefact (at100, "window-100");
        EXPECT_TRUE (pixelIs (at100, 500, 400, ambyui::Colours::zone));
        EXPECT_TRUE (pixelIs (at100, 5, 400, corla::Palette::background));

        editor.setSize (1650, 1020);
        const auto at150 = snapshot (editor);
        saveArtefact (at150, "window-150");
        // The same spot as at 100 %: (750, 600) / 1.5 = (500, 400). The probes at x 20 and 40 then
        // bracket the zone's left edge, which a wrongly scaled panel would shift.
        EXPECT_TRUE (pixelIs (at150, 750, 600, ambyui::Colours::zone));
        EXPECT_TRUE (pixelIs (at150, 8, 600, corla::Palette::background));
        EXPECT_TRUE (pixelIs (at150, 20, 600, corla::Palette::background)) << "base x 13 is outside the zone";
        EXPECT_TRUE (pixelIs (at150, 40, 600, ambyui::Colours::zone)) << "base x 26.7 is inside the zone";

        // The logo's double-click returns to 100 %.
        editor.panel.logo.mouseDoubleClick (mouseAt (editor.panel.logo, { 5.0f, 5.0f }, 2));
        EXPECT_EQ (editor.getWidth(), 1100);
        EXPECT_EQ (editor.badge.text, badgeText (100, 1100, 680));

        // The scope switch widens the window at the same zoom and tells the audio thread.
        editor.setSize (1650, 1020);
        editor.panel.scopeButton.onClick();
        EXPECT_EQ (editor.getWidth(), 2265);
        EXPECT_TRUE (processor.scopeEnabled.load());
        saveArtefact (snapshot (editor), "window-150-wide");
    }
    // Read after the editor's destructor has run at the end of the block; the flag was true just
    // before.
    EXPECT_FALSE (processor.scopeEnabled.load()) << "closing the window stops the scope feed";
}
