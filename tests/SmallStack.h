#pragma once
// Running work as a host's worker thread runs it: on a thread with a small stack (hosts give their
// workers as little as 256 KB), which a recursion over hostile input overruns long before the main
// thread's 8 MB would.

#include "TestWait.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>

namespace testsupport
{
inline constexpr size_t smallStackBytes = 256 * 1024;

/** Runs work on a new thread with a stack of stackBytes and returns when it is done. Called on the
    message thread, the message loop runs meanwhile (a host call made on another thread may wait
    for it). */
inline void onSmallStack (std::function<void()> const& work, size_t stackBytes = smallStackBytes)
{
    struct Worker : juce::Thread
    {
        Worker (std::function<void()> const& w, size_t bytes) : juce::Thread ("small stack", bytes), work (w) {}
        void run() override { work(); done = true; }
        std::function<void()> const& work;
        std::atomic<bool> done { false };
    };

    Worker worker (work, stackBytes);
    worker.startThread();

    if (auto* mm = juce::MessageManager::getInstanceWithoutCreating(); mm != nullptr && mm->isThisTheMessageThread())
        testwait::pumpUntil ([&] { return worker.done.load(); });

    worker.stopThread (-1);
}
} // namespace testsupport
