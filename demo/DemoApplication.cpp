/*
 * Runs the demo window as an application and, when asked for a picture, polls the window every 100
 * ms until it shows the amp connected or the deadline passes, then saves the picture and quits.
 * The outcome goes out as the exit code and a line on the console. The poller holds a reference to
 * the window, so it is created after the window and destroyed before it.
 */
#include "demo/DemoApplication.h"

#include "plugin/ProductInfo.h"

#include <iostream>

namespace ambydemo
{
const juce::String DemoApplication::getApplicationVersion()
{
    return ProductInfo::version();
}

struct DemoApplication::PictureWhenConnected : private juce::Timer
{
    PictureWhenConnected (DemoWindow& w, juce::File f) : window (w), file (std::move (f))
    {
        startTimer (100);
    }

    void timerCallback() override
    {
        const bool connected = window.showsAmpConnected();
        // The unsigned difference stays right when the counter wraps: started at 4294967000, now
        // at 704, gives 1000 ms.
        if (! connected && juce::Time::getMillisecondCounter() - started < (juce::uint32) pictureDeadlineMs)
            return;

        stopTimer();
        const bool saved = window.savePicture (file);
        if (! saved)
            std::cerr << "Could not write " << file.getFullPathName() << std::endl;
        else if (! connected)
            std::cerr << "The demo did not show the simulated amp connected within "
                      << pictureDeadlineMs / 1000 << " s; what it showed: " << file.getFullPathName() << std::endl;
        else
            std::cout << "The demo shows the simulated amp connected: " << file.getFullPathName() << std::endl;

        if (auto* app = juce::JUCEApplicationBase::getInstance())
            app->setApplicationReturnValue (connected && saved ? 0 : 1);
        juce::JUCEApplicationBase::quit();
    }

    DemoWindow& window;
    const juce::File file;
    const juce::uint32 started = juce::Time::getMillisecondCounter();
};

void DemoApplication::initialise (const juce::String&)
{
    window = std::make_unique<DemoWindow>();
    window->onClose = [] { quit(); };

    const auto words = getCommandLineParameterArray();
    const auto option = words.indexOf ("--picture");
    if (option >= 0)
    {
        // Past its end the array yields an empty string, so an option without a name ends here
        // too.
        const auto name = words[option + 1];
        if (name.isEmpty())
        {
            std::cerr << "--picture needs a file name" << std::endl;
            setApplicationReturnValue (2);
            quit();
            return;
        }
        // getChildFile takes an absolute name as it is and resolves a relative one against the
        // working directory.
        picture = std::make_unique<PictureWhenConnected> (*window, juce::File::getCurrentWorkingDirectory().getChildFile (name));
    }
}

DemoApplication::DemoApplication() = default;
DemoApplication::~DemoApplication() = default;

void DemoApplication::shutdown()
{
    picture.reset();
    window.reset();
}
} // namespace ambydemo
