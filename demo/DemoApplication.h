#pragma once
// The demo as a desktop application: one window, closed with the application.
// "--picture FILE" starts it for a look without a screen: once the editor shows the simulated amp
// connected, the window's picture goes into FILE and the demo ends with 0; if it does not connect
// within a minute, the picture of what it shows goes there and it ends with 1.

#include "demo/DemoWindow.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace ambydemo
{
class DemoApplication : public juce::JUCEApplication
{
public:
    DemoApplication();
    ~DemoApplication() override;

    const juce::String getApplicationName() override { return "Amby Control Demo"; }
    const juce::String getApplicationVersion() override;
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void systemRequestedQuit() override { quit(); }

    /** How long "--picture" waits for the editor to show the amp connected. */
    static constexpr int pictureDeadlineMs = 60000;

private:
    struct PictureWhenConnected;

    std::unique_ptr<DemoWindow> window;
    std::unique_ptr<PictureWhenConnected> picture;
};
} // namespace ambydemo
