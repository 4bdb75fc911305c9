// The USB port's device-name rule, its message filter, and the link on a machine where the
// amplifier is not listed.

#include "LinkTestSupport.h"

#include "thr/UsbPort.h"

#include <gtest/gtest.h>

using namespace linktest;
using thr::UsbPort;

TEST (UsbPort, DeviceNameRule)
{
    struct Case
    {
        const char* name;
        bool amp;
    };
    const Case cases[] {
        { "THR30II WIRELESS", true },
        { " thr30ii wireless ", true },
        { "\tThr30II Wireless\n", true },
        { "THR30II", false },
        { "THR30II WIRELESS 2", false },
        { "THR30 II WIRELESS", false },
        { "", false },
    };
    for (auto const& c : cases)
        EXPECT_EQ (UsbPort::isAmpName (c.name), c.amp) << "'" << c.name << "'";
}

TEST (UsbPort, BothDirectionsAreRequiredAndTheFirstMatchIsTaken)
{
    const juce::StringArray inputs { "Midi Through Port-0", " thr30ii wireless ", "THR30II WIRELESS" };
    const juce::StringArray outputs { "THR30II WIRELESS", "Midi Through Port-0" };

    EXPECT_EQ (UsbPort::findPorts (inputs, outputs), std::make_optional (std::make_pair (1, 0)));
    EXPECT_FALSE (UsbPort::findPorts (inputs, { "Midi Through Port-0" }));   // listed only as an input
    EXPECT_FALSE (UsbPort::findPorts ({}, outputs));
}

TEST (UsbPort, OnlySystemExclusiveMessagesReachTheHandler)
{
    EXPECT_FALSE (UsbPort::forwards (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100)));
    EXPECT_FALSE (UsbPort::forwards (juce::MidiMessage::controllerEvent (1, 7, 64)));

    const uint8_t data[] { 1, 2, 3 };
    EXPECT_TRUE (UsbPort::forwards (juce::MidiMessage::createSysExMessage (data, 3)));
}

TEST (UsbPort, SendingWithoutAnOpenPortFails)
{
    UsbPort port;
    EXPECT_FALSE (port.send ({}));
    EXPECT_FALSE (port.send ({ 0xF0, 0x00, 0xF7 }));
}

namespace
{
/** The USB port, counting the times the link looks for the amplifier (once an attempt). */
class CountedUsbPort : public thr::ThrPort
{
public:
    explicit CountedUsbPort (std::atomic<int>& looksToCount) : looks (looksToCount) {}

    bool isPresent() override
    {
        const bool present = port.isPresent();
        ++looks;
        return present;
    }
    bool open (MessageHandler onMessage) override { return port.open (std::move (onMessage)); }
    void close() override { port.close(); }
    bool send (std::vector<uint8_t> const& message) override { return port.send (message); }

private:
    std::atomic<int>& looks;
    UsbPort port;
};
} // namespace

TEST (UsbPort, LinkKeepsTryingWhileTheAmpIsNotListed)
{
    if (UsbPort().isPresent())
        GTEST_SKIP() << "a THR30II is connected to this machine";

    UniqueLockName lock ("usb");
    juce::TemporaryFile logTemp (".log");
    Recorder listener;
    std::atomic<int> looks { 0 };
    ThrLink link (listener, std::make_unique<CountedUsbPort> (looks));
    link.retryIntervalMs = 50;
    link.lockName = lock.name;
    link.logFile = logTemp.getFile();
    link.startThread();

    ASSERT_TRUE (waitFor ([&] { return link.state.load() == State::Connecting && looks.load() > 0; }));
    // Three more attempts, each finding no amplifier: the link still connects, and said why once.
    const auto first = looks.load();
    ASSERT_TRUE (waitFor ([&] { return looks.load() >= first + 3; })) << "the link stopped trying";
    EXPECT_EQ (link.state.load(), State::Connecting);
    EXPECT_EQ (listener.stateLog(), std::vector<State> { State::Connecting });

    ASSERT_TRUE (thr::DiagnosticLog::shared (link.logFile)->flush (10000));
    const auto log = logTemp.getFile().loadFileAsString();
    EXPECT_TRUE (log.contains ("  connect failed: USB port not listed\n"));
    EXPECT_EQ (log.indexOf ("connect failed"), log.lastIndexOf ("connect failed"));
}
