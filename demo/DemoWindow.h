#pragma once
// The demo's desktop window, "Amby Control Demo": the simulated amp and its Amby Control (the rig)
// and the view that shows the plug-in's editor beside the amp-side strip. The window takes the
// view's size whenever the editor changes its own.

#include "demo/DemoLibrary.h"
#include "demo/DemoRig.h"
#include "demo/DemoView.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace ambydemo
{
class DemoWindow : public juce::DocumentWindow
{
public:
    explicit DemoWindow (DemoAudio::Output output = DemoAudio::Output::defaultDevice);
    ~DemoWindow() override;

    /** Called when the user closes the window. */
    std::function<void()> onClose;

    void closeButtonPressed() override;

    /** Whether the editor shows the simulated amp connected and has read the amp's sound. */
    bool showsAmpConnected();

    /** Writes a PNG of the window's content to file (its folder is made); false when it could not. */
    bool savePicture (const juce::File& file);

    DemoLibrary library;   // first: the editor's library drawer shows it from the start
    DemoRig rig;
    DemoView view;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DemoWindow)
};
} // namespace ambydemo
