#include "thr/WinMmOutput.h"

#include <cmath>

namespace thr
{
WinMmOutput::~WinMmOutput()
{
    close();
}

bool WinMmOutput::open (unsigned index, juce::String const& listedName)
{
    close();
    lastProblem.clear();

    juce::String name;
    if (calls.outputName (index, name) != WinMm::ok || name.isEmpty() || ! listedName.startsWith (name))
    {
        lastProblem = "the amp's USB output is no longer where the system listed it";
        return false;
    }

    event = calls.newEvent();
    if (event == nullptr)
    {
        lastProblem = "no event for the amp's USB output";
        return false;
    }

    void* opened = nullptr;
    if (const auto result = calls.open (&opened, index, event); result != WinMm::ok || opened == nullptr)
    {
        lastProblem = WinMm::describe (result);
        calls.freeEvent (event);
        event = nullptr;
        return false;
    }

    device = opened;
    return true;
}

void WinMmOutput::close()
{
    if (device == nullptr)
        return;

    // On the normal path the driver holds nothing: closing needs no reset (which would send a
    // note-off on every channel and key).
    auto result = calls.close (device);
    if (result == WinMm::stillPlaying)
    {
        calls.reset (device);
        for (auto* header : abandoned)
            if (calls.isDone (header))
                calls.unprepare (device, header);
        result = calls.close (device);
    }

    if (result == WinMm::ok)
    {
        // A closed output's driver reads none of its headers or signals its event any more.
        for (auto* header : abandoned)
            calls.freeHeader (header);
        calls.freeEvent (event);
    }
    // Otherwise the driver may still use them: they are left to it.

    abandoned.clear();
    device = nullptr;
    event = nullptr;
}

bool WinMmOutput::waitUntilDone (void* header, double deadlineMs) const
{
    for (;;)
    {
        if (calls.isDone (header))
            return true;
        const auto left = deadlineMs - calls.nowMs();
        if (left <= 0)
            return false;
        // The event also comes for other messages and for opening: the header says whose it was.
        calls.wait (event, (uint32_t) std::ceil (left));
    }
}

bool WinMmOutput::send (std::vector<uint8_t> const& message)
{
    if (device == nullptr || message.empty())
        return false;

    auto* header = calls.newHeader (message.data(), message.size());
    if (header == nullptr)
        return false;

    if (calls.prepare (device, header) != WinMm::ok)
    {
        calls.freeHeader (header);
        return false;
    }

    if (calls.longMsg (device, header) != WinMm::ok)
    {
        calls.unprepare (device, header);
        calls.freeHeader (header);
        return false;
    }

    const bool sent = waitUntilDone (header, calls.nowMs() + sendLimitMs);
    if (! sent)
    {
        // Abandon it: a reset hands every waiting message back to this side, marked done.
        calls.reset (device);
        if (! waitUntilDone (header, calls.nowMs() + abandonLimitMs))
        {
            abandoned.push_back (header);
            return false;
        }
    }

    calls.unprepare (device, header);
    calls.freeHeader (header);
    return sent;
}
} // namespace thr
