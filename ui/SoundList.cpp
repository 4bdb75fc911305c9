/*
 * Draws a scrolling, multi-select list of sounds and turns selection changes, clicks and the
 * return key into calls to the owner's callbacks. The list is its own model: setRows stores a
 * count and a row source, and painting and tooltips fetch a row through rowAt when they need it.
 * The selection and click handlers share changedAtPress, which tells a click that chose a row from
 * one on a row already chosen. The mouse handlers keep hoveredRow for the painting to read.
 */
#include "ui/SoundList.h"

#include "corla/Fonts.h"
#include "corla/LookAndFeel.h"
#include "corla/Palette.h"
#include "ui/Colours.h"

namespace ambyui
{
namespace
{
const juce::Colour warning { 0xffd7a675 };   // the amber of a warning, as the status line's

juce::Font nameFont() { return corla::Fonts::medium (14.0f); }
juce::Font groupFont() { return corla::Fonts::regular (11.0f).withExtraKerningFactor (0.08f); }
juce::Font descriptionFont() { return corla::Fonts::regular (12.0f); }
} // namespace

SoundList::SoundList()
    : juce::ListBox ("sounds")
{
    setModel (this);
    setRowHeight (rowHeight);
    setMultipleSelectionEnabled (true);   // Ctrl (Cmd) and Shift, with a click or the arrow keys
    setClickingTogglesRowSelection (false);
    setOutlineThickness (0);
    setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    setColour (juce::ListBox::outlineColourId, juce::Colours::transparentBlack);
    getVerticalScrollBar().setColour (juce::ScrollBar::thumbColourId, corla::Palette::muted.withAlpha (0.55f));
    getVerticalScrollBar().setColour (juce::ScrollBar::trackColourId, juce::Colours::transparentBlack);
    getViewport()->setScrollBarThickness (8);
    getViewport()->setScrollBarsShown (true, false);
    setWantsKeyboardFocus (true);
    // The row components receive the mouse events, so the list listens to its nested children too,
    // and mouseMove and mouseExit must convert positions to the list's own coordinates.
    addMouseListener (this, true);   // the hover light follows the pointer over the rows
}

SoundList::~SoundList()
{
    removeMouseListener (this);
    // Cleared while this object is still whole, so that the base destructor cannot call back into
    // a model that is already gone.
    setModel (nullptr);
}

// The count must be set before updateContent, which asks the model for it, and the selection comes
// after, because the list cuts it to the rows it knows. If the list shrinks, updateContent itself
// reports the dropped selection; quiet makes selectedRowsChanged pass false for that. A negative
// rowCount gives an empty list.
void SoundList::setRows (int rowCount, RowSource rowOf, juce::SparseSet<int> const& selection)
{
    const juce::ScopedValueSetter<bool> owner (quiet, true);
    count = juce::jmax (0, rowCount);
    source = std::move (rowOf);
    hoveredRow = -1;
    updateContent();
    setSelectedRows (selection, juce::dontSendNotification);
    repaint();
}

void SoundList::setEmptyText (juce::String const& text)
{
    if (text != emptyText)
    {
        emptyText = text;
        repaint();
    }
}

juce::Colour SoundList::accentColour() const
{
    if (auto* lf = dynamic_cast<corla::LookAndFeel*> (&getLookAndFeel()))
        return lf->accent (0.85f);
    return corla::Palette::iconHover;
}

// Drawn over the children because the viewport covers the list. This replaces the base class's
// outline drawing, which the outline thickness of 0 leaves with nothing to do.
void SoundList::paintOverChildren (juce::Graphics& g)
{
    if (count > 0 || emptyText.isEmpty())
        return;

    g.setColour (corla::Palette::muted);
    g.setFont (corla::Fonts::regular (13.0f));
    g.drawFittedText (emptyText, getLocalBounds().reduced (24, 0).withTrimmedTop (40).withHeight (60),
                      juce::Justification::centredTop, 3);
}

void SoundList::paintRow (juce::Graphics& g, Row const& row, int width, int height, bool selected, bool hovered,
                          juce::Colour accent)
{
    const auto w = (float) width, h = (float) height;

    if (selected || hovered)
    {
        g.setColour (selected ? Colours::buttonOn : corla::Palette::surface.withAlpha (0.6f));
        g.fillRoundedRectangle (0.0f, 1.0f, w, h - 2.0f, 4.0f);
    }
    if (selected)
    {
        g.setColour (accent);
        g.fillRoundedRectangle (0.0f, 7.0f, 3.0f, h - 14.0f, 1.5f);
    }

    const float left = 14.0f;
    auto nameRight = w - 10.0f;

    if (row.group.isNotEmpty())
    {
        const auto font = groupFont();
        const auto groupText = row.group.toUpperCase();
        // The group takes at most 42% of the row, so the name keeps some room. At a width of 300 a
        // long group gets 126 pixels, nameRight becomes 290 - 136 = 154, and the name has 140
        // pixels from left.
        const auto groupWidth = juce::jmin (font.getStringWidthFloat (groupText) + 2.0f, w * 0.42f);
        g.setFont (font);
        g.setColour (corla::Palette::muted);
        g.drawText (groupText, juce::Rectangle<float> (w - 10.0f - groupWidth, 6.0f, groupWidth, 18.0f),
                    juce::Justification::centredRight, true);
        nameRight -= groupWidth + 10.0f;
    }

    if (row.onAmp)
    {
        // The dot spans 6 to 11 pixels, between the selection bar, which ends at 3, and the text
        // at 14.
        g.setColour (accent);
        g.fillEllipse (left - 8.0f, 12.5f, 5.0f, 5.0f);
    }

    g.setFont (nameFont());
    g.setColour (row.damaged ? corla::Palette::text : corla::Palette::strong);
    const auto nameArea = juce::Rectangle<float> (left, 5.0f, juce::jmax (0.0f, nameRight - left), 20.0f);
    g.drawText (row.name, nameArea, juce::Justification::centredLeft, true);
    // A name that fills its area makes the shift equal to the whole width, which leaves the file
    // name no space.
    if (row.fileName.isNotEmpty())
    {
        // The file's own name, after the sound's, where they differ.
        const auto shift = juce::jmin (nameArea.getWidth(), nameFont().getStringWidthFloat (row.name) + 8.0f);
        g.setFont (groupFont());
        g.setColour (corla::Palette::muted);
        g.drawText ("FILE " + row.fileName, nameArea.withTrimmedLeft (shift), juce::Justification::centredLeft, true);
    }

    g.setFont (descriptionFont());
    g.setColour (row.damaged ? warning : corla::Palette::muted);
    g.drawText (row.damaged ? "damaged: " + row.description : row.description,
                juce::Rectangle<float> (left, 24.0f, juce::jmax (0.0f, w - left - 10.0f), 16.0f),
                juce::Justification::centredLeft, true);
}

void SoundList::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool isSelected)
{
    // A list box may ask for rows past the end to fill its height, so these are left blank and
    // never reach rowAt.
    if (row >= 0 && row < count)
        paintRow (g, rowAt (row), width, height, isSelected, row == hoveredRow, accentColour());
}

