/*
 * Builds each icon as a path in a box centred on (9, 9), then strokes it in the middle of a
 * rounded button. The toggle state picks the fill and the icon's base colour, the hover fade
 * shifts that colour, and the timer turns the read icon. Fade and timer only change a value and
 * ask for a repaint; paintButton reads both and builds the path afresh.
 */
#include "ui/IconButton.h"

#include "corla/Palette.h"
#include "ui/Colours.h"
#include "corla/HoverTint.h"

#include <cmath>

namespace ambyui
{
namespace
{
constexpr float pi = juce::MathConstants<float>::pi;

void addSvg (juce::Path& path, const char* svg)
{
    path.addPath (juce::Drawable::parseSVGPath (svg));
}

juce::Path gear()
{
    // One outline point relative to its tooth's centre line: d is the angle in radians, r the
    // distance from (9, 9).
    struct Tooth { float d, r; };
    // Root, tip, tip, root. The angles must rise, or the outline would cross itself; tooth 0
    // starts at about (14.4, 7.7) and climbs to (16.3, 8.0).
    constexpr Tooth profile[] { { -0.24347344f, 5.6f }, { -0.14137167f, 7.4f },
                                { 0.14137167f, 7.4f }, { 0.24347344f, 5.6f } };
    juce::Path p;
    // Lives outside both loops so that all 32 points join into one closed outline.
    bool first = true;

    for (int k = 0; k < 8; ++k)
    {
        const float phi = (float) k * pi / 4.0f;

        for (const auto& t : profile)
        {
            const juce::Point<float> point (9.0f + t.r * std::cos (phi + t.d), 9.0f + t.r * std::sin (phi + t.d));

            if (first)
                p.startNewSubPath (point);
            else
                p.lineTo (point);

            first = false;
        }
    }

    p.closeSubPath();
    p.addEllipse (6.7f, 6.7f, 4.6f, 4.6f);
    return p;
}

// Three main swings across x 0.5 to 17.5. The slower sine scales their height between 0.56 and 1,
// so the peaks differ, and y stays within 1 to 17.
juce::Path wave()
{
    juce::Path p;

    for (int i = 0; i <= 96; ++i)
    {
        const float t = (float) i / 96.0f;
        const float phi = 2.0f * pi * t;
        const float x = 0.5f + 17.0f * t;
        const float y = 9.0f - 8.0f * (0.78f + 0.22f * std::sin (1.2f * phi + 0.5f))
                                    * (0.88f * std::sin (3.0f * phi) + 0.12f * std::sin (6.0f * phi + 0.6f));
        if (i == 0)
            p.startNewSubPath (x, y);
        else
            p.lineTo (x, y);
    }

    return p;
}
} // namespace

IconButton::IconButton (Icon iconToShow, const juce::String& tooltip)
    : juce::Button (tooltip), icon (iconToShow)
{
    setTooltip (tooltip);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    hover.onChange = [this] { repaint(); };
}

// The outlines are made for stroking, and many are open lines. addSvg appends to what p already
// holds, while gear and wave replace it.
juce::Path IconButton::iconPath (Icon which)
{
    juce::Path p;

    switch (which)
    {
        case Icon::read:
            addSvg (p, "M14.6 9a5.6 5.6 0 1 1-1.64-3.96");
            addSvg (p, "M13.6 1.9v3.6h-3.6");
            break;
        case Icon::system:
            p = gear();
            break;
        case Icon::scope:
            p = wave();
            break;
        case Icon::saveFile:
            addSvg (p, "M9 2.2v8.6");
            addSvg (p, "M5.4 7.4 9 11l3.6-3.6");
            addSvg (p, "M2.6 11.6v2.6a1.2 1.2 0 0 0 1.2 1.2h10.4a1.2 1.2 0 0 0 1.2-1.2v-2.6");
            break;
        case Icon::openFile:
            addSvg (p, "M2.2 5.2v8.9a1.2 1.2 0 0 0 1.2 1.2h11.2a1.2 1.2 0 0 0 1.2-1.2V7.6a1.2 1.2 0 0 0-1.2-1.2H9.2L7.6 4H3.4a1.2 1.2 0 0 0-1.2 1.2z");
            break;
        case Icon::saveToAmp:
            p.addRoundedRectangle (1.8f, 7.6f, 14.4f, 8.6f, 1.4f);
            p.addEllipse (6.7f, 9.6f, 4.6f, 4.6f);
            addSvg (p, "M9 1.2v4.4");
            addSvg (p, "M6.9 3.6 9 5.7l2.1-2.1");
            break;
        case Icon::library:
            // Two books standing and one leaning against them.
            p.addRoundedRectangle (2.0f, 2.8f, 3.6f, 12.6f, 0.8f);
            p.addRoundedRectangle (6.8f, 2.8f, 3.6f, 12.6f, 0.8f);
            addSvg (p, "M11.6 4.3 14.9 3.4 17 14.5 13.7 15.4Z");
            break;
        case Icon::add:
            addSvg (p, "M9 3.4v11.2");
            addSvg (p, "M3.4 9h11.2");
            break;
        case Icon::more:
            // The 1.6 stroke nearly fills these 1.8 circles, so each reads as a solid dot 3.4
            // across.
            for (auto x : { 3.6f, 9.0f, 14.4f })
                p.addEllipse (x - 0.9f, 8.1f, 1.8f, 1.8f);
            break;
        case Icon::search:
            p.addEllipse (2.6f, 2.6f, 9.6f, 9.6f);
            addSvg (p, "M11.1 11.1 15.6 15.6");
            break;
        case Icon::undo:
            // An arrow that turns back to the left.
            addSvg (p, "M6.2 3 2.8 6.4l3.4 3.4");
            addSvg (p, "M2.8 6.4h7.6a4.4 4.4 0 0 1 0 8.8H6.6");
            break;
        case Icon::redo:
            addSvg (p, "M11.8 3 15.2 6.4l-3.4 3.4");
            addSvg (p, "M15.2 6.4H7.6a4.4 4.4 0 0 0 0 8.8h3.8");
            break;
        case Icon::compare:
            // Two halves of one circle: the edited sound and the stored one.
            p.addEllipse (2.6f, 2.6f, 12.8f, 12.8f);
            addSvg (p, "M9 1.4v15.2");
            break;
        case Icon::tuner:
            // A meter's arc and its needle.
            addSvg (p, "M2.2 13.4a6.8 6.8 0 0 1 13.6 0");
            addSvg (p, "M9 13.4 11.6 6.4");
            break;
    }

    return p;
}

float IconButton::strokeWidth (Icon which) noexcept
{
    switch (which)
    {
        case Icon::system: return 1.4f;
        case Icon::scope:  return 1.5f;
        case Icon::read:
        case Icon::saveFile:
        case Icon::openFile:
        case Icon::saveToAmp:
        case Icon::library:
        case Icon::add:
        case Icon::more:
        case Icon::search:
        case Icon::undo:
        case Icon::redo:
        case Icon::compare:
        case Icon::tuner:
            break;
    }

    return 1.6f;
}

// Calling this mid-spin moves the start time, so the next tick begins again near angle 0.
void IconButton::startSpin()
{
    spinStart = juce::Time::getMillisecondCounterHiRes();
    startTimerHz (60);
}

void IconButton::timerCallback()
{
    // Progress comes from the clock, not from counted ticks, so late ticks don't lengthen the
    // turn. At 150 ms t is 0.25 and eased 0.125, an angle of 45 degrees; at 450 ms it is 315.
    const double t = juce::jlimit (0.0, 1.0, (juce::Time::getMillisecondCounterHiRes() - spinStart) / spinMilliseconds);
    const double eased = t < 0.5 ? 2.0 * t * t : 1.0 - (2.0 - 2.0 * t) * (2.0 - 2.0 * t) / 2.0;
    spinAngle = (float) (eased * 2.0 * juce::MathConstants<double>::pi);

    if (t >= 1.0)
    {
        // A full turn looks the same as none; exact zero lets paintButton skip the rotation. The
        // repaint below still has to follow, to draw the icon upright.
        spinAngle = 0.0f;
        stopTimer();
    }

    repaint();
}

void IconButton::buttonStateChanged()
{
    // Disabling drops the hover light even with the pointer still over the button. A pressed
    // button counts as hovered, so the tint holds through a click.
    if (! isEnabled())
        hover.setTarget (false);
    else
        hover.setTarget (getState() == buttonOver || getState() == buttonDown);
}

void IconButton::paintButton (juce::Graphics& g, bool, bool shouldDrawButtonAsDown)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    const bool on = getToggleState();

    g.setColour (on ? Colours::buttonOn
                    : (shouldDrawButtonAsDown ? corla::Palette::surface.brighter (0.2f) : corla::Palette::surface));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 3.0f);

    // A disabled button ignores hover and toggle for its icon colour, though its fill still shows
    // the toggle state.
    const auto colour = isEnabled() ? corla::hoverTint (*this, on ? corla::Palette::strong : corla::Palette::icon, hover.value)
                                    : corla::Palette::icon.withMultipliedAlpha (0.4f);

    auto path = iconPath (icon);

    // Must come before the centring below, as the pivot (9, 9) is the icon's middle only in design
    // coordinates.
    if (icon == Icon::read && spinAngle != 0.0f)
        path.applyTransform (juce::AffineTransform::rotation (spinAngle, 9.0f, 9.0f));

    // Centres the icon without scaling it: a 30 px wide button shifts it right by 6.
    path.applyTransform (juce::AffineTransform::translation ((w - 18.0f) / 2.0f, (h - 18.0f) / 2.0f));

    g.setColour (colour);
    g.strokePath (path, juce::PathStrokeType (strokeWidth (icon), juce::PathStrokeType::curved,
                                              juce::PathStrokeType::rounded));
}
} // namespace ambyui
