#pragma once
// The plug-in window: the main panel, scaled as a whole to the window's size.

#include "corla/ScaledEditor.h"
#include "editor/AmbyControlPanel.h"
#include "plugin/AmbyControlProcessor.h"

class AmbyControlEditor : public corla::ScaledEditor<AmbyControlPanel, AmbyControlProcessor>
{
public:
    using corla::ScaledEditor<AmbyControlPanel, AmbyControlProcessor>::ScaledEditor;
    ~AmbyControlEditor() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AmbyControlEditor)
};
