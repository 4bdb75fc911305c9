#pragma once
// The demo as a desktop application: one window, closed with the application.

#include "demo/DemoWindow.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace ambydemo
{
class DemoApplication : public juce::JUCEApplication
{
public:
    DemoApplication() = default;

    const juce::String getApplicationName() override { return "Amby Control Demo"; }
    const juce::String getApplicationVersion() override;
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void systemRequestedQuit() override { quit(); }

private:
    std::unique_ptr<DemoWindow> window;
};
} // namespace ambydemo
