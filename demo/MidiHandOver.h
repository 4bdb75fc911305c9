#pragma once
// Short MIDI messages (program changes, controllers) on their way from the message thread, where
// the foot controller is clicked, to the audio callback that hands them to the processor in its
// MIDI buffer, as a host does. One writer and one reader; neither waits nor allocates: the
// messages wait in a fixed ring, and the reader's buffer is made large enough for all of them
// before playing starts.

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstdint>

namespace ambydemo
{
class MidiHandOver
{
public:
    /** How many messages may wait at once. */
    static constexpr int capacity = 64;

    /** Writer: queues a message of one to three bytes; false when it is longer (a sysex) or the
        ring is full, and nothing is queued then. */
    bool post (juce::MidiMessage const& message) noexcept;

    /** Reader: moves every waiting message into midi at sample 0, in the order they were posted. */
    void takeInto (juce::MidiBuffer& midi) noexcept;

    /** The bytes a MIDI buffer needs to take a full ring without growing. */
    static constexpr size_t bufferBytes = capacity * 16;

private:
    struct Short
    {
        std::array<uint8_t, 3> bytes {};
        int size = 0;
    };

    juce::AbstractFifo fifo { capacity + 1 };   // the fifo keeps one place free
    std::array<Short, capacity + 1> ring;
};
} // namespace ambydemo
