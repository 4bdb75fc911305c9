#include "ui/NameField.h"

#include "corla/Fonts.h"
#include "corla/Palette.h"
#include "corla/HoverTint.h"
#include "ui/Quoted.h"

#include <cmath>

namespace ambyui
{
namespace
{
/** Takes what a name may hold, up to its length, and tells what it left out: letters the amp
    cannot take (tabs and line ends of a paste go without a word), or the rest beyond 63. */
struct NameFilter : juce::TextEditor::InputFilter
{
    explicit NameFilter (std::function<void (bool, const juce::String&)> onLeftOut) : leftOut (std::move (onLeftOut)) {}

    juce::String filterNewText (juce::TextEditor& editor, const juce::String& input) override
    {
        juce::String kept, refused;
        for (auto c : input)
        {
            if (c >= 0x20 && c <= 0x7e)
                kept += juce::String::charToString (c);
            else if (c >= 0xa0)   // a letter or sign, not a control
                refused += juce::String::charToString (c);
        }

        const auto room = NameField::maxNameLength - (editor.getTotalNumChars() - editor.getHighlightedRegion().getLength());
        const bool tooLong = kept.length() > juce::jmax (0, room);
        if (tooLong)
            kept = kept.substring (0, juce::jmax (0, room));

        if (leftOut != nullptr)
            leftOut (refused.isNotEmpty() || tooLong, refused);
        return kept;
    }

    std::function<void (bool, const juce::String&)> leftOut;
};
} // namespace

NameField::NameField()
    : juce::Label ({}, {})
{
    // A single click opens the editor, and losing the focus keeps the edit instead of discarding
    // it.
    setEditable (true, false, false);
    setMouseCursor (juce::MouseCursor::IBeamCursor);
    setFont (corla::Fonts::regular (13.0f).withExtraKerningFactor (0.06f));
    hover.onChange = [this] { repaint(); };
}

juce::String NameField::allowedCharacters()
{
    juce::String chars;
    chars.preallocateBytes (96);

    for (juce::juce_wchar c = 32; c <= 126; ++c)
        chars += juce::String::charToString (c);

    return chars;
}

juce::String NameField::refusalNote (const juce::String& leftOut)
{
    if (leftOut.isEmpty())
        return juce::String (maxNameLength) + " characters at most";

    // A few of them are enough to say which: the status line is short.
    const auto shown = leftOut.length() > 3 ? leftOut.substring (0, 3) + juce::String (juce::CharPointer_UTF8 ("\xe2\x80\xa6")) : leftOut;
    return "THR30II names take no " + quoted (shown);
}

void NameField::refuse (bool refused, const juce::String& leftOut)
{
    // The note is about the last text typed or pasted: one taken whole clears it.
    refusal = refused ? refusalNote (leftOut) : juce::String();
    if (auto* textEditor = getCurrentTextEditor())
        textEditor->setTooltip (refusal);
    if (refused && onRefused)
        onRefused (refusal);
}

int NameField::getIdealWidth() const
{
    if (getCurrentTextEditor() != nullptr)
        return editingWidth;

    // A text 40.3 pixels wide gives 41 + 2 = 43.
    return (int) std::ceil (getFont().getStringWidthFloat (getText())) + 2;
}

void NameField::paint (juce::Graphics& g)
{
    if (getCurrentTextEditor() != nullptr)
        return;

    g.setFont (getFont());
    g.setColour (corla::hoverTint (*this, corla::Palette::strong, hover.value));
    // A name too long for the strip ends in an ellipsis; its tooltip shows it whole.
    g.drawText (getText(), getLocalBounds().toFloat(), juce::Justification::centredLeft, true);
}

void NameField::mouseEnter (const juce::MouseEvent&)
{
    // The framework sends mouse events to disabled components too; a disabled field stays dark.
    hover.setTarget (isEnabled());
}

void NameField::mouseExit (const juce::MouseEvent&)
{
    hover.setTarget (false);
}

void NameField::enablementChanged()
{
    juce::Label::enablementChanged();

    if (! isEnabled())
        hover.setTarget (false);
}

void NameField::editorShown (juce::TextEditor* textEditor)
{
    savedText = getText();
    refusal.clear();

    // No hover light while editing: off at once, not faded.
    hover.target = false;
    hover.value = 0.0f;
    hover.stopTimer();
    if (hover.onChange)
        hover.onChange();

    if (textEditor != nullptr)
    {
        juce::Component::SafePointer<NameField> safe (this);
        textEditor->setInputFilter (new NameFilter ([safe] (bool refused, const juce::String& leftOut)
                                                    {
                                                        if (safe != nullptr)
                                                            safe->refuse (refused, leftOut);
                                                    }),
                                    true);

        textEditor->setColour (juce::TextEditor::backgroundColourId, corla::Palette::surface);
        textEditor->setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
        textEditor->setColour (juce::CaretComponent::caretColourId, corla::hoverGoal (*this));

        textEditor->setIndents (8, 0);
        textEditor->setJustification (juce::Justification::centredLeft);

        textEditor->applyFontToAllText (getFont(), true);
        textEditor->applyColourToAllText (textEditor->findColour (juce::TextEditor::textColourId), true);
        textEditor->selectAll();
    }

    if (onEditingChanged)
        onEditingChanged();
}

void NameField::editorAboutToBeHidden (juce::TextEditor*)
{
    // Runs once the editor is gone, so the ideal width is the text's again.
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<NameField> (this)]
    {
        if (safe != nullptr && safe->onEditingChanged)
            safe->onEditingChanged();
    });
}

void NameField::textWasEdited()
{
    // The label has taken over the edited text by now, so a blank one can only be undone from
    // savedText.
    const auto trimmed = getText().trim();

    if (trimmed.isEmpty())
    {
        setText (savedText, juce::dontSendNotification);
        return;
    }

    // Set before onCommit, so the field already shows the name it reports: "  Lead " becomes
    // "Lead".
    if (trimmed != getText())
        setText (trimmed, juce::dontSendNotification);

    if (onCommit)
        onCommit (trimmed);
}
} // namespace ambyui
