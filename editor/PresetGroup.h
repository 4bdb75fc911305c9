#pragma once
// The preset controls of the preset strip: the "PRESET" label, the five preset slots, the sound's
// name and the save-file, open-file and save-to-amp buttons. The group builds them with their
// icons, tooltips and IDs and lays them out; the panel wires their callbacks and sets the group's
// bounds from titleWidth() and the name field's ideal width.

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

    /** The group's width for the name field's current ideal width. */
    int idealWidth() const;

    void resized() override;
    void paint (juce::Graphics&) override;

    ambyui::PresetSelector selector;
    ambyui::NameField nameField;
    ambyui::IconButton saveFileButton { ambyui::IconButton::Icon::saveFile, "Save preset to file" };
    ambyui::IconButton openFileButton { ambyui::IconButton::Icon::openFile, "Open preset file" };
    ambyui::IconButton saveToAmpButton { ambyui::IconButton::Icon::saveToAmp, "Save preset to the amp" };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetGroup)
};
