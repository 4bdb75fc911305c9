#pragma once
// The link's view of the amplifier's MIDI port. The USB implementation lives in UsbPort; the
// simulated amplifier implements the same interface.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace thr
{
class ThrPort
{
public:
    using MessageHandler = std::function<void (const uint8_t*, size_t)>;

    virtual ~ThrPort() = default;

    /** Whether the amplifier's input and output ports are listed now. */
    virtual bool isPresent() = 0;

    /** Opens the ports; afterwards every complete incoming sysex message goes to onMessage. */
    virtual bool open (MessageHandler onMessage) = 0;

    /** Closes the ports and drops the handler. */
    virtual void close() = 0;

    /** Sends one complete message; returns after it has left, true when all of it was sent. */
    virtual bool send (std::vector<uint8_t> const& message) = 0;

    /** Why the last open failed, in a user's words, when the port can tell (UTF-8); else empty. */
    virtual std::string openFailure() const { return {}; }
};

} // namespace thr
