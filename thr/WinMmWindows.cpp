// The real WinMM calls of WinMm's table.
#include "thr/WinMm.h"

#ifndef NOMINMAX
 #define NOMINMAX
#endif
#include <windows.h>
#include <mmsystem.h>

#include <chrono>

namespace thr
{
namespace
{
// The table header spells these values out so that it needs no Windows header; should one differ
// from the SDK's, the build stops here instead of the port misreading a result.
static_assert (WinMm::ok == MMSYSERR_NOERROR && WinMm::allocated == MMSYSERR_ALLOCATED
               && WinMm::stillPlaying == MIDIERR_STILLPLAYING);

/** A header and the bytes it points at, in one allocation that lives as long as the header. */
struct Header
{
    // The driver is given this member's address, while the table's callers hold the address of the
    // whole Header; headerOf leads from one to the other.
    MIDIHDR header {};
    std::vector<uint8_t> bytes;
};

Header* headerOf (void* h) { return static_cast<Header*> (h); }
HMIDIOUT deviceOf (void* d) { return static_cast<HMIDIOUT> (d); }

namespace calls
{

WinMm::Result outputName (unsigned index, juce::String& name)
{
    // On failure name is left as the caller passed it.
    MIDIOUTCAPSW caps {};
    const auto result = midiOutGetDevCapsW ((UINT_PTR) index, &caps, sizeof (caps));
    if (result == MMSYSERR_NOERROR)
        name = juce::String (caps.szPname);
    return result;
}

WinMm::Result open (void** device, unsigned index, void* event)
{
    HMIDIOUT h = nullptr;
    // With CALLBACK_EVENT the callback argument is the event handle itself, and there is no
    // instance data to pass.
    const auto result = midiOutOpen (&h, (UINT) index, (DWORD_PTR) event, 0, CALLBACK_EVENT);
    *device = result == MMSYSERR_NOERROR ? h : nullptr;
    return result;
}

WinMm::Result close (void* device) { return midiOutClose (deviceOf (device)); }
WinMm::Result reset (void* device) { return midiOutReset (deviceOf (device)); }

void* newHeader (const uint8_t* bytes, size_t size)
{
    // Value initialisation zeroes dwFlags, which midiOutPrepareHeader requires.
    auto* h = new Header();
    // The bytes are copied before their address is taken: changing the vector afterwards could
    // move them and leave lpData dangling.
    h->bytes.assign (bytes, bytes + size);
    h->header.lpData = reinterpret_cast<LPSTR> (h->bytes.data());
    h->header.dwBufferLength = h->header.dwBytesRecorded = (DWORD) size;
    return h;
}

// Only for a header the driver no longer uses, as the bytes go with it.
void freeHeader (void* header) { delete headerOf (header); }

bool isDone (void* header)
{
    // Written by the driver's thread.
    return (reinterpret_cast<volatile DWORD const&> (headerOf (header)->header.dwFlags) & MHDR_DONE) != 0;
}

WinMm::Result prepare (void* device, void* header)
{
    return midiOutPrepareHeader (deviceOf (device), &headerOf (header)->header, sizeof (MIDIHDR));
}

WinMm::Result unprepare (void* device, void* header)
{
    return midiOutUnprepareHeader (deviceOf (device), &headerOf (header)->header, sizeof (MIDIHDR));
}

WinMm::Result longMsg (void* device, void* header)
{
    return midiOutLongMsg (deviceOf (device), &headerOf (header)->header, sizeof (MIDIHDR));
}

// Auto-reset and initially unsignalled: a signal that comes before the wait is kept, and one wait
// uses it up.
void* newEvent() { return CreateEventW (nullptr, FALSE, FALSE, nullptr); }
void freeEvent (void* event) { CloseHandle (static_cast<HANDLE> (event)); }
// Signal and timeout look alike to the caller, which has to check the header and its deadline
// again.
void wait (void* event, uint32_t ms) { WaitForSingleObject (static_cast<HANDLE> (event), (DWORD) ms); }

double nowMs()
{
    // QueryPerformanceCounter underneath: its resolution does not follow the system timer's.
    using namespace std::chrono;
    return duration<double, std::milli> (steady_clock::now().time_since_epoch()).count();
}

WinMm::Result probeInput (unsigned index)
{
    HMIDIIN h = nullptr;
    // The result returned is that of opening; the input is closed only if it did open.
    const auto result = midiInOpen (&h, (UINT) index, 0, 0, CALLBACK_NULL);
    if (result == MMSYSERR_NOERROR)
        midiInClose (h);
    return result;
}
} // namespace calls
} // namespace

WinMm const& WinMm::system()
{
    // The entries are positional and must follow the order of WinMm's members. prepare, unprepare
    // and longMsg share one signature, so swapping them would still compile.
    static const WinMm table { calls::outputName, calls::open, calls::close, calls::reset, calls::newHeader,
                               calls::freeHeader, calls::isDone, calls::prepare, calls::unprepare, calls::longMsg,
                               calls::newEvent, calls::freeEvent, calls::wait, calls::nowMs, calls::probeInput };
    return table;
}
} // namespace thr
