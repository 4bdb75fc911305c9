#pragma once
// The reusable look and feel: JUCE's dark V4 scheme recoloured with the palette, flat controls,
// the knob face, compact tooltips and the window's corner resizer. Accents are drawn in the
// instance's hue, read through hueSource.

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

namespace corla
{
class LookAndFeel : public juce::LookAndFeel_V4
{
public:
    LookAndFeel();

    /** Returns the instance's accent hue; set once by the owner. Empty: fallbackHue is used. */
    std::function<float()> hueSource;

    /** The hue used while hueSource is empty, a whole degree chosen at construction. */
    float fallbackHue;

    /** The current accent hue, 0..1. */
    float accentHue() const;

    /** The accent colour at the given saturation: current hue, lightness 0.65, opaque. */
    juce::Colour accent (float saturation) const;

    //==============================================================================
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&,
                           bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    juce::Font getPopupMenuFont() override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown,
                       int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;

    juce::Font getLabelFont (juce::Label&) override;

    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;
    juce::Label* createSliderTextBox (juce::Slider&) override;

    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;

    void drawCornerResizer (juce::Graphics&, int w, int h, bool isMouseOver, bool isMouseDragging) override;

    /** The layout shared by the two tooltip functions. */
    juce::TextLayout layoutTooltip (const juce::String& text) const;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LookAndFeel)
};
} // namespace corla
