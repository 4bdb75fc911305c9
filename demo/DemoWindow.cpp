#include "demo/DemoWindow.h"

#include "corla/Palette.h"

namespace ambydemo
{
DemoWindow::DemoWindow (DemoAudio::Output output)
    : juce::DocumentWindow ("Amby Control Demo", corla::Palette::background,
                            juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton),
      rig (output),
      view (rig)
{
    setUsingNativeTitleBar (true);
    setResizable (false, false);   // the editor's own corner resizes it, and the window follows
    setContentNonOwned (&view, true);

    if (auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        view.fitWithin (display->userArea.reduced (0, 40));   // room for a title bar

    centreWithSize (getWidth(), getHeight());
    setVisible (true);
}

DemoWindow::~DemoWindow()
{
    clearContentComponent();
}

void DemoWindow::closeButtonPressed()
{
    if (onClose)
        onClose();
}
} // namespace ambydemo
