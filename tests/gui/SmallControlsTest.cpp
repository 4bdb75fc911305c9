// The small controls: icon buttons (icons, disabled look, hover, the spin), the power switch and
// effect title on a real on/off parameter, check row, choice switch, battery gauge and quoting.
#include "corla/Fonts.h"
#include "corla/Palette.h"
#include "ui/BatteryIcon.h"
#include "ui/CheckRow.h"
#include "ui/ChoiceSwitch.h"
#include "ui/Colours.h"
#include "ui/EffectTitle.h"
#include "ui/IconButton.h"
#include "ui/LookAndFeel.h"
#include "ui/Quoted.h"
#include "tests/gui/WidgetHarness.h"

#include <gmock/gmock.h>

using namespace lookprobe;
using namespace widgettest;
using ambyui::IconButton;
using corla::Palette;
using ::testing::ElementsAre;

namespace
{
using Icon = IconButton::Icon;

// One row per icon. The tooltip is also the expected component name, and stroke is the expected
// line width in the icon's design units.
struct IconCase { Icon icon; const char* tooltip; float stroke; };
// A row's position here is its column in the artefact sheet of IconsStayInTheirDesignBox. That
// sheet is sized for six columns, so a seventh icon needs a wider image as well as a row.
const IconCase iconCases[] = {
    { Icon::read, "Read the amp", 1.6f },
    { Icon::system, "System settings", 1.4f },
    { Icon::scope, "Scope", 1.5f },
    { Icon::saveFile, "Save preset to file", 1.6f },
    { Icon::openFile, "Open preset file", 1.6f },
    { Icon::saveToAmp, "Save preset to the amp", 1.6f },
};

/** A pixel well inside the stroke of the save-file icon's vertical arrow shaft (x = 9 in the
    design box), in a 34 × 26 button drawn at scale 4. */
const juce::Point<int> shaftPixel { 4 * 17, 4 * 10 };

struct ControlsFixture : ::testing::Test
{
    FixedHue<ambyui::LookAndFeel> lookAndFeel { 0.3f };
    juce::Colour accent() const { return lookAndFeel.accent (0.85f); }
};
} // namespace

