#include "demo/DemoRig.h"

#include "demo/AmpCable.h"
#include "plugin/AmbyControlProcessor.h"
#include "sync/AmpSync.h"

#include <thread>
#include <unistd.h>

namespace ambydemo
{
DemoRig::DemoRig (DemoAudio::Output output)
{
    processor = makeProcessor();
    audio.start (output);
    audio.setProcessor (processor.get());
}

DemoRig::~DemoRig()
{
    audio.stop();
    audio.setProcessor (nullptr);
    processor.reset();   // each stops its link and gives the amp back before the amp goes
    other.reset();
}

juce::String DemoRig::claimName()
{
    return "AmbyControlDemo-" + juce::String ((int) ::getpid());
}

std::unique_ptr<AmbyControlProcessor> DemoRig::makeProcessor()
{
    auto& settings = AmpSync::linkSettings();
    const auto saved = settings;
    settings.lockName = claimName();

    auto made = std::make_unique<AmbyControlProcessor> (std::make_unique<AmpCable> (amp));
    settings = saved;
    return made;
}

void DemoRig::setOtherInstance (bool open)
{
    if (open == hasOtherInstance())
        return;

    if (! open)
    {
        other.reset();
        return;
    }

    if (beforeProcessorGoes)
        beforeProcessorGoes();
    audio.setProcessor (nullptr);
    juce::MemoryBlock state;
    processor->getStateInformation (state);
    const auto hue = processor->accentHue.load();   // the window keeps its colour
    processor.reset();

    // The other instance claims the amp as soon as its link thread runs; the demo's new instance
    // must come second.
    other = makeProcessor();
    const auto until = juce::Time::getMillisecondCounter() + 5000;
    while (other->getSync().getLink().state.load() == thr::ThrLink::State::Stopped
           && juce::Time::getMillisecondCounter() < until)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));

    processor = makeProcessor();
    processor->setStateInformation (state.getData(), (int) state.getSize());
    processor->accentHue.store (hue);
    audio.setProcessor (processor.get());
    if (afterProcessorCame)
        afterProcessorCame();
}
} // namespace ambydemo
