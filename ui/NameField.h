#pragma once
// The current sound's name. A single click turns it into a text editor that takes up to 63
// printable ASCII characters, as the amp's names hold; what it leaves out of a typed or pasted
// text it says (onRefused), never silently. Committing trims the name and never commits an empty one.

#include "corla/HoverFade.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace ambyui
{
class NameField : public juce::Label
{
public:
    static constexpr int maxNameLength = 63;
    static constexpr int editingWidth = 150;

    NameField();

    /** Called with the new name when an edit is committed. */
    std::function<void (const juce::String&)> onCommit;
    /** Called with a short note when typed or pasted characters were left out: letters the amp's
        names cannot hold ("THR30II names take no “é”"), or what went beyond 63 characters. */
    std::function<void (const juce::String&)> onRefused;
    /** The note of the last text typed or pasted that lost characters; empty when the last one
        was taken whole, and when editing starts. */
    const juce::String& getRefusal() const noexcept { return refusal; }

    /** The note for characters left out: those the names cannot hold, else the length. */
    static juce::String refusalNote (const juce::String& leftOut);

    /** Called when editing starts or ends, as the ideal width changes then. */
    std::function<void()> onEditingChanged;

    /** 150 while editing, else the width of the text in the field's font, rounded up, plus 2. */
    int getIdealWidth() const;

    /** The characters a name may hold: the printable ASCII set, space to tilde. */
    static juce::String allowedCharacters();

    const corla::HoverFade& getHover() const noexcept { return hover; }

    void paint (juce::Graphics&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void enablementChanged() override;

protected:
    void editorShown (juce::TextEditor*) override;
    void editorAboutToBeHidden (juce::TextEditor*) override;
    void textWasEdited() override;

private:
    corla::HoverFade hover;
    juce::String savedText;
    juce::String refusal;

    void refuse (bool refused, const juce::String& leftOut);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NameField)
};
} // namespace ambyui
