#pragma once
// Helpers shared by the widget, editor and demo tests: pixel probing and counting with a tolerance,
// artefact output, synthesised mouse events and parking the real pointer.

#include "tests/TestWait.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace lookprobe
{
/** True when every channel of a and b differs by at most tolerance. */
inline bool near (juce::Colour a, juce::Colour b, int tolerance = 2)
{
    return std::abs ((int) a.getAlpha() - (int) b.getAlpha()) <= tolerance
        && std::abs ((int) a.getRed() - (int) b.getRed()) <= tolerance
        && std::abs ((int) a.getGreen() - (int) b.getGreen()) <= tolerance
        && std::abs ((int) a.getBlue() - (int) b.getBlue()) <= tolerance;
}

inline ::testing::AssertionResult pixelIs (const juce::Image& image, int x, int y, juce::Colour expected,
                                           int tolerance = 2)
{
    const auto actual = image.getPixelAt (x, y);
    if (near (actual, expected, tolerance))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << actual.toDisplayString (true)
                                         << ", expected " << expected.toDisplayString (true);
}

/** An opaque canvas of the given colour. */
inline juce::Image canvas (int w, int h, juce::Colour fill)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    juce::Graphics g (image);
    g.fillAll (fill);
    return image;
}

/** Renders a component at the given scale onto an opaque background. */
inline juce::Image snapshot (juce::Component& c, float scale = 1.0f, juce::Colour under = juce::Colours::black)
{
    const auto w = juce::roundToInt ((float) c.getWidth() * scale);
    const auto h = juce::roundToInt ((float) c.getHeight() * scale);
    auto image = canvas (juce::jmax (1, w), juce::jmax (1, h), under);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    c.paintEntireComponent (g, true);
    return image;
}

/** The build folder's "artefacts": the test executables live in its "tests" folder. */
inline juce::File artefactDir()
{
    auto dir = juce::File::getSpecialLocation (juce::File::currentExecutableFile)
                   .getParentDirectory().getParentDirectory().getChildFile ("artefacts");
    dir.createDirectory();
    return dir;
}

/** Writes a PNG into the artefact folder for a person to look at; never fails a test. */
inline void saveArtefact (const juce::Image& image, const juce::String& name)
{
    auto file = artefactDir().getChildFile (name + ".png");
    file.deleteFile();
    juce::FileOutputStream out (file);
    if (out.openedOk())
        juce::PNGImageFormat().writeImageToStream (image, out);
}

/** A mouse event at pos (local to target) from the main mouse source. */
inline juce::MouseEvent mouseAt (juce::Component& target, juce::Point<float> pos, int clicks = 1,
                                 juce::ModifierKeys mods = {})
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), pos, mods,
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                             &target, &target, now, pos, now, clicks, false);
}

using testwait::pump;
using testwait::pumpUntil;

/** The X server reports a warped pointer as enter, leave and motion events that arrive later;
    on a loaded machine much later. Gives them time to arrive before the test goes on, so that a
    late leave event cannot undo what the test then sends. */
inline void settlePointer() { pump (150); }

/** The real pointer waits in the screen's far corner, away from every test window, so that it
    cannot send its own enter and move events into one. */
inline void parkPointer()
{
    const auto screen = juce::Desktop::getInstance().getDisplays().getTotalBounds (true);
    juce::Desktop::setMousePosition (screen.getBottomRight() - juce::Point<int> (2, 2));
    settlePointer();
}

/** The component with this ID: root itself or any descendant, depth first; null when none. */
inline juce::Component* findById (juce::Component& root, const juce::String& id)
{
    if (root.getComponentID() == id)
        return &root;
    for (auto* child : root.getChildren())
        if (auto* found = findById (*child, id))
            return found;
    return nullptr;
}
} // namespace lookprobe

namespace lookprobe
{
/** A drag event on target: pressed at downPos, now at pos (both local). */
inline juce::MouseEvent dragEvent (juce::Component& target, juce::Point<float> downPos, juce::Point<float> pos)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), pos,
                             juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                             &target, &target, now, downPos, now, 1, true);
}

/** How many pixels of region lie within tolerance of colour. */
inline int pixelsNear (const juce::Image& image, juce::Rectangle<int> region, juce::Colour colour, int tolerance = 24)
{
    int n = 0;
    region = region.getIntersection (image.getBounds());
    for (int y = region.getY(); y < region.getBottom(); ++y)
        for (int x = region.getX(); x < region.getRight(); ++x)
            if (near (image.getPixelAt (x, y), colour, tolerance))
                ++n;
    return n;
}

/** How many pixel rows of region hold ink: rows whose brightest channel comes at least half way
    from the dimmest row's level to the brightest row's. For a line of text over a plain ground
    this is the drawn height of its glyphs. */
inline int inkRows (const juce::Image& image, juce::Rectangle<int> region)
{
    region = region.getIntersection (image.getBounds());
    std::vector<int> rowLevels;
    for (int y = region.getY(); y < region.getBottom(); ++y)
    {
        int level = 0;
        for (int x = region.getX(); x < region.getRight(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            level = juce::jmax (level, (int) c.getRed(), (int) c.getGreen(), (int) c.getBlue());
        }
        rowLevels.push_back (level);
    }

    if (rowLevels.empty())
        return 0;

    const auto [lo, hi] = std::minmax_element (rowLevels.begin(), rowLevels.end());
    const auto threshold = *lo + (*hi - *lo) / 2;
    return (int) std::count_if (rowLevels.begin(), rowLevels.end(), [threshold] (int l) { return l > threshold; });
}

/** The brightest pixel of region (by the sum of its colour channels). */
inline juce::Colour brightest (const juce::Image& image, juce::Rectangle<int> region)
{
    juce::Colour best;
    int bestSum = -1;
    region = region.getIntersection (image.getBounds());
    for (int y = region.getY(); y < region.getBottom(); ++y)
        for (int x = region.getX(); x < region.getRight(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            const auto sum = (int) c.getRed() + (int) c.getGreen() + (int) c.getBlue();
            if (sum > bestSum)
            {
                best = c;
                bestSum = sum;
            }
        }
    return best;
}
} // namespace lookprobe
