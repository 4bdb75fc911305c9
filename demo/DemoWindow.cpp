/*
 * Joins the rig's simulated amp and the view in one native window sized by its content, and offers
 * two probes: whether the editor has caught up with the amp, and a picture of the view.
 */
#include "demo/DemoWindow.h"

#include "corla/Palette.h"
#include "plugin/AmbyControlProcessor.h"
#include "sync/AmpSync.h"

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

    // Fitted only once the view is the content, so the window shrinks along with it.
    if (auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        view.fitWithin (display->userArea.reduced (0, 40));   // room for a title bar

    centreWithSize (getWidth(), getHeight());
    setVisible (true);
}

DemoWindow::~DemoWindow()
{
    // The view is a member and is destroyed before the base window, so it is detached first.
    clearContentComponent();
}

bool DemoWindow::showsAmpConnected()
{
    auto& sync = rig.getProcessor().getSync();
    return view.getEditor().panel.connected && sync.ampSynced.load() && ! sync.readInFlight.load();
}

bool DemoWindow::savePicture (const juce::File& file)
{
    const auto image = view.createComponentSnapshot (view.getLocalBounds());
    if (! image.isValid() || ! file.getParentDirectory().createDirectory())
        return false;

    // FileOutputStream appends to an existing file, so the old picture goes first.
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;
    return out.openedOk() && png.writeImageToStream (image, out);
}

void DemoWindow::closeButtonPressed()
{
    if (onClose)
        onClose();
}
} // namespace ambydemo
