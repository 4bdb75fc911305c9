#include "ui/NameField.h"

#include "corla/Fonts.h"
#include "corla/Palette.h"
#include "corla/HoverTint.h"

#include <cmath>

namespace ambyui
{
NameField::NameField()
    : juce::Label ({}, {})
{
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

int NameField::getIdealWidth() const
{
    if (getCurrentTextEditor() != nullptr)
        return editingWidth;

    return (int) std::ceil (getFont().getStringWidthFloat (getText())) + 2;
}

void NameField::paint (juce::Graphics& g)
{
    if (getCurrentTextEditor() != nullptr)
        return;

    g.setFont (getFont());
    g.setColour (corla::hoverTint (*this, corla::Palette::strong, hover.value));
    g.drawText (getText(), getLocalBounds().toFloat(), juce::Justification::centredLeft, false);
}

void NameField::mouseEnter (const juce::MouseEvent&)
{
    hover.setTarget (true);
}

void NameField::mouseExit (const juce::MouseEvent&)
{
    hover.setTarget (false);
}

void NameField::editorShown (juce::TextEditor* editor)
{
    savedText = getText();

    // No hover light while editing: off at once, not faded.
    hover.target = false;
    hover.value = 0.0f;
    hover.stopTimer();
    if (hover.onChange)
        hover.onChange();

    if (editor != nullptr)
    {
        editor->setInputFilter (new juce::TextEditor::LengthAndCharacterRestriction (maxNameLength, allowedCharacters()), true);

        editor->setColour (juce::TextEditor::backgroundColourId, corla::Palette::surface);
        editor->setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
        editor->setColour (juce::CaretComponent::caretColourId, corla::hoverGoal (*this));

        editor->setIndents (8, 0);
        editor->setJustification (juce::Justification::centredLeft);

        editor->applyFontToAllText (getFont(), true);
        editor->applyColourToAllText (editor->findColour (juce::TextEditor::textColourId), true);
        editor->selectAll();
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
    const auto trimmed = getText().trim();

    if (trimmed.isEmpty())
    {
        setText (savedText, juce::dontSendNotification);
        return;
    }

    if (trimmed != getText())
        setText (trimmed, juce::dontSendNotification);

    if (onCommit)
        onCommit (trimmed);
}
} // namespace ambyui
