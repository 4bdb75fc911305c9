/*
 * Finds the amplifier in the framework's MIDI lists, opens its output and input, and carries
 * system-exclusive messages both ways. The sending half is the nested Output, which the build
 * picks from three forms: CoreMIDI, WinMM or the framework's own device. open() chooses the ports
 * through findPorts(), stores the handler, opens the output, then the input, and starts the input
 * last. Incoming messages share only the handler with the caller, under handlerLock. That lock
 * does not cover output, so send() must not overlap open() or close().
 */
#include "thr/UsbPort.h"

#if JUCE_MAC
 #include <CoreMIDI/CoreMIDI.h>
#elif JUCE_LINUX
 #include <alsa/asoundlib.h>
#elif JUCE_WINDOWS
 #include "thr/WinMmOutput.h"
#endif

namespace thr
{
namespace
{
#if JUCE_LINUX
// ALSA prints a line to stderr for every device-list look-up on a machine without sound cards.
void quietAlsaError (const char*, int, const char*, int, const char*, ...) {}

void silenceAlsa()
{
    // ALSA keeps one error handler for the whole process, so the first port sets it and later ones
    // skip the call.
    static std::once_flag once;
    std::call_once (once, [] { snd_lib_error_set_handler (quietAlsaError); });
}
#endif

} // namespace

//==============================================================================
#if JUCE_MAC
// Long system-exclusive messages go out through CoreMIDI's asynchronous sysex request; each send
// waits for its completion callback.
struct UsbPort::Output
{
    // Lives on the heap because CoreMIDI goes on reading the request and the bytes after
    // MIDISendSysex() has returned. send() deletes it only when the request was refused or the
    // callback has signalled.
    struct SendRecord
    {
        MIDISysexSendRequest request {};
        juce::WaitableEvent done;
        std::vector<uint8_t> bytes;
    };

    static void completed (MIDISysexSendRequest* request)
    {
        static_cast<SendRecord*> (request->completionRefCon)->done.signal();
    }

    MIDIClientRef client = 0;
    MIDIEndpointRef destination = 0;

    bool open (juce::MidiDeviceInfo const& info, int)
    {
        const auto& outputIdentifier = info.identifier;
        MIDIObjectRef object = 0;
        MIDIObjectType type {};
        // The identifier is read as CoreMIDI's unique ID in decimal. Such an ID can belong to a
        // source or a whole device too, so the type is checked before the cast to an endpoint
        // below.
        if (MIDIObjectFindByUniqueID ((MIDIUniqueID) outputIdentifier.getIntValue(), &object, &type) != noErr
            || object == 0 || type != kMIDIObjectType_Destination)
            return false;

        if (MIDIClientCreate (CFSTR ("Amby Control"), nullptr, nullptr, &client) != noErr)
        {
            client = 0;
            return false;
        }

        destination = (MIDIEndpointRef) object;
        return true;
    }

    void close()
    {
        if (client != 0)
            MIDIClientDispose (client);
        client = 0;
        destination = 0;
    }

    bool send (std::vector<uint8_t> const& message)
    {
        if (destination == 0 || message.empty())
            return false;

        auto* record = new SendRecord();
        record->bytes = message;
        record->request.destination = destination;
        record->request.data = record->bytes.data();
        record->request.bytesToSend = (UInt32) record->bytes.size();
        record->request.complete = false;
        record->request.completionProc = completed;
        record->request.completionRefCon = record;

        if (MIDISendSysex (&record->request) != noErr)
        {
            delete record;
            return false;
        }

        if (record->done.wait (1000))
        {
            // CoreMIDI counts bytesToSend down as it sends, so a remainder means the message did
            // not go out whole.
            const bool allSent = record->request.bytesToSend == 0;
            delete record;
            return allSent;
        }

        // Abandon the send; CoreMIDI confirms through the callback.
        record->request.complete = true;
        if (record->done.wait (1000))
        {
            delete record;
            return false;
        }

        // CoreMIDI may still call the completion callback: the record must outlive it.
        return false;
    }
};
#elif JUCE_WINDOWS
// WinMM's long-message send, each message waited for against a deadline (WinMmOutput). The
// framework lists WinMM's outputs in WinMM's order.
struct UsbPort::Output : WinMmOutput
{
    bool open (juce::MidiDeviceInfo const& info, int index)
    {
        return WinMmOutput::open ((unsigned) index, info.name);
    }
};
#else
// Elsewhere the platform's MIDI output sends each message synchronously.
struct UsbPort::Output
{
    std::unique_ptr<juce::MidiOutput> device;

    bool open (juce::MidiDeviceInfo const& info, int)
    {
        device = juce::MidiOutput::openDevice (info.identifier);
        return device != nullptr;
    }

    void close() { device.reset(); }

