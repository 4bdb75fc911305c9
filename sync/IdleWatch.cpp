/*
 * Runs a thread that sleeps until armed, then polls hasWork once per interval until there is work,
 * a disarm or destruction. Arming and quitting change their flags under the mutex, so neither can
 * slip between the thread's check and its wait.
 */
#include "sync/IdleWatch.h"

#include <chrono>

IdleWatch::IdleWatch (std::function<bool()> work, std::function<void()> onWork, int interval)
    : hasWork (std::move (work)), wake (std::move (onWork)), intervalMs (interval)
{
    thread = std::thread ([this] { run(); });
}

IdleWatch::~IdleWatch()
{
    {
        const std::lock_guard<std::mutex> guard (mutex);
        quit = true;
        armed = false;
    }
    changed.notify_all();
    thread.join();
}

void IdleWatch::arm()
{
    {
        const std::lock_guard<std::mutex> guard (mutex);
        armed = true;
    }
    changed.notify_all();
}

void IdleWatch::disarm()
{
    armed = false;
}

void IdleWatch::run()
{
    std::unique_lock<std::mutex> guard (mutex);
    while (! quit)
    {
        if (! armed)
        {
            changed.wait (guard, [this] { return quit || armed.load(); });
            continue;
        }

        changed.wait_for (guard, std::chrono::milliseconds (intervalMs), [this] { return quit || ! armed.load(); });
        if (quit || ! armed)
            continue;

        // The exchange lets a disarm that lands during hasWork still cancel the wake. Unlocking
        // around wake lets it call arm without deadlock.
        if (hasWork() && armed.exchange (false))
        {
            guard.unlock();
            wake();
            guard.lock();
        }
    }
}
