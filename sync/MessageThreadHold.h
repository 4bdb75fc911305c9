#pragma once
// Holds the framework's message thread still while it lives, when made on another thread: no
// timer, async update or other message callback runs meanwhile, and none is half-way through. On
// the message thread itself, or with no message manager, it does nothing (and counts as held).
//
// Some hosts (LV2 hosts, through the framework's wrapper) make and delete the processor and
// restore its state on a thread of their own, while the engine's tick runs on the framework's
// message thread. Whatever such a call changes under the tick's feet is changed with this held.
//
// The message thread never waits for anything this code holds, but a host's message thread may
// wait for the very thread that asks (it joins it, or wants a lock of the host's that thread
// holds): then the hold never comes. A hold with a limit gives up after that long, and the caller
// does its work later on the message thread instead; only what cannot be put off (taking the
// engine apart) waits without a limit.

#include <juce_events/juce_events.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

class MessageThreadHold
{
public:
    /** Waits for the message thread as long as it takes. */
    MessageThreadHold()
    {
        if (needed())
        {
            lock.emplace();
            lock->enter();
        }
    }

    /** Waits for the message thread at most limitMs; isHeld() says whether it came. */
    explicit MessageThreadHold (int limitMs)
    {
        if (! needed())
            return;

        lock.emplace();
        std::mutex m;
        std::condition_variable cv;
        bool done = false;
        std::thread watch ([&]
        {
            std::unique_lock<std::mutex> l (m);
            if (! cv.wait_for (l, std::chrono::milliseconds (limitMs), [&] { return done; }))
                lock->abort();   // after a gain it changes nothing
        });

        held = lock->tryEnter();
        {
            const std::lock_guard<std::mutex> g (m);
            done = true;
        }
        cv.notify_all();
        watch.join();

        if (! held)
            lock.reset();
    }

    ~MessageThreadHold()
    {
        if (lock)
            lock->exit();
    }

    bool isHeld() const noexcept { return held; }

private:
    static bool needed()
    {
        auto* mm = juce::MessageManager::getInstanceWithoutCreating();
        return mm != nullptr && ! mm->currentThreadHasLockedMessageManager();
    }

    std::optional<juce::MessageManager::Lock> lock;
    bool held = true;

    JUCE_DECLARE_NON_COPYABLE (MessageThreadHold)
};
