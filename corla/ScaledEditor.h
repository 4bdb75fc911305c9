#pragma once
// A plug-in window that lays its panel out at a fixed base size and scales it as a whole to the
// window's size. The window keeps the panel's aspect ratio, can be resized by the host and by a
// corner resizer, and shows a zoom badge after every size change.
//
// The Panel type needs: a constructor taking the Processor by reference; bool drawerShown() (base
// width 1510 while a drawer is open beside the panel, else 1100; the base height is always 680);
// std::function<void()> members onBaseWidthChanged (called after the panel opened or closed its
// drawer and resized itself) and
// onResetScale (called when the user asks for 100 %). The Processor needs an atomic float
// accentHue in 0..1.

#include "corla/LookAndFeel.h"
#include "corla/Palette.h"
#include "corla/SizeBadge.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace corla
{
template <typename Panel, typename Processor>
class ScaledEditor : public juce::AudioProcessorEditor
{
public:
    static constexpr int baseHeight = 680;
    static constexpr int narrowWidth = 1100;
    static constexpr int wideWidth = 1510;

    explicit ScaledEditor (Processor& p)
        : juce::AudioProcessorEditor (p),
          panel (p)
    {
        badge.setVisible (false);
        badge.setInterceptsMouseClicks (false, false);

        lookAndFeel.hueSource = [&p] { return p.accentHue.load(); };

        setLookAndFeel (&lookAndFeel);
        addAndMakeVisible (panel);

        setResizable (true, true);
        applyLimits (baseWidth());

        panel.onBaseWidthChanged = [this] { baseWidthChanged(); };
        panel.onResetScale = [this] { resetScale(); };

        addChildComponent (badge);

        setBounds (getX(), getY(), baseWidth(), baseHeight);
        initialised = true;
    }

    ~ScaledEditor() override
    {
        setLookAndFeel (nullptr);
    }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (Palette::background);
    }

    void resized() override
    {
        const auto scale = (float) getHeight() / (float) baseHeight;
        panel.setTransform (juce::AffineTransform::scale (scale));
        badge.update (getLocalBounds(), scale, initialised);
    }

    /** The panel's base width: 1510 with a drawer shown, else 1100. */
    int baseWidth() const { return panel.drawerShown() ? wideWidth : narrowWidth; }

    /** Back to 100 %; shows the badge even when the size does not change. */
    void resetScale()
    {
        setBounds (getX(), getY(), baseWidth(), baseHeight);
        resized();
    }

    /** The panel changed its base width: keep the zoom, change only the window's width. */
    void baseWidthChanged()
    {
        const auto w = baseWidth();
        const auto h = getHeight();
        applyLimits (w);
        setBounds (getX(), getY(),
                   juce::roundToInt ((double) h / baseHeight * w),
                   juce::roundToInt ((double) h / baseHeight * baseHeight));
        resized();
    }

    LookAndFeel lookAndFeel;
    Panel panel;
    SizeBadge badge;
    bool initialised = false;

private:
    void applyLimits (int w)
    {
        const auto ratio = juce::jmax (0.0, (double) w / (double) baseHeight);
        getConstrainer()->setFixedAspectRatio (ratio);
        setResizeLimits (3 * w / 4, 510, 2 * w, 1360);
        getConstrainer()->setFixedAspectRatio (ratio);
    }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScaledEditor)
};
} // namespace corla