    bool send (std::vector<uint8_t> const& message)
    {
        if (device == nullptr || message.empty())
            return false;

        // sendMessageNow() returns nothing, so true means only that the message was handed over.
        device->sendMessageNow (juce::MidiMessage (message.data(), (int) message.size()));
        return true;
    }
};
#endif

//==============================================================================
UsbPort::UsbPort()
{
   #if JUCE_LINUX
    silenceAlsa();
   #endif
}

UsbPort::~UsbPort()
{
    close();
}

bool UsbPort::isAmpName (juce::String const& name)
{
    auto trimmed = name.trim();
   #if JUCE_WINDOWS
    // Windows puts a number before the name of a device of a kind it has seen on another USB port
    // (or beside another of its kind): "2- THR30II WIRELESS".
    const auto dash = trimmed.indexOf ("- ");
    // For "2- THR30II WIRELESS" the dash is at 1, "2" is all digits, and the name continues from
    // index 3. A name with anything but digits before the dash stays whole.
    if (dash > 0 && trimmed.substring (0, dash).containsOnly ("0123456789"))
        trimmed = trimmed.substring (dash + 2).trimStart();
   #endif
    return trimmed.equalsIgnoreCase (deviceName);
}

juce::String UsbPort::deviceOf (juce::String const& identifier)
{
    auto device = identifier.trim().toLowerCase();
    const auto dash = device.lastIndexOfChar ('-');
    // Strips one numeric ending: "20-0" and "20-1" both give "20", while "a-b" stays as it is. The
    // length test keeps a bare trailing dash, since containsOnly() is true for an empty string. A
    // negative number such as "-123" becomes empty, which findPorts() takes as no known device.
    if (dash >= 0 && dash + 1 < device.length() && device.substring (dash + 1).containsOnly ("0123456789"))
        device = device.substring (0, dash);
    return device;
}

std::optional<std::pair<int, int>> UsbPort::findPorts (juce::Array<juce::MidiDeviceInfo> const& inputs,
                                                       juce::Array<juce::MidiDeviceInfo> const& outputs)
{
    // The fallback pair, kept while the search goes on for a pair of one device. With inputs of
    // devices 20 and 24 and one output of 24, {0, 0} is stored first, but {1, 0} is returned.
    std::optional<std::pair<int, int>> first;
    for (int i = 0; i < inputs.size(); ++i)
    {
        if (! isAmpName (inputs[i].name))
            continue;
        const auto device = deviceOf (inputs[i].identifier);
        for (int o = 0; o < outputs.size(); ++o)
        {
            if (! isAmpName (outputs[o].name))
                continue;
            if (device.isNotEmpty() && deviceOf (outputs[o].identifier) == device)
                return std::make_pair (i, o);
            if (! first)
                first = std::make_pair (i, o);
        }
    }
    return first;
}

bool UsbPort::forwards (juce::MidiMessage const& message)
{
    // The size test comes first because an empty message has no byte to read; 0xF0 is the status
    // byte that begins a system-exclusive message.
    return message.getRawDataSize() > 0 && message.getRawData()[0] == 0xF0;
}

bool UsbPort::isPresent()
{
    return findPorts (juce::MidiInput::getAvailableDevices(), juce::MidiOutput::getAvailableDevices()).has_value();
}

bool UsbPort::open (MessageHandler handler)
{
    close();

    const auto inputs = juce::MidiInput::getAvailableDevices();
    const auto outputs = juce::MidiOutput::getAvailableDevices();
    const auto match = findPorts (inputs, outputs);
    // Cleared before the match is tested, so an absent amplifier leaves no text from an earlier
    // attempt.
    lastOpenFailure.clear();
    if (! match)
        return false;

    {
        const std::lock_guard<std::mutex> g (handlerLock);
        onMessage = std::move (handler);
    }

    // The output first: where it can, it says why it could not be opened.
    auto out = std::make_unique<Output>();
    if (! out->open (outputs[match->second], match->second))
    {
       #if JUCE_WINDOWS
        lastOpenFailure = out->problem();
       #endif
        // Drops the handler stored above, so a failed open() does not keep it.
        close();
        return false;
    }

    input = juce::MidiInput::openDevice (inputs[match->first].identifier, this);
    if (input == nullptr)
    {
       #if JUCE_WINDOWS
        // The framework drops WinMM's reason; asking again tells it (the framework lists WinMM's
        // inputs in WinMM's order).
        lastOpenFailure = WinMm::describe (WinMm::system().probeInput ((unsigned) match->first));
       #endif
        // The new output is still held by the local pointer, where close() cannot reach it, so it
        // is closed here by hand.
        out->close();
        close();
        return false;
    }

    // The output is in place before the input starts, so a reply to the very first message already
    // finds it.
    output = std::move (out);
    input->start();
    return true;
}

std::string UsbPort::openFailure() const
{
    return lastOpenFailure.toStdString();
}

void UsbPort::close()
{
    {
        // Taking the lock waits for a handler call in progress, and none follows once it is
        // cleared. The handler must therefore not call open() or close() itself: the mutex is not
        // recursive. The lock is released before the input stops, so a callback waiting for it can
        // finish.
        const std::lock_guard<std::mutex> g (handlerLock);
        onMessage = nullptr;
    }

    if (input != nullptr)
    {
        input->stop();
        input.reset();
    }

    if (output != nullptr)
    {
        // Needed before the reset: the CoreMIDI form has no destructor that would dispose of its
        // client.
        output->close();
        output.reset();
    }
}

bool UsbPort::send (std::vector<uint8_t> const& message)
{
    return output != nullptr && output->send (message);
}

void UsbPort::handleIncomingMidiMessage (juce::MidiInput*, juce::MidiMessage const& message)
{
    if (! forwards (message))
        return;

    // Held throughout the handler's call, so close() cannot return while the handler is still
    // running.
    const std::lock_guard<std::mutex> g (handlerLock);
    if (onMessage)
        onMessage (message.getRawData(), (size_t) message.getRawDataSize());
}

} // namespace thr
