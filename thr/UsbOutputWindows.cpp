#include "thr/UsbOutputWindows.h"

#include <juce_audio_devices/juce_audio_devices.h>

#ifndef NOMINMAX
 #define NOMINMAX
#endif
#include <windows.h>
#include <mmsystem.h>

namespace thr
{
namespace
{
/** One message on its way: the driver reads the bytes through the header until it marks it done. */
struct Sending
{
    MIDIHDR header {};
    std::vector<uint8_t> bytes;

    bool done() const
    {
        // Written by the driver's thread.
        return (reinterpret_cast<volatile DWORD const&> (header.dwFlags) & MHDR_DONE) != 0;
    }

    bool waitUntilDone (int ms) const
    {
        for (int i = 0; i < ms && ! done(); ++i)
            Sleep (1);
        return done();
    }
};
} // namespace

UsbOutputWindows::~UsbOutputWindows()
{
    close();
}

bool UsbOutputWindows::open (juce::String const& outputIdentifier)
{
    close();

    // The framework numbers its list as WinMM numbers the devices; the device's own name confirms
    // the number (the framework may have added "-2" to a name it lists twice).
    const auto devices = juce::MidiOutput::getAvailableDevices();
    int index = -1;
    for (int i = 0; i < devices.size(); ++i)
        if (devices[i].identifier == outputIdentifier)
            index = i;
    if (index < 0)
        return false;

    MIDIOUTCAPSW caps {};
    if (midiOutGetDevCapsW ((UINT_PTR) index, &caps, sizeof (caps)) != MMSYSERR_NOERROR
        || ! devices[index].name.startsWith (juce::String (caps.szPname)))
        return false;

    HMIDIOUT h = nullptr;
    if (midiOutOpen (&h, (UINT) index, 0, 0, CALLBACK_NULL) != MMSYSERR_NOERROR)
        return false;
    device = h;
    return true;
}

void UsbOutputWindows::close()
{
    if (device == nullptr)
        return;
    auto* h = static_cast<HMIDIOUT> (device);
    midiOutReset (h);
    midiOutClose (h);
    device = nullptr;
}

bool UsbOutputWindows::send (std::vector<uint8_t> const& message)
{
    if (device == nullptr || message.empty())
        return false;

    auto* h = static_cast<HMIDIOUT> (device);
    auto sending = std::make_unique<Sending>();
    sending->bytes = message;
    sending->header.lpData = reinterpret_cast<LPSTR> (sending->bytes.data());
    sending->header.dwBufferLength = sending->header.dwBytesRecorded = (DWORD) sending->bytes.size();

    if (midiOutPrepareHeader (h, &sending->header, sizeof (MIDIHDR)) != MMSYSERR_NOERROR)
        return false;

    bool sent = false;
    if (midiOutLongMsg (h, &sending->header, sizeof (MIDIHDR)) == MMSYSERR_NOERROR)
    {
        sent = sending->waitUntilDone (1000);
        if (! sent)
        {
            // Abandon it: a reset hands every waiting message back to this side, marked done.
            midiOutReset (h);
            if (! sending->waitUntilDone (1000))
            {
                // The driver still has the header: it must outlive whatever the driver does with it.
                (void) sending.release();
                return false;
            }
        }
    }

    midiOutUnprepareHeader (h, &sending->header, sizeof (MIDIHDR));
    return sent;
}
} // namespace thr
