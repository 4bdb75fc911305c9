#pragma once
// A clickable text, as the About panel's "Licenses" and the licence page's "Back": regular 13,
// centred, lit towards the accent under the pointer.

#include "corla/HoverFade.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

namespace corla
{
class TextLink : public juce::Component
{
public:
    explicit TextLink (const juce::String& text);

    /** The width the text needs in its font, rounded. */
    int getTextWidth() const;

    void paint (juce::Graphics&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;

    /** A release inside the link puts the hover light out at once (the link usually disappears
        under what it opens, and must not come back lit) and then calls onClick. */
    void mouseUp (const juce::MouseEvent&) override;

    static juce::Font font();

    std::function<void()> onClick;
    juce::String text;
    HoverFade hover { 0.2 };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TextLink)
};
} // namespace corla