void SoundList::selectedRowsChanged (int)
{
    // The list selects the row under a right click before it says that it was clicked: the
    // button held down now tells that the row is chosen for its menu, not to be played.
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto buttons = source.getCurrentModifiers();
    const bool forMenu = buttons.isPopupMenu();
    // The press time is kept for listBoxItemClicked. If a press at 1000 ms selects row 3, its
    // click carries the same time and is no repeat; a press at 1800 ms on that row changes
    // nothing, the times differ, and onChosenAgain is called. Arrow keys with no button held leave
    // the time alone.
    if (buttons.isAnyMouseButtonDown())
        changedAtPress = source.getLastMouseDownTime();   // this press chose something
    if (onSelectionChanged != nullptr)
        onSelectionChanged (! quiet && ! forMenu);
}

void SoundList::returnKeyPressed (int)
{
    if (onReturn != nullptr)
        onReturn();
}

void SoundList::listBoxItemClicked (int row, const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu())
    {
        if (onMenu != nullptr)
            onMenu (row, e.getScreenPosition());
        return;
    }
    // A plain click on the one row chosen, which the click did not choose: once more.
    if (e.mouseWasClicked() && changedAtPress != e.mouseDownTime && ! e.mods.isCommandDown() && ! e.mods.isShiftDown()
        && getNumSelectedRows() == 1 && isRowSelected (row) && onChosenAgain != nullptr)
        onChosenAgain (row);
}


juce::String SoundList::getTooltipForRow (int row)
{
    if (row < 0 || row >= count)
        return {};
    const auto r = rowAt (row);
    // A name or a description too long for the row is read in full here.
    const auto file = r.fileName.isNotEmpty() ? "\nFile: " + r.fileName : juce::String();
    return r.damaged ? r.name + ": " + r.description : r.name + file + "\n" + r.description;
}

void SoundList::mouseMove (const juce::MouseEvent& e)
{
    const auto row = rowUnder (e.getEventRelativeTo (this).getPosition());
    if (row != hoveredRow)
    {
        if (hoveredRow >= 0)
            repaintRow (hoveredRow);
        hoveredRow = row;
        if (hoveredRow >= 0)
            repaintRow (hoveredRow);
    }
}

void SoundList::mouseExit (const juce::MouseEvent& e)
{
    // Crossing from one row to the next also sends an exit, so the light is dropped only when the
    // pointer is outside the whole list.
    if (! getLocalBounds().contains (e.getEventRelativeTo (this).getPosition()) && hoveredRow >= 0)
    {
        repaintRow (hoveredRow);
        hoveredRow = -1;
    }
}

} // namespace ambyui
