#pragma once
// The amplifier's MIDI output on Windows: the output the framework lists, opened through WinMM, so
// that a system-exclusive message goes out with the long-message call and its result is known.
// The framework's own send returns nothing and waits for the driver without end; here each send
// waits for the driver to finish with the message for at most a second, then abandons it (a reset
// of the output) and waits at most a second more.

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

namespace thr
{
class UsbOutputWindows
{
public:
    UsbOutputWindows() = default;
    ~UsbOutputWindows();

    /** Opens the output that the framework lists under this identifier. */
    bool open (juce::String const& outputIdentifier);

    void close();

    /** Sends one complete message; returns once the driver is done with it, true when it went out
        whole. */
    bool send (std::vector<uint8_t> const& message);

private:
    void* device = nullptr;   // the WinMM output's handle

    JUCE_DECLARE_NON_COPYABLE (UsbOutputWindows)
};
} // namespace thr
