#pragma once
// The licence page shown over the About panel: a "LICENSES" title, the licence text in a
// read-only scrolling editor and a "Back" link. It closes itself on "Back" or Escape and then
// calls onClose. The text is put into the editor only when the page is first shown.

#include "corla/TextLink.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

namespace corla
{
class LicensesView : public juce::Component
{
public:
    explicit LicensesView (const juce::String& text);

    /** Shows the page from the top of the text and, when it is on screen, gives the text the
        keyboard focus so that the arrow and page keys scroll at once. The first call fills the
        editor (about 46 KB to lay out). */
    void open();

    /** Hides the page and calls onClose. */
    void close();

    void paint (juce::Graphics&) override;
    void resized() override;

    /** Escape without modifiers closes the page. Keys with the Command key held stay here; the
        scrolling keys move the text; everything else goes on to the parent. */
    bool keyPressed (const juce::KeyPress&) override;

    /** The viewport inside the editor that scrolls the text, or nullptr. */
    juce::Viewport* getTextViewport() const;

    std::function<void()> onClose;
    juce::String text;
    juce::TextEditor editor;
    TextLink backLink { "Back" };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LicensesView)
};
} // namespace corla
