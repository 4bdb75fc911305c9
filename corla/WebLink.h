#pragma once
// A clickable web address. It shows the address without its trailing slashes and opens it, as
// given, in the system's default web browser when the mouse is released over it.

#include "corla/HoverFade.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

namespace corla
{
class WebLink : public juce::Component
{
public:
    WebLink (const juce::String& url, float fontHeight);

    /** The address as shown: every trailing "/" removed. */
    juce::String getShownText() const;

    /** The width of the shown text in the link's font, rounded, plus 2. */
    int getTextWidth() const;

    void paint (juce::Graphics&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;

    /** Opens url when the release point lies inside the link; a press that ends outside opens
        nothing. */
    void mouseUp (const juce::MouseEvent&) override;

    /** How every link opens an address. It hands the address to the system's default browser;
        tests put their own function here so that no browser starts. */
    static std::function<bool (const juce::URL&)> openInBrowser;

    juce::String url;
    float fontHeight;
    HoverFade hover { 0.2 };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WebLink)
};
} // namespace corla
