#pragma once
// Waiting in the tests: for a condition, with the message loop running (timers, async calls and
// the engine's ticks go on) or without it, bounded by one time limit for every test executable.
// A limit is a ceiling, never a sleep: a wait returns as soon as its condition holds.

#include <juce_events/juce_events.h>

#include <functional>

namespace testwait
{
/** The bound of every wait: far beyond what anything takes, even in a sanitizer build on two
    loaded cores. A wait that reaches it has failed. */
inline constexpr int patienceMs = 30000;

/** Runs the message loop for ms milliseconds. */
inline void pump (int ms)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}

/** Runs the message loop until the condition holds; false when it still does not after timeoutMs. */
inline bool pumpUntil (const std::function<bool()>& condition, int timeoutMs = patienceMs)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + timeoutMs;
    while (! condition())
    {
        if (juce::Time::getMillisecondCounterHiRes() > end)
            return false;
        pump (5);
    }
    return true;
}

/** Waits for the condition with the message loop standing still (no timer, no async call, no tick
    runs meanwhile), for what other threads do; false when it still does not hold after timeoutMs. */
inline bool waitUntil (const std::function<bool()>& condition, int timeoutMs = patienceMs)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + timeoutMs;
    while (! condition())
    {
        if (juce::Time::getMillisecondCounterHiRes() > end)
            return false;
        juce::Thread::sleep (1);
    }
    return true;
}
} // namespace testwait
