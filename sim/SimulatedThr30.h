#pragma once
// A THR30II on a simulated USB cable: a ThrPort that takes the host's frames, assembles them into
// requests, lets the amplifier (Thr30State) answer, and delivers the answers from its own thread,
// as a MIDI input thread would. Knobs, types and presets can be changed "on the amplifier", which
// sends its own reports. Faults can be switched on one at a time to play a misbehaving amplifier
// or cable. Every frame in and out is kept in a wire log with its time.
//
// All public functions are thread-safe. The message handler is called on the simulator's thread,
// never after close() has returned.

#include "sim/Thr30State.h"
#include "thr/ThrPort.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace thr
{
class SimulatedThr30 : public ThrPort
{
public:
    using Request = Thr30State::Request;

    SimulatedThr30();
    ~SimulatedThr30() override;

    // ThrPort
    bool isPresent() override;
    bool open (MessageHandler onMessage) override;
    void close() override;
    bool send (std::vector<uint8_t> const& message) override;

    /** A copy of what the amplifier holds now. */
    Thr30State state() const;
    /** Sets the amplifier up (no report is sent). */
    void modify (std::function<void (Thr30State&)> const& change);

    // The user at the amplifier; each sends the amplifier's report when it changed something.
    bool turnKnob (uint32_t unit, uint32_t param, float value);
    bool changeType (uint32_t unit, uint32_t type);
    bool recallPreset (int preset);   // 1..5
    /** Sends an unsolicited frame with this payload as it stands: a report the amplifier's own
        state could not produce (a setting that does not exist, a value that is not a number). */
    void sendReport (Bytes const& payload);

    // The cable. Unplugging ends the open session (sends fail, nothing arrives) and makes the
    // amplifier forget its activation; after replugging the host has to open the port again.
    void unplug();
    void replug();
    bool isOpen() const;
    /** How often the host asked whether the amplifier is listed. */
    int presenceChecks() const;

    //==============================================================================
    // Faults

    enum class FaultAction
    {
        Silence,   // the request is dropped: no answer
        Ready,     // the request is dropped with a "ready" report instead of the answer
        Refuse,    // the request is refused
        Delay,     // the request is carried out, its answer comes delayMs later
        Hold,      // the request is carried out, its answer waits until releaseHeld()
        Garble,    // the request is carried out, its answer's last word replaced with word
        Short,     // the request is carried out and answered with an acknowledgement [1, 4, 0]
                   // instead of its own answer (say, where a settings dump belongs)
        DropPart,  // the request is carried out; of its answer split over frames (a settings
                   // dump), the frame with the given part is not sent
        RepeatPart,// ... the frame with the given part is sent twice in a row
        SwapParts, // ... the frames with the given part and the next one are sent in swapped order
        Duplicate, // the request is carried out and answered; a second copy of its answer waits
                   // until releaseHeld(), or with delayMs comes by itself delayMs after the first
                   // (the late answer to a request the host sent twice)
        ReadyAround,// the request is carried out; a "ready" report comes before its answer, and
                   // for an answer split over frames another after the first part, the parts
                   // delayMs apart
        ReadyThenLate,// the request is carried out; a "ready" report comes in place of its answer
                   // and the answer itself delayMs later (after the host, given no answer within
                   // its grace, has sent the request again: an answer to each copy then arrives)
        ExtraParts,// the request is carried out; its answer split over frames (a settings dump)
                   // is followed by more parts than its announced length holds: part of them
                   // (at least one), filled with zeros, numbered on after the last
        EndlessDump,// the request is carried out; its answer split over frames announces word
                   // bytes (0: its own length) and its parts keep coming delayMs apart (at least
                   // 1 ms), numbered on past the last (after 127 comes 0), until clearFaults() or
                   // unplug()
    };

    struct Fault
    {
        FaultAction action = FaultAction::Silence;
        std::optional<Request> request;   // the kind of request it hits; none = every kind
        int nth = 0;                      // hits only the n-th such request from now on; 0 = all
        int delayMs = 0;                  // for Delay, ReadyThenLate and Duplicate; for
                                          // ReadyAround and EndlessDump the time between parts
        uint32_t word = 0;                // for Garble: say, a float that is not a number; for
                                          // EndlessDump the announced length
        int part = 0;                     // for DropPart, RepeatPart and SwapParts; for
                                          // ExtraParts how many more
    };

    void addFault (Fault fault);
    void clearFaults();
    /** Sends the answers that Hold faults keep back, now; returns how many there were. */
    int releaseHeld();
    /** How many answers Hold faults keep back now. */
    int held() const;
    /** Whether messages are on their way to the host (held answers not counted). */
    bool sending() const;
    /** Time between a request and its answer. */
    void setLatency (int ms);
    /** Makes every send fail (as a cable that went bad without the port disappearing). */
    void setSendsFail (bool fail);
    /** Makes sends on a session that unplugging ended (or while unplugged) report success and go
        nowhere, as a platform MIDI output does that cannot tell that its device has gone. */
    void setStaleSendsSucceed (bool succeed);

    //==============================================================================
    // Logs

    struct WireEntry
    {
        double timeMs;      // since the simulator was made
        bool fromAmp;       // false: host to amplifier
        Bytes bytes;
    };

    struct Received
    {
        double timeMs;
        Request request;
        int counter;        // of the request's first frame (-1 for the transmitter question)
    };

    std::vector<WireEntry> wireLog() const;
    /** The complete requests the amplifier received, in order (also those a fault dropped). */
    std::vector<Received> received() const;
    void clearLogs();

private:
    using Clock = std::chrono::steady_clock;

    struct Outgoing
    {
        Clock::time_point due;
        Bytes bytes;
        int endlessRun = 0;   // not 0: no message, the time for the next part of that endless dump
    };

    struct EndlessDump
    {
        int run;              // which one; a tick of another run is stale
        int counter;
        int nextPart;
        int gapMs;
    };

    struct PendingTwoFrames
    {
        uint32_t opcode;
        size_t length;
        int counter;
        Bytes head;
    };

    struct PendingUpload
    {
        Bytes head;
        size_t length;
        int counter;
        int nextPart;
        Bytes data;
    };

    struct Rule
    {
        Fault fault;
        int seen = 0;
    };

    void receive (Frame const& frame);                                        // lock held
    void complete (Request request, Bytes const& head, Bytes const& data, int counter);   // lock held
    void schedule (Thr30State::Message const& message, int delayMs,
                   std::optional<Fault> const& partFault = std::nullopt);    // lock held; delay from now
    void report (Bytes const& payload);                                      // lock held
    void enqueue (Outgoing outgoing);                                        // lock held
    void stopEndless();                                                      // lock held
    Bytes nextEndlessPart (int run);   // lock held; empty when that run has stopped
    double nowMs() const;
    void deliverLoop();

    const Clock::time_point start = Clock::now();

    mutable std::mutex lock;          // everything below except the handler
    std::condition_variable wake;
    Thr30State amp;
    bool present = true, opened = false, sendsFail = false, staleSendsSucceed = false, quit = false;
    int latencyMs = 0;
    int outCounter = 0;
    int presenceAsked = 0;
    std::optional<PendingTwoFrames> pendingTwo;
    std::optional<PendingUpload> pendingUpload;
    std::vector<Rule> rules;
    std::deque<Outgoing> outbox;      // in order of due time
    std::vector<std::pair<Thr30State::Message, std::optional<Fault>>> heldBack;
    std::optional<EndlessDump> endless;
    int endlessRuns = 0;
    bool delivering = false;          // a message taken from the outbox is being handed over
    std::vector<WireEntry> wire;
    std::vector<Received> requests;

    std::mutex handlerLock;           // taken before lock where both are needed
    MessageHandler handler;

    std::thread worker;
};

} // namespace thr
