#pragma once
// Watches for work while the sync engine's tick sleeps. A message-thread timer at 100 Hz costs the
// host more than everything else an idle editor does, so the engine stops its timer once nothing
// has happened for a while and arms this watch instead: a small thread that looks at the engine's
// atomic flags every 10 ms and, when one is raised, calls wake (from its own thread) once and
// disarms. An edit made while the tick sleeps therefore still leaves within about one tick.

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class IdleWatch
{
public:
    /** hasWork: any thread, lock-free, cheap. wake: called on the watch's thread. */
    IdleWatch (std::function<bool()> hasWork, std::function<void()> wake, int intervalMs = 10);
    ~IdleWatch();

    /** Starts watching (any thread); the next raised flag calls wake once. */
    void arm();

    /** Stops watching without calling wake (any thread). */
    void disarm();

    bool isArmed() const noexcept { return armed.load(); }

private:
    void run();

    const std::function<bool()> hasWork;
    const std::function<void()> wake;
    const int intervalMs;

    std::mutex mutex;
    std::condition_variable changed;
    std::atomic<bool> armed { false };
    bool quit = false;   // mutex
    std::thread thread;
};
