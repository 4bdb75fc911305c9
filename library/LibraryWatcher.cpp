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
    lookAtEveryFile = true;
    wake.signal();
}

void LibraryWatcher::run()
{
    // Most scans look at the folders only, which tells of every file made, removed or renamed
    // (safe writes rename); every fullScanEvery-th looks at each file too, for files rewritten in
    // place. A quiet folder of 10,000 sounds costs little that way.
    int sinceFull = 0;
    while (! threadShouldExit())
    {
        const bool full = lookAtEveryFile.exchange (false) || sinceFull == 0;
        sinceFull = full ? fullScanEvery - 1 : sinceFull - 1;
        if (library.scan ([this] { return threadShouldExit(); }, ! full) != nullptr)
            ++scans;
        wake.wait (intervalMs);
    }
}

} // namespace library
