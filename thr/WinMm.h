#pragma once
// The WinMM calls the amplifier's port makes on Windows, as a table of function pointers with the
// types they need here, so that tests can put a fake driver in their place (on any platform).
// WinMm::system() is the real table (WinMmWindows.cpp, Windows only).

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>

namespace thr
{
struct WinMm
{
    using Result = uint32_t;   // MMRESULT

    // The results the port tells apart (the values are WinMM's).
    static constexpr Result ok = 0;             // MMSYSERR_NOERROR
    static constexpr Result allocated = 4;      // MMSYSERR_ALLOCATED: another program has the device
    static constexpr Result stillPlaying = 65;  // MIDIERR_STILLPLAYING: the driver still holds a message

    /** The name WinMM gives the output with this index (midiOutGetDevCapsW). */
    Result (*outputName) (unsigned index, juce::String& name);

    /** Opens the output with this index (midiOutOpen); the driver signals event each time it is
        done with a message (CALLBACK_EVENT). */
    Result (*open) (void** device, unsigned index, void* event);
    Result (*close) (void* device);
    /** Hands every message the driver still holds back to this side, marked done (midiOutReset). */
    Result (*reset) (void* device);

    /** A message header with its own copy of the bytes; freeHeader releases both. */
    void* (*newHeader) (const uint8_t* bytes, size_t size);
    void (*freeHeader) (void* header);
    /** Whether the driver has marked the header done (MHDR_DONE; written by the driver's thread). */
    bool (*isDone) (void* header);
    Result (*prepare) (void* device, void* header);
    Result (*unprepare) (void* device, void* header);
    /** Queues the message (midiOutLongMsg); the driver marks the header done when it has left. */
    Result (*longMsg) (void* device, void* header);

    /** An event the driver can signal (CreateEventW, auto-reset). */
    void* (*newEvent)();
    void (*freeEvent) (void* event);
    /** Waits for the event at most ms (WaitForSingleObject); may return early. */
    void (*wait) (void* event, uint32_t ms);
    /** Milliseconds of a steady clock whose resolution does not depend on the system timer. */
    double (*nowMs)();

    /** What opening the input with this index reports (midiInOpen, closed again at once): why the
        framework could not open it. */
    Result (*probeInput) (unsigned index);

    /** The real calls. Windows only. */
    static WinMm const& system();

    /** A user's words for a result that kept a device from opening. */
    static juce::String describe (Result result)
    {
        if (result == allocated)
            return "the amp's USB port is in use by another program";
        return "the system reported MIDI error " + juce::String ((int) result);
    }
};
} // namespace thr
