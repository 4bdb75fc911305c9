#include "corla/LicensesView.h"

#include "corla/Fonts.h"
#include "corla/Palette.h"

namespace corla
{
LicensesView::LicensesView (const juce::String& licenceText)
    : text (licenceText)
{
    setWantsKeyboardFocus (true);

    editor.setComponentID ("licensesText");
    editor.setMultiLine (true, true);
    editor.setReadOnly (true);
    editor.setCaretVisible (false);
    editor.setScrollbarsShown (true);
    editor.setPopupMenuEnabled (false);
    editor.setScrollBarThickness (8);
    editor.setFont (Fonts::regular (12.0f));
    editor.setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    editor.setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    editor.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    editor.setColour (juce::TextEditor::shadowColourId, juce::Colours::transparentBlack);
    editor.setColour (juce::TextEditor::textColourId, Palette::text);

    // The scroll bars belong to the editor's inner viewport and take their colours from there.
    if (auto* viewport = getTextViewport())
    {
        viewport->getVerticalScrollBar().setColour (juce::ScrollBar::thumbColourId, Palette::muted);
        viewport->getHorizontalScrollBar().setColour (juce::ScrollBar::thumbColourId, Palette::muted);
    }

    backLink.setComponentID ("licensesBack");
    backLink.onClick = [this] { close(); };

    addAndMakeVisible (editor);
    addAndMakeVisible (backLink);
    setVisible (false);
}

juce::Viewport* LicensesView::getTextViewport() const
{
    for (auto* child : editor.getChildren())
        if (auto* viewport = dynamic_cast<juce::Viewport*> (child))
            return viewport;
    return nullptr;
}

void LicensesView::open()
{
    setVisible (true);
    toFront (false);

    if (editor.isEmpty())
        editor.setText (text, juce::dontSendNotification);

    // The caret stays at the top while the text is scrolled by keys, wheel or scroll bar, so
    // moving it there scrolls nothing the second time: put the view back at the top as well.
    editor.moveCaretToTop (false);
    if (auto* viewport = getTextViewport())
        viewport->setViewPosition (0, 0);

    if (isShowing())
        editor.grabKeyboardFocus();
}

void LicensesView::close()
{
    setVisible (false);

    if (onClose != nullptr)
        onClose();
}

void LicensesView::paint (juce::Graphics& g)
{
    g.fillAll (Palette::background);
    g.setFont (Fonts::medium (14.5f).withExtraKerningFactor (0.16f));
    g.setColour (Palette::strong);
    g.drawText ("LICENSES", juce::Rectangle<int> (0, 0, getWidth(), juce::jmin (getHeight(), 56)),
                juce::Justification::centred, true);
}

void LicensesView::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    const auto header = juce::jmin (h, 56);
    const auto footer = juce::jmin (h - header, 48);

    const auto backWidth = backLink.getTextWidth() + 12;
    backLink.setBounds ((w - backWidth) / 2, h - footer + (footer - 22) / 2, backWidth, 22);

    const auto textWidth = w < 640 ? juce::jmax (w - 40, 0) : 600;
    editor.setBounds ((w - textWidth) / 2, header, textWidth, h - header - footer);
}

bool LicensesView::keyPressed (const juce::KeyPress& key)
{
    if (key.isKeyCode (juce::KeyPress::escapeKey) && ! key.getModifiers().isAnyModifierKeyDown())
    {
        close();
        return true;
    }

    if (key.getModifiers().isCommandDown())
        return true;

    // A read-only juce::TextEditor hands every key but copy and select-all on, so the scrolling
    // keys arrive here from the focused editor; its viewport turns them into scrolling.
    if (auto* viewport = getTextViewport())
        if (viewport->keyPressed (key))
            return true;

    return false;
}
} // namespace corla
