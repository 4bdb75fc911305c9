#pragma once
// The maker's logo, drawn from the compiled-in SVG as solid outlines in one colour and cut into
// pieces ("letters") that light up in a random accent under the pointer. An emblem-plus-word
// artwork is cut into the emblem's four quarters (its centre stays still) and the word's letters;
// any other artwork animates as one piece.

#include "corla/HoverFade.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <memory>
#include <vector>

namespace corla
{
class Logo : public juce::Component
{
public:
    /** The compiled-in logo in the given colour. */
    explicit Logo (juce::Colour colour);

    /** A logo from other image data (SVG text, or a raster image, which has no outlines). */
    Logo (juce::Colour colour, const void* data, size_t size);

    struct Letter
    {
        juce::Path path;                 // outline in SVG units
        juce::Rectangle<float> hitArea;  // path bounds grown by 2 % of the logo height
        HoverFade hover { 0.3 };
    };

    void paint (juce::Graphics&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;

    /** The transform that fits bounds into the component by placement. */
    juce::AffineTransform getLogoTransform() const;

    /** The letter whose hit area holds a point in SVG units (the nearest centre wins), or -1. */
    int letterAt (juce::Point<float> svgPoint) const;

    /** Splits a path at every sub-path start, keeping its winding rule. */
    static std::vector<juce::Path> splitSubPaths (const juce::Path& source);

    std::function<void()> onDoubleClick;
    std::vector<std::unique_ptr<Letter>> letters;
    juce::Path core;
    juce::Rectangle<float> bounds;
    juce::Colour colour;
    juce::RectanglePlacement placement { juce::RectanglePlacement::centred };

private:
    void load (const void* data, size_t size);
    void addLetter (const juce::Path& path);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Logo)
};
} // namespace corla
