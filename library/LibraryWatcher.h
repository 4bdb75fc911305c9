#pragma once
// Keeps a library's snapshot fresh while someone looks at it: a thread of its own scans the folder
// now and then (mostly a look at its folders' stamps, now and then at every file), so that sounds another program adds, changes or removes appear without anything
// being restarted, and the message thread never waits for the disk. The editor polls latest().

#include "library/SoundLibrary.h"

#include <juce_core/juce_core.h>

#include <atomic>

namespace library
{
class LibraryWatcher : private juce::Thread
{
public:
    /** Scans library every intervalMs while running. */
    explicit LibraryWatcher (SoundLibrary& library, int intervalMs = 1000);
    ~LibraryWatcher() override;

    /** Starts scanning (at once) or stops; stopping ends a scan under way (any thread but the
        watcher's own). */
    void setRunning (bool shouldRun);
    bool isRunning() const { return isThreadRunning(); }

    /** Every how many scans one looks at each file, not only at the folders. */
    static constexpr int fullScanEvery = 30;

    /** Scans again, looking at each file, as soon as the thread is free, instead of at the next
        interval. */
    void rescanNow();

    /** The library's latest snapshot (any thread). */
    std::shared_ptr<const Snapshot> latest() const { return library.latest(); }

    /** How many scans have ended since the watcher was made (any thread). */
    int scansDone() const noexcept { return scans.load(); }

    SoundLibrary& library;

private:
    void run() override;

    const int intervalMs;
    juce::WaitableEvent wake;
    std::atomic<int> scans { 0 };
    std::atomic<bool> lookAtEveryFile { true };

    JUCE_DECLARE_NON_COPYABLE (LibraryWatcher)
};

} // namespace library
