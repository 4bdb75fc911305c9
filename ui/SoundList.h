#pragma once
// The list of the sound library: one row of two lines per sound (its name with its group on the
// right, and a short description below), a damaged file's reason in the amber of a warning, the
// sound on the amp marked with a dot in the accent colour. It draws only the rows in view, so ten
// thousand sounds scroll as smoothly as ten. Up and down move the selection, Shift and Ctrl (Cmd)
// with a click or the arrow keys extend it; the owner hears of every change and whether the user
// made it.

#include "corla/HoverFade.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace ambyui
{
class SoundList : public juce::ListBox,
                  private juce::ListBoxModel
{
public:
    static constexpr int rowHeight = 44;

    struct Row
    {
        juce::String name;
        juce::String fileName;      // the file's name where it is not the sound's: shown after it
        juce::String group;
        juce::String description;   // or why the file is damaged
        bool damaged = false;
        bool onAmp = false;          // the sound the amp plays now, chosen here
    };

    SoundList();
    ~SoundList() override;

    using RowSource = std::function<Row (int)>;

    /** Shows count rows, each made by rowOf only when it comes into view, and selects the given
        ones, quietly: onSelectionChanged hears of it with byUser false, so that nothing is chosen
        by the update itself. */
    void setRows (int count, RowSource rowOf, juce::SparseSet<int> const& selection);

    int getRowCount() const noexcept { return count; }
    Row rowAt (int index) const { return source != nullptr && index >= 0 && index < count ? source (index) : Row(); }

    /** The text shown where there are no rows. */
    void setEmptyText (juce::String const& text);

    /** The selection changed: by the user (a click or a key), or by the owner. A right click that
        chooses the row under the pointer for its menu counts as the owner's: it plays nothing. */
    std::function<void (bool byUser)> onSelectionChanged;
    /** The one row chosen was clicked again (no key held): the user wants it once more. */
    std::function<void (int row)> onChosenAgain;
    /** Enter was pressed on the list. */
    std::function<void()> onReturn;
    /** A row was clicked with the right button (or with Ctrl on a Mac): the row and the place. */
    std::function<void (int row, juce::Point<int> screenPosition)> onMenu;

    /** The row under a point of the list, or -1. */
    int rowUnder (juce::Point<int> position) const { return getRowContainingPosition (position.x, position.y); }

    void paintOverChildren (juce::Graphics&) override;

    /** Draws one row (a function of its own so that tests and pictures may draw one). */
    static void paintRow (juce::Graphics&, Row const& row, int width, int height, bool selected, bool hovered,
                          juce::Colour accent);

private:
    // juce::ListBoxModel
    int getNumRows() override { return count; }
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool isSelected) override;
    void selectedRowsChanged (int lastRowSelected) override;
    void returnKeyPressed (int lastRowSelected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent&) override;
    juce::String getTooltipForRow (int row) override;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    juce::Colour accentColour() const;

    int count = 0;
    RowSource source;
    juce::String emptyText;
    int hoveredRow = -1;
    bool quiet = false;   // the owner changes the rows or the selection: not the user
    juce::Time changedAtPress;   // when the press that last changed the selection went down

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SoundList)
};
} // namespace ambyui
