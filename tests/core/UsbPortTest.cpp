// The USB port's device-name rule, its message filter, and the link on a machine where the
// amplifier is not listed.

#include "LinkTestSupport.h"

#include "thr/UsbPort.h"

#include <gtest/gtest.h>

using namespace linktest;
using thr::UsbPort;

// The name must match in full, with case and surrounding white space ignored. Only Windows also
// accepts a number, a hyphen and a space in front.
TEST (UsbPort, DeviceNameRule)
{
    struct Case
    {
        const char* name;
        bool amp;            // elsewhere
        bool ampOnWindows;   // Windows numbers a device of a kind it has seen on another USB port
    };
    // The prefix needs digits, so "- " and "2a- " fail, and at least one space after the hyphen,
    // so "2-THR30II" fails. Only one prefix is taken off: "2- 3- " leaves "3- " before the name,
    // which does not match.
    const Case cases[] {
        { "THR30II WIRELESS", true, true },
        { " thr30ii wireless ", true, true },
        { "\tThr30II Wireless\n", true, true },
        { "THR30II", false, false },
        { "THR30II WIRELESS 2", false, false },
        { "THR30 II WIRELESS", false, false },
        { "", false, false },
        { "2- THR30II WIRELESS", false, true },
        { "12- thr30ii wireless ", false, true },
        { " 3-  THR30II WIRELESS", false, true },
        { "- THR30II WIRELESS", false, false },
        { "2a- THR30II WIRELESS", false, false },
        { "2-THR30II WIRELESS", false, false },
        { "2- 3- THR30II WIRELESS", false, false },
        { "2- ", false, false },
    };
   #if JUCE_WINDOWS
    constexpr bool windows = true;
   #else
    constexpr bool windows = false;
   #endif
    for (auto const& c : cases)
        EXPECT_EQ (UsbPort::isAmpName (c.name), windows ? c.ampOnWindows : c.amp) << "'" << c.name << "'";
}

// The result holds an index into the inputs and one into the outputs. Ports with the amp's name
// and the same device identifier are preferred; where no identifiers agree, the first amp of each
// list is taken.
TEST (UsbPort, InputAndOutputArePairedByTheirDevice)
{
    using Devices = std::vector<juce::MidiDeviceInfo>;
    using Pair = std::optional<std::pair<int, int>>;
    const juce::String amp = "THR30II WIRELESS";
    // Windows: the device's interface path, the same for its input and output; the framework
    // numbers repeated identifiers in one list.
    const juce::String first = R"(\\?\usb#vid_1234&pid_5678&mi_01#7&1a2b3c4&0&0001#{6994ad04-93ef-11d0-a3cc-00a0c9223196}\global)";
    // Differs from the first path only in the part after "#7&", so a match on vendor and product
    // alone would mix up two amps of the same model.
    const juce::String second = R"(\\?\usb#vid_1234&pid_5678&mi_01#7&99aa00d&0&0002#{6994ad04-93ef-11d0-a3cc-00a0c9223196}\global)";
    struct Case
    {
        const char* what;
        Devices inputs, outputs;
        Pair ports;
    };
    // In the ALSA case input 0 is "28-0", so it pairs with output 1, although output 0 is an amp
    // too. In the Windows case the match has to ignore letter case, as output 1 holds the first
    // path in capitals.
    const Case cases[] {
        { "one amp", { { "Midi Through Port-0", "14-0" }, { amp, "24-0" } }, { { amp, "24-0" } }, Pair ({ 1, 0 }) },
        { "two amps, listed in other orders (Windows)", { { amp, first }, { amp, second } },
          { { amp + "-2", second }, { amp, first.toUpperCase() } }, Pair ({ 0, 1 }) },
        { "a device's ports numbered by the framework", { { amp, second + "-2" } }, { { amp, first }, { amp, second } },
          Pair ({ 0, 1 }) },
        { "two amps (ALSA clients)", { { amp, "28-0" }, { amp, "24-0" } }, { { amp, "24-0" }, { amp, "28-0" } },
          Pair ({ 0, 1 }) },
        { "another device's port of the same client", { { "Other", "24-0" }, { amp, "28-0" } },
          { { amp, "24-0" } }, Pair ({ 1, 0 }) },
        { "identifiers that do not tell the device (macOS)", { { " thr30ii wireless ", "-1001" }, { amp, "-1003" } },
          { { amp, "-1002" }, { amp, "-1004" } }, Pair ({ 0, 0 }) },
        { "listed only as an input", { { amp, "24-0" } }, { { "Midi Through Port-0", "14-0" } }, std::nullopt },
        { "listed only as an output", {}, { { amp, "24-0" } }, std::nullopt },
    };
    for (auto const& c : cases)
    {
        const auto list = [] (Devices const& d) { return juce::Array<juce::MidiDeviceInfo> (d.data(), (int) d.size()); };
        EXPECT_EQ (UsbPort::findPorts (list (c.inputs), list (c.outputs)), c.ports) << c.what;
    }
}

