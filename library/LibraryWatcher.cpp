#include "library/LibraryWatcher.h"

namespace library
{
LibraryWatcher::LibraryWatcher (SoundLibrary& l, int interval)
    : juce::Thread ("Amby Control library"), library (l), intervalMs (juce::jmax (10, interval))
{
}

LibraryWatcher::~LibraryWatcher()
{
    setRunning (false);
}

void LibraryWatcher::setRunning (bool shouldRun)
{
    if (shouldRun)
    {
        if (! isThreadRunning())
            startThread (juce::Thread::Priority::low);
        rescanNow();
        return;
    }

    signalThreadShouldExit();
    wake.signal();
    stopThread (10000);   // a scan looks at the exit flag between files
}

void LibraryWatcher::rescanNow()
{
    wake.signal();
}

void LibraryWatcher::run()
{
    while (! threadShouldExit())
    {
        if (library.scan ([this] { return threadShouldExit(); }) != nullptr)
            ++scans;
        wake.wait (intervalMs);
    }
}

} // namespace library