TEST_F (ControlsFixture, IconsStayInTheirDesignBox)
{
    // Six columns of 40 by two rows of 30 units, drawn at scale 3, so 720 × 180 pixels.
    juce::Image sheet (juce::Image::ARGB, 6 * 40 * 3, 2 * 30 * 3, true);
    juce::Graphics g (sheet);
    g.fillAll (ambyui::Colours::zone);
    g.addTransform (juce::AffineTransform::scale (3.0f));

    for (size_t i = 0; i < std::size (iconCases); ++i)
    {
        const auto& c = iconCases[i];
        SCOPED_TRACE (c.tooltip);
        const auto bounds = IconButton::iconPath (c.icon).getBounds();
        EXPECT_FALSE (bounds.isEmpty());
        EXPECT_GE (bounds.getX(), 0.0f);
        EXPECT_GE (bounds.getY(), 0.0f);
        EXPECT_LE (bounds.getRight(), 18.0f);
        EXPECT_LE (bounds.getBottom(), 18.0f);
        // The design box covers 18 × 18 = 324 square units. The floor catches an icon that fits
        // the box only because it came out tiny: 10 × 10 gives exactly 100 and fails.
        EXPECT_GT (bounds.getWidth() * bounds.getHeight(), 100.0f);
        EXPECT_FLOAT_EQ (IconButton::strokeWidth (c.icon), c.stroke);

        IconButton button (c.icon, c.tooltip);
        EXPECT_EQ (button.getTooltip(), c.tooltip);
        EXPECT_EQ (button.getName(), c.tooltip);
        EXPECT_EQ (button.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
        button.setLookAndFeel (&lookAndFeel);
        button.setSize (34, 26);

        // Upper row toggled off, lower row toggled on.
        for (int row = 0; row < 2; ++row)
        {
            button.setToggleState (row == 1, juce::dontSendNotification);
            // Restores the origin after each cell. Without it every setOrigin would add to the
            // previous one and the buttons would drift off the sheet.
            juce::Graphics::ScopedSaveState s (g);
            // Centres the 34 × 26 button in its 40 × 30 cell. The scale is already in the
            // transform, so these are unscaled units: column 2, row 1 starts at (83, 32), which is
            // pixel (249, 96).
            g.setOrigin ((int) i * 40 + 3, row * 30 + 2);
            button.paintEntireComponent (g, true);
        }
        button.setLookAndFeel (nullptr);
    }

    saveArtefact (sheet, "IconButtons");
}

TEST_F (ControlsFixture, DisabledIconButtonIsDimAndDoesNotLight)
{
    IconButton button (Icon::saveFile, "Save preset to file");
    button.setLookAndFeel (&lookAndFeel);
    button.setSize (34, 26);

    // Renders again on every call, so each check sees the button's current hover and enabled
    // state.
    auto shaft = [&] { return snapshot (button, 4.0f).getPixelAt (shaftPixel.x, shaftPixel.y); };
    EXPECT_TRUE (near (shaft(), Palette::icon));

    OnScreen screen (button);
    screen.move ({ 17, 13 });
    // The hover value has to arrive at 1 before the pixel is read, because the full accent is
    // expected only at the end of the fade.
    EXPECT_TRUE (settlesAt (button.getHover(), 1.0f));
    EXPECT_TRUE (near (shaft(), accent()));
    // x = 60 is beyond the 34-wide button, so the pointer leaves it.
    screen.move ({ 60, 13 });
    EXPECT_TRUE (settlesAt (button.getHover(), 0.0f));

    button.setEnabled (false);
    screen.move ({ 17, 13 });
    // Gives a hover fade time to run. Checked straight after the move, the value could still be 0
    // even if a disabled button did light up.
    pump (300);
    EXPECT_FLOAT_EQ (button.getHover().value, 0.0f);

    const auto dim = Palette::surface.overlaidWith (Palette::icon.withMultipliedAlpha (0.4f));
    // 0.4 × 255 = 102, which pins the strength of the dimming used in both expected blends.
    EXPECT_EQ (Palette::icon.withMultipliedAlpha (0.4f).getAlpha(), 102);
    EXPECT_TRUE (pixelIs (snapshot (button, 4.0f), shaftPixel.x, shaftPixel.y, dim));

    // Toggled on, the disabled button keeps its "on" background.
    button.setToggleState (true, juce::dontSendNotification);
    const auto on = snapshot (button, 4.0f);
    // Pixel (8, 8) at scale 4 is point (2, 2) of the button, near the corner and away from the
    // icon's strokes.
    EXPECT_TRUE (pixelIs (on, 8, 8, ambyui::Colours::buttonOn));
    EXPECT_TRUE (pixelIs (on, shaftPixel.x, shaftPixel.y, ambyui::Colours::buttonOn.overlaidWith (Palette::icon.withMultipliedAlpha (0.4f))));

    saveArtefact (on, "IconButton-disabled-on");
    button.setLookAndFeel (nullptr);
}

TEST_F (ControlsFixture, ReadIconTurnsOnceAndEndsUpright)
{
    IconButton button (Icon::read, "Read the amp");
    button.setLookAndFeel (&lookAndFeel);
    button.setSize (34, 26);
    // The reference for both later comparisons, so all three snapshots must use the same scale.
    const auto upright = snapshot (button, 2.0f);

    button.startSpin();
    std::vector<float> angles;
    const auto start = juce::Time::getMillisecondCounterHiRes();
    bool sawTilted = false;

    // pump lets the timer callbacks run. The 2000 ms limit turns a spin that never stops into a
    // failed check instead of a hung test.
    while (button.isTimerRunning() && juce::Time::getMillisecondCounterHiRes() - start < 2000.0)
    {
        pump (10);
        angles.push_back (button.getSpinAngle());
        // Compares one frame only, once the icon has turned by more than a radian (about 57
        // degrees) and clearly differs from upright.
        if (! sawTilted && button.getSpinAngle() > 1.0f)
        {
            sawTilted = true;
            EXPECT_FALSE (widgettest::sameImage (snapshot (button, 2.0f), upright));
        }
    }

    const auto elapsed = juce::Time::getMillisecondCounterHiRes() - start;
    EXPECT_FALSE (button.isTimerRunning());
    EXPECT_GE (elapsed, 590.0);
    EXPECT_LT (elapsed, 1500.0);
    EXPECT_TRUE (sawTilted);
    // Exactly zero, not just close to a full turn: the angle is reset when the spin ends.
    EXPECT_EQ (button.getSpinAngle(), 0.0f);
    EXPECT_TRUE (widgettest::sameImage (snapshot (button, 2.0f), upright));

    // One turn, never backwards, never past a full circle.
    ASSERT_GE (angles.size(), 3u);
    // The last sample is left out because it is taken after the timer has stopped, when the angle
    // is back at 0 and would look like a backward step. With three samples, only the second is
    // compared with the first.
    for (size_t i = 1; i + 1 < angles.size(); ++i)
    {
        EXPECT_GE (angles[i], angles[i - 1]);
        EXPECT_LE (angles[i], juce::MathConstants<float>::twoPi);
    }
    button.setLookAndFeel (nullptr);
}

TEST_F (ControlsFixture, PowerSwitchAndTitleFollowTheParameter)
{
    ParameterHost host;
    // Set before the title is built, so the title has to pick up its initial state from the
    // parameter.
    host.set (ambyc::reverbOn, 1.0f);

    ambyui::EffectTitle title ("REVERB", host.parameter (ambyc::reverbOn));
    title.setLookAndFeel (&lookAndFeel);
    title.setSize (140, 18);
    int toggles = 0;
    title.onToggle = [&] { ++toggles; };

    EXPECT_TRUE (title.powerSwitch.isOn());
    EXPECT_EQ (toggles, 0);
    EXPECT_EQ (title.powerSwitch.getBounds(), juce::Rectangle<int> (0, 1, 30, 16));
    EXPECT_EQ (title.powerSwitch.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));

    auto on = snapshot (title, 1.0f, ambyui::Colours::zone);
    EXPECT_TRUE (pixelIs (on, 22, 9, Palette::strong));     // thumb right
    EXPECT_TRUE (pixelIs (on, 8, 9, Palette::surface));     // track left
    // Takes the brightest value over the whole text area right of the switch, since a single pixel
    // could fall between letters or on a soft edge.
    EXPECT_GT (widgettest::brightestChannel (on, { 40, 0, 100, 18 }), 0xc0);   // title strong
    saveArtefact (snapshot (title, 3.0f, ambyui::Colours::zone), "EffectTitle-on");

    // Created after the initial set, so the log holds only what the click causes. The value change
    // must sit between begin and end for a host to record it as one gesture.
    HostLog log (host.parameter (ambyc::reverbOn));
    OnScreen screen (title);
    screen.click ({ 15, 9 });
    EXPECT_THAT (log.events, ElementsAre ("begin", "=0", "end"));
    EXPECT_FALSE (title.powerSwitch.isOn());
    EXPECT_EQ (toggles, 1);

    auto off = snapshot (title, 1.0f, ambyui::Colours::zone);
    EXPECT_TRUE (pixelIs (off, 22, 9, Palette::surface));
    EXPECT_LE (widgettest::brightestChannel (off, { 40, 0, 100, 18 }), 0x7a);  // title muted
    saveArtefact (snapshot (title, 3.0f, ambyui::Colours::zone), "EffectTitle-off");

    screen.click ({ 80, 9 });        // the text does not toggle
    EXPECT_EQ (toggles, 1);

    // No click is involved here, yet the switch follows and onToggle runs, so the callback reports
    // parameter changes from any source.
    host.set (ambyc::reverbOn, 1.0f);   // as the amplifier or the host would
    EXPECT_TRUE (title.powerSwitch.isOn());
    EXPECT_EQ (toggles, 2);

    // The 16-high switch stays centred with the half pixel dropped: (25 - 16) / 2 = 4.5 becomes 4,
    // just as (18 - 16) / 2 = 1 above.
    title.setSize (140, 25);
    EXPECT_EQ (title.powerSwitch.getY(), 4);
    title.setLookAndFeel (nullptr);
}

