/*
 * Lays out one row of preset controls whose width depends on its content: the label, the name's
 * current width and whether the edited mark is shown. The width methods and resized() rely on the
 * same offsets, so a change to one must be made in the other. Nothing here resizes the group:
 * after the name or the mark changes, the owner has to set new bounds from idealWidth().
 */
#include "editor/PresetGroup.h"

#include "corla/Fonts.h"
#include "corla/Palette.h"
#include "editor/ParameterBinding.h"
#include "thr/Slots.h"

#include <cmath>
#include <initializer_list>

namespace
{
const char* const titleText = "PRESET";

/** The mark and the compare button after the name: gap, mark, gap, button. */
constexpr int markRoom = 8 + ambyui::EditedMark::width + 4 + 34;

juce::Font titleFont()
{
    return corla::Fonts::medium (14.5f).withExtraKerningFactor (0.16f);
}
} // namespace

PresetGroup::PresetGroup (AmbyControlProcessor& processor)
    : selector (parameterOf (processor, ambyc::preset))
{
    selector.setComponentID ("presetSelector");
    selector.setSize (170, 31);
    nameField.setComponentID ("soundName");
    saveFileButton.setComponentID ("saveFileButton");
    openFileButton.setComponentID ("openFileButton");
    saveToAmpButton.setComponentID ("saveToAmpButton");
    editedMark.setComponentID ("editedMark");
    compareButton.setComponentID ("compareButton");

    for (auto* c : std::initializer_list<juce::Component*> { &selector, &nameField, &saveFileButton,
                                                             &openFileButton, &saveToAmpButton })
        addAndMakeVisible (c);
    // Added hidden, to match markShown starting as false; setMarkShown (false) would return early
    // and not hide them.
    addChildComponent (editedMark);
    addChildComponent (compareButton);
}

void PresetGroup::setMarkShown (bool shown)
{
    if (shown == markShown)
        return;
    markShown = shown;
    editedMark.setVisible (shown);
    compareButton.setVisible (shown);
}

int PresetGroup::fixedWidth (bool withMark) const
{
    // 332 is the sum of the fixed parts in resized(): 194 from the label's end to the name (gap
    // 12, selector 170, gap 12) and 138 after it (104 + 34, the right edge of the last button).
    return titleWidth() + 332 + (withMark ? markRoom : 0);
}

int PresetGroup::titleWidth()
{
    return (int) std::ceil (titleFont().getStringWidthFloat (titleText));
}

int PresetGroup::idealWidth() const
{
    return fixedWidth (markShown) + nameWidth();
}

void PresetGroup::resized()
{
    const auto t = titleWidth();
    const auto name = nameWidth();

    selector.setBounds (t + 12, 0, 170, 31);
    nameField.setBounds (t + 194, 0, name, 26);

    // x is the right edge of what stands before the file buttons, so they move right by markRoom
    // when the mark is shown.
    auto x = t + 194 + name;
    if (markShown)
    {
        editedMark.setBounds (x + 8, 0, ambyui::EditedMark::width, 26);
        compareButton.setBounds (x + 8 + ambyui::EditedMark::width + 4, 0, 34, 26);
        x += markRoom;
    }
    saveFileButton.setBounds (x + 24, 0, 34, 26);
    openFileButton.setBounds (x + 64, 0, 34, 26);
    saveToAmpButton.setBounds (x + 104, 0, 34, 26);
}

void PresetGroup::paint (juce::Graphics& g)
{
    g.setFont (titleFont());
    g.setColour (corla::Palette::strong);
    g.drawText (titleText, juce::Rectangle<float> (0.0f, 0.0f, (float) (titleWidth() + 2), 26.0f),
                juce::Justification::centredLeft, false);
}
