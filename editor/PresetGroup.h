#pragma once
// The preset controls of the preset strip: the "PRESET" label, the five preset slots, the sound's
// name, the edited mark with the compare button beside it (both shown while the sound is edited),
// and the save-file, open-file and save-to-amp buttons. The group builds them with their icons,
// tooltips and IDs and lays them out; the panel wires their callbacks, gives the name its room and
// sets the group's bounds from idealWidth().

#include "ui/EditedMark.h"
#include "ui/IconButton.h"
#include "ui/NameField.h"
#include "ui/PresetSelector.h"

class AmbyControlProcessor;

class PresetGroup : public juce::Component
{
public:
    explicit PresetGroup (AmbyControlProcessor& processor);

    /** The width of the "PRESET" label, rounded up. */
    static int titleWidth();

    /** The group's width for the name field's current width, with or without the mark. */
    int idealWidth() const;
    /** The group's width without the name. */
    int fixedWidth (bool withMark) const;

    /** The widest the name may be; a longer one ends in an ellipsis. */
    void setNameRoom (int width) noexcept { nameRoom = juce::jmax (40, width); }
    int nameWidth() const { return juce::jmin (nameField.getIdealWidth(), nameRoom); }

    /** Shows or hides the edited mark and the compare button beside it. */
    void setMarkShown (bool shown);
    bool isMarkShown() const noexcept { return markShown; }

    void resized() override;
    void paint (juce::Graphics&) override;

    ambyui::PresetSelector selector;
    ambyui::NameField nameField;
    ambyui::IconButton saveFileButton { ambyui::IconButton::Icon::saveFile, "Save preset to file" };
    ambyui::IconButton openFileButton { ambyui::IconButton::Icon::openFile, "Open preset file" };
    ambyui::IconButton saveToAmpButton { ambyui::IconButton::Icon::saveToAmp, "Save preset to the amp" };
    ambyui::EditedMark editedMark;
    ambyui::IconButton compareButton { ambyui::IconButton::Icon::compare, "Compare" };

private:
    int nameRoom = 10000;
    bool markShown = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetGroup)
};