TEST_F (ControlsFixture, CheckRowReportsEveryClick)
{
    ambyui::CheckRow row ("Auto power off");
    row.setLookAndFeel (&lookAndFeel);
    row.setSize (200, 20);
    std::vector<bool> reports;
    row.onChange = [&] (bool ticked) { reports.push_back (ticked); };

    OnScreen screen (row);
    screen.click ({ 6, 10 });
    // A click far from the box counts too: the whole row is the target.
    screen.click ({ 100, 10 });
    screen.click ({ 6, 10 });
    EXPECT_THAT (reports, ElementsAre (true, false, true));
    EXPECT_TRUE (row.ticked);

    const auto ticked = snapshot (row, 1.0f, ambyui::Colours::zone);
    EXPECT_TRUE (pixelIs (ticked, 6, 10, Palette::strong));
    EXPECT_TRUE (pixelIs (ticked, 1, 10, Palette::surface));
    saveArtefact (snapshot (row, 3.0f, ambyui::Colours::zone), "CheckRow");

    row.ticked = false;              // the owner's update reports nothing
    EXPECT_EQ (reports.size(), 3u);
    EXPECT_TRUE (pixelIs (snapshot (row, 1.0f, ambyui::Colours::zone), 6, 10, Palette::surface));
    row.setLookAndFeel (nullptr);
}

