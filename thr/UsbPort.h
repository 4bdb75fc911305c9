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
    std::string openFailure() const override;

    /** The device name of the amplifier's ports, compared trimmed and ignoring case (on Windows
        also after the number the system may put before it, "2- "). */
    static constexpr const char* deviceName = "THR30II WIRELESS";

    static bool isAmpName (juce::String const& name);

    /** The device a port belongs to, from the framework's identifier of the port: the identifier
        without the "-N" that numbers a device's ports or repeated names, ignoring case (Windows:
        the device's interface path; ALSA: the client). Empty when it names no device. */
    static juce::String deviceOf (juce::String const& identifier);

    /** {input index, output index} of the amplifier, present only when both lists hold it: the
        first input and output with the amplifier's name that belong to one device, else the first
        of each (where identifiers do not tell the device, as on macOS). */
    static std::optional<std::pair<int, int>> findPorts (juce::Array<juce::MidiDeviceInfo> const& inputs,
                                                         juce::Array<juce::MidiDeviceInfo> const& outputs);

    /** Whether an incoming message is passed to the handler: only system-exclusive messages. */
    static bool forwards (juce::MidiMessage const& message);

private:
    void handleIncomingMidiMessage (juce::MidiInput*, juce::MidiMessage const& message) override;

    std::unique_ptr<juce::MidiInput> input;

    std::mutex handlerLock;    // the handler is called on the MIDI input thread, replaced by close()
    MessageHandler onMessage;

    struct Output;             // the platform's sending side
    std::unique_ptr<Output> output;
    juce::String lastOpenFailure;   // the link thread's, like open()

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UsbPort)
};

} // namespace thr
