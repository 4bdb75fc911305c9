#pragma once
// The square icon buttons of the header and the preset strip. Icons are stroked vector outlines in
// an 18 × 18 design box; the read icon can turn once (startSpin) while the amp is being read.

#include "corla/HoverFade.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace ambyui
{
class IconButton : public juce::Button,
                   public juce::Timer
{
public:
    enum class Icon : int
    {
        read = 0,
        system = 1,
        scope = 2,
        saveFile = 3,
        openFile = 4,
        saveToAmp = 5,
        library = 6,
        add = 7,
        more = 8,
        search = 9,
        undo = 10,
        redo = 11,
        compare = 12,
        tuner = 13
    };

    static constexpr double spinMilliseconds = 600.0;

    IconButton (Icon icon, const juce::String& tooltip);

    /** Turns the icon once, slow-fast-slow, over 600 ms; a new call restarts from upright. */
    void startSpin();

    Icon getIcon() const noexcept { return icon; }
    /** The current spin angle in radians; 0 when not spinning. */
    float getSpinAngle() const noexcept { return spinAngle; }
    const corla::HoverFade& getHover() const noexcept { return hover; }

    /** The icon's outline in the 18 × 18 design box. */
    static juce::Path iconPath (Icon icon);
    /** The stroke width the icon is drawn with. */
    static float strokeWidth (Icon icon) noexcept;

    void timerCallback() override;

protected:
    void buttonStateChanged() override;
    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    Icon icon;
    corla::HoverFade hover;
    double spinStart = 0.0;
    float spinAngle = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IconButton)
};
} // namespace ambyui