TEST (UsbPort, OnlySystemExclusiveMessagesReachTheHandler)
{
    EXPECT_FALSE (UsbPort::forwards (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100)));
    EXPECT_FALSE (UsbPort::forwards (juce::MidiMessage::controllerEvent (1, 7, 64)));

    // createSysExMessage puts 0xF0 and 0xF7 around these three bytes, so they are given without
    // them.
    const uint8_t data[] { 1, 2, 3 };
    EXPECT_TRUE (UsbPort::forwards (juce::MidiMessage::createSysExMessage (data, 3)));
}

TEST (UsbPort, SendingWithoutAnOpenPortFails)
{
    // Never opened, so both sends must fail: the empty message and the complete one alike.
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
    // The counter belongs to the test, because the link takes ownership of this port. It must
    // outlive the link.
    explicit CountedUsbPort (std::atomic<int>& looksToCount) : looks (looksToCount) {}

    bool isPresent() override
    {
        const bool present = port.isPresent();
        // Counted after the real look has returned, so a count of n means n finished looks.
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
    // With a real amplifier attached the link could connect, and the expectations below would not
    // hold.
    if (UsbPort().isPresent())
        GTEST_SKIP() << "a THR30II is connected to this machine";

    UniqueLockName lock ("usb");
    juce::TemporaryFile logTemp (".log");
    Recorder listener;
    std::atomic<int> looks { 0 };
    // Declared after the listener and the counter, so it is destroyed before them and its thread
    // cannot use them once they are gone.
    ThrLink link (listener, std::make_unique<CountedUsbPort> (looks));
    // The settings are made before startThread, so the thread begins with them. The short interval
    // keeps the wait for three more attempts brief.
    link.retryIntervalMs = 50;
    link.lockName = lock.name;
    link.logFile = logTemp.getFile();
    link.startThread();

    // Both conditions are needed: the state alone does not show that an attempt has looked for the
    // port.
    ASSERT_TRUE (waitFor ([&] { return link.state.load() == State::Connecting && looks.load() > 0; }));
    // Three more attempts, each finding no amplifier: the link still connects, and said why once.
    const auto first = looks.load();
    ASSERT_TRUE (waitFor ([&] { return looks.load() >= first + 3; })) << "the link stopped trying";
    EXPECT_EQ (link.state.load(), State::Connecting);
    // A single entry shows that repeated attempts do not report the same state again.
    EXPECT_EQ (listener.stateLog(), std::vector<State> { State::Connecting });

    ASSERT_TRUE (thr::DiagnosticLog::shared (link.logFile)->flush (10000));
    const auto log = logTemp.getFile().loadFileAsString();
    EXPECT_TRUE (log.contains ("  connect failed: USB port not listed\n"));
    // Equal first and last positions mean the text occurs no more than once. Both would be -1 if
    // it were missing, so the check above is needed as well.
    EXPECT_EQ (log.indexOf ("connect failed"), log.lastIndexOf ("connect failed"));
}

namespace
{
/** A port that is listed but cannot be opened, for a reason it can tell, until it is unlisted. */
struct HeldPort : thr::ThrPort
{
    // Atomic because the test clears it while the link's thread may be reading it.
    std::atomic<bool> listed { true };
    bool isPresent() override { return listed; }
    bool open (MessageHandler) override { return false; }
    void close() override {}
    bool send (std::vector<uint8_t> const&) override { return false; }
    std::string openFailure() const override { return "the amp's USB port is in use by another program"; }
};
} // namespace

TEST (UsbPort, LinkSaysWhyThePortCouldNotBeOpened)
{
    UniqueLockName lock ("held");
    juce::TemporaryFile logTemp (".log");
    Recorder listener;
    auto owned = std::make_unique<HeldPort>();
    // Kept before ownership moves to the link, so the test can still unlist the port. It is valid
    // only while the link lives.
    auto* port = owned.get();
    ThrLink link (listener, std::move (owned));
    link.retryIntervalMs = 20;
    link.lockName = lock.name;
    link.logFile = logTemp.getFile();
    link.startThread();

    ASSERT_TRUE (waitFor ([&] { return link.portProblem().isNotEmpty(); }));
    EXPECT_EQ (link.portProblem(), "the amp's USB port is in use by another program");
    // A port that is listed but will not open leaves the link in the same state as a missing one;
    // only portProblem tells them apart.
    EXPECT_EQ (link.state.load(), State::Connecting);

    // Unlisted, the port has no problem to tell: the amp is simply not there.
    port->listed = false;
    ASSERT_TRUE (waitFor ([&] { return link.portProblem().isEmpty(); }));

    // The line of the attempt that found it unlisted is written after the problem is cleared.
    juce::String log;
    EXPECT_TRUE (waitFor ([&]
    {
        // Flushed on each pass, so that lines still waiting reach the file before it is read. The
        // result is not checked, as the loop simply tries again.
        thr::DiagnosticLog::shared (link.logFile)->flush (patienceMs);
        log = logTemp.getFile().loadFileAsString();
        return log.contains ("  connect failed: USB port not listed\n");
    })) << log;
    // Uses the text from the last pass of the loop. The port's own reason follows the link's fixed
    // wording after a colon.
    EXPECT_TRUE (log.contains ("  connect failed: USB port could not be opened: the amp's USB port is in use by another program\n"))
        << log;
}
