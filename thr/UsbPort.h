#pragma once
// The amplifier's USB MIDI port: finds its input and output by device name, passes every incoming
// system-exclusive message to a handler, and sends complete messages, each returning only after
// it has left (CoreMIDI's long-message request on macOS, WinMM's on Windows, the MIDI output
// elsewhere).

#include "thr/ThrPort.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace thr
{
class UsbPort : public ThrPort,
                private juce::MidiInputCallback
{
public:
    UsbPort();
    ~UsbPort() override;

    bool isPresent() override;
    bool open (MessageHandler onMessage) override;
    void close() override;
    bool send (std::vector<uint8_t> const& message) override;

    /** The device name of the amplifier's ports, compared trimmed and ignoring case (on Windows
        also after the number the system may put before it, "2- "). */
    static constexpr const char* deviceName = "THR30II WIRELESS";

    static bool isAmpName (juce::String const& name);

    /** Index of the first amplifier name in a device list, or -1. */
    static int findAmp (juce::StringArray const& names);

    /** {input index, output index} of the amplifier, present only when both lists hold it. */
    static std::optional<std::pair<int, int>> findPorts (juce::StringArray const& inputNames,
                                                         juce::StringArray const& outputNames);

    /** Whether an incoming message is passed to the handler: only system-exclusive messages. */
    static bool forwards (juce::MidiMessage const& message);

private:
    void handleIncomingMidiMessage (juce::MidiInput*, juce::MidiMessage const& message) override;

    std::unique_ptr<juce::MidiInput> input;

    std::mutex handlerLock;    // the handler is called on the MIDI input thread, replaced by close()
    MessageHandler onMessage;

    struct Output;             // the platform's sending side
    std::unique_ptr<Output> output;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UsbPort)
};

} // namespace thr