TEST_F (ControlsFixture, ChoiceSwitchFlipsAndStaysCentred)
{
    // The expected track position is worked out from text widths, so this font has to match the
    // one the control draws its labels with.
    const auto font = corla::Fonts::regular (13.2f).withExtraKerningFactor (0.12f);

    struct Case { const char* left; const char* right; int width; };
    const Case cases[] = {
        { "Guitar", "Audio", 300 },
        { "A much longer left choice", "and an even longer right one", 120 },   // wider than the component
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.left);
        ambyui::ChoiceSwitch choice (c.left, c.right);
        choice.setLookAndFeel (&lookAndFeel);
        choice.setSize (c.width, 24);
        std::vector<bool> reports;
        choice.onChange = [&] (bool right) { reports.push_back (right); };

        const float a = font.getStringWidthFloat (c.left), b = font.getStringWidthFloat (c.right);
        // 48 is the 30-wide track plus a gap of 9 on each side. With label widths of 50 and 40 in
        // a width of 300, x0 = (300 - 138) / 2 = 81 and the track starts at 81 + 50 + 9 = 140.
        const float x0 = ((float) c.width - (a + b + 48.0f)) / 2.0f;
        const int trackX = (int) std::floor (x0 + a + 9.0f);

        // The pixels can be probed only when the track lies inside the component. Otherwise the
        // labels must have overflowed, which shows as a negative x0.
        if (trackX >= 0 && trackX + 30 <= c.width)
        {
            const auto left = snapshot (choice, 1.0f, ambyui::Colours::zone);
            EXPECT_TRUE (pixelIs (left, trackX + 8, 12, Palette::strong));
            EXPECT_TRUE (pixelIs (left, trackX + 22, 12, Palette::surface));
        }
        else
        {
            EXPECT_LT (x0, 0.0f);
        }

        choice.right = true;
        saveArtefact (snapshot (choice, 3.0f, ambyui::Colours::zone), juce::String ("ChoiceSwitch-") + juce::String (c.width));
        // Put back to left before the clicks, so that the first one reports true.
        choice.right = false;

        OnScreen screen (choice);
        screen.click ({ c.width / 2, 12 });
        screen.click ({ c.width / 2, 12 });
        EXPECT_THAT (reports, ElementsAre (true, false));
        choice.setLookAndFeel (nullptr);
    }
}

TEST (BatteryIcon, TooltipAndBars)
{
    // lit is the number of bars expected to be filled. Levels -1 and 0 both light none, so only
    // the tooltip tells an unknown charge from an empty battery.
    struct Case { int level; const char* tip; int lit; };
    const Case cases[] = {
        { -1, "Battery: unknown", 0 },
        { 0, "Battery: 0%", 0 },
        { 1, "Battery: 25%", 1 },
        { 3, "Battery: 75%", 3 },
        { 4, "Battery: 100%", 4 },
    };

    ambyui::BatteryIcon battery;
    battery.setSize (50, 20);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.level);
        battery.level = c.level;
        EXPECT_EQ (battery.getTooltip(), c.tip);

        const auto image = snapshot (battery, 1.0f, ambyui::Colours::zone);
        // Samples the bars at x = 8, 18, 28 and 38. Level 3 lights the first three and leaves the
        // one at 38 in the surface colour.
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE (pixelIs (image, 8 + 10 * i, 10, i < c.lit ? Palette::strong : Palette::surface)) << "bar " << i;
        EXPECT_TRUE (pixelIs (image, 47, 10, Palette::icon));   // the terminal
    }

    battery.level = 3;
    saveArtefact (snapshot (battery, 4.0f, ambyui::Colours::zone), "BatteryIcon");
}

TEST (Quoted, TypographicQuotationMarks)
{
    // The literal is split after the opening mark because a hex escape takes in every hex digit
    // that follows, and the C of "Clean" is one. CharPointer_UTF8 makes the String decode the
    // bytes as UTF-8.
    EXPECT_EQ (ambyui::quoted ("Clean Lead"), juce::String (juce::CharPointer_UTF8 ("\xe2\x80\x9c" "Clean Lead" "\xe2\x80\x9d")));
    EXPECT_EQ (ambyui::quoted ({}), juce::String (juce::CharPointer_UTF8 ("\xe2\x80\x9c\xe2\x80\x9d")));
    // Empty text still gets both marks, and length counts characters: two, although they take six
    // bytes in UTF-8.
    EXPECT_EQ (ambyui::quoted ({}).length(), 2);
}
