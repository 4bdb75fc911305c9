#pragma once
// The amplifier's MIDI output through WinMM (Windows), so that a system-exclusive message goes out
// with the long-message call and its result is known: the framework's own send returns nothing
// and waits for the driver without end. Each send waits on the driver's event against a deadline,
// so that every wait is bounded in time whatever the system timer's resolution: at most a second
// for the driver to finish with the message, then it abandons the message (a reset of the output)
// and waits at most a second more. A message the driver never gives back keeps its header alive
// until the output is closed, since the driver may still read it.
//
// Written against a table of the calls (WinMm), so that it builds and is tested everywhere.

#include "thr/WinMm.h"

#include <cstdint>
#include <vector>

namespace thr
{
class WinMmOutput
{
public:
    static constexpr int sendLimitMs = 1000;     // for the driver to finish with a message
    static constexpr int abandonLimitMs = 1000;  // for the driver to hand it back after a reset

    explicit WinMmOutput (WinMm const& table = WinMm::system()) : calls (table) {}
    ~WinMmOutput();

    /** Opens the output with this WinMM index, when WinMM's name for it is the start of listedName
        (the framework lists WinMM's devices in WinMM's order and may add "-2" to a name it lists
        twice). */
    bool open (unsigned index, juce::String const& listedName);

    /** Closes the output. A reset comes first only while the driver still holds a message. */
    void close();

    /** Sends one complete message; returns once the driver is done with it (or gave up), true when
        it went out whole. */
    bool send (std::vector<uint8_t> const& message);

    /** Why the last open failed, in a user's words; empty after a successful one. */
    juce::String problem() const { return lastProblem; }

private:
    bool waitUntilDone (void* header, double deadlineMs) const;

    WinMm const& calls;
    void* device = nullptr;
    void* event = nullptr;
    std::vector<void*> abandoned;   // headers the driver may still read: freed once it is closed
    juce::String lastProblem;

    JUCE_DECLARE_NON_COPYABLE (WinMmOutput)
};
} // namespace thr
