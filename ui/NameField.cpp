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

    // No hover light while editing: off at once, not faded.
    hover.target = false;
    hover.value = 0.0f;
    hover.stopTimer();
    if (hover.onChange)
        hover.onChange();

    if (textEditor != nullptr)
    {
        textEditor->setInputFilter (new juce::TextEditor::LengthAndCharacterRestriction (maxNameLength, allowedCharacters()), true);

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
