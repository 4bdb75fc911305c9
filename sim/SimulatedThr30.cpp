/*
 * Plays the amp's end of the connection in memory. send passes each parsed frame to receive, which
 * gathers requests of several frames; complete logs the request, applies the fault rules and asks
 * the amp model for its answer; schedule frames the answer into an outbox sorted by time, which
 * the worker thread delivers to the handler. The private steps from receive to nextEndlessPart
 * expect the caller to hold lock. Where both mutexes are needed, handlerLock comes first.
 */
#include "sim/SimulatedThr30.h"

#include "thr/Requests.h"

#include <algorithm>

namespace thr
{
SimulatedThr30::SimulatedThr30()
{
    // Started in the body, when all members the loop uses are constructed.
    worker = std::thread ([this] { deliverLoop(); });
}

SimulatedThr30::~SimulatedThr30()
{
    close();
    {
        const std::lock_guard<std::mutex> g (lock);
        // Set under the lock, so the worker cannot miss the wake-up between testing quit and
        // starting to wait. What is still in the outbox is not delivered.
        quit = true;
    }
    wake.notify_all();
    worker.join();
}

double SimulatedThr30::nowMs() const
{
    return std::chrono::duration<double, std::milli> (Clock::now() - start).count();
}

//==============================================================================
bool SimulatedThr30::isPresent()
{
    const std::lock_guard<std::mutex> g (lock);
    ++presenceAsked;
    return present;
}

int SimulatedThr30::presenceChecks() const
{
    const std::lock_guard<std::mutex> g (lock);
    return presenceAsked;
}

bool SimulatedThr30::open (MessageHandler onMessage)
{
    // Held by the worker during the handler's call, so the handler is never exchanged while it
    // runs. For the same reason the handler itself must not call open or close.
    const std::lock_guard<std::mutex> h (handlerLock);
    const std::lock_guard<std::mutex> g (lock);
    if (! present)
        return false;

    handler = std::move (onMessage);
    opened = true;
    return true;
}

void SimulatedThr30::close()
{
    const std::lock_guard<std::mutex> h (handlerLock);   // waits for a delivery in progress
    const std::lock_guard<std::mutex> g (lock);
    handler = nullptr;
    opened = false;
}

bool SimulatedThr30::isOpen() const
{
    const std::lock_guard<std::mutex> g (lock);
    return opened;
}

bool SimulatedThr30::send (std::vector<uint8_t> const& message)
{
    const std::lock_guard<std::mutex> g (lock);
    if (sendsFail || message.empty())
        return false;
    if (! present || ! opened)
        return staleSendsSucceed;   // either way the message goes nowhere

    // Logged before it is parsed, so the log also holds messages that mean nothing to the amp.
    // false marks the direction to the amp, true the one from it.
    wire.push_back ({ nowMs(), false, message });

    // This request is recognised by its body as a whole, not as a frame, so it has no counter and
    // is logged with -1.
    if (sysexBody (message.data(), message.size()) == sysexBody (transmitterRequest.data(), transmitterRequest.size()))
        complete (Request::Transmitter, {}, {}, -1);
    else if (auto frame = parseSysex (message))
        receive (*frame);
    // True also for a message that could not be parsed: the sender notices only that no answer
    // comes.
    return true;
}

//==============================================================================
void SimulatedThr30::receive (Frame const& f)
{
    // Kind 0 carries requests of one or two frames, kind 1 the others, uploads among them. A frame
    // of either kind abandons an unfinished request of the other; further kinds change nothing.
    if (f.kind == 0)
    {
        pendingUpload.reset();

        // The data frame of a two-frame request carries the next counter.
        if (pendingTwo && f.counter == (pendingTwo->counter + 1) % 128 && f.part == 0)
        {
            // Moved out before the reset, which destroys the stored header. Counters wrap at 128,
            // so a header with 127 expects its data frame with 0.
            const auto header = std::move (*pendingTwo);
            pendingTwo.reset();
            // Data of another size than announced is dropped without an answer, and the header is
            // used up with it.
            if (f.payload.size() == header.length)
                complete (Thr30State::classify (true, header.opcode), header.head, f.payload, header.counter);
            return;
        }

        // A frame that does not continue the request drops it and is then read as a new header.
        pendingTwo.reset();
        if (f.part != 0 || f.payload.size() != 8)
            return;

        const auto opcode = *wordAt (f.payload, 0), length = *wordAt (f.payload, 1);
        // A header is two words, opcode and length. Length 0 is a whole request, 1 to 64 waits for
        // the data frame, and anything longer is ignored.
        if (length == 0)
            complete (Thr30State::classify (true, opcode), f.payload, {}, f.counter);
        else if (length <= 64)
            pendingTwo = PendingTwoFrames { opcode, (size_t) length, f.counter, f.payload };
        return;
    }

    if (f.kind != 1)
        return;

    pendingTwo.reset();

    // The record chunks of a preset upload carry the counter after the header's, parts 0, 1, ...
    if (pendingUpload && f.counter == (pendingUpload->counter + 1) % 128 && f.part == pendingUpload->nextPart)
    {
        auto& up = *pendingUpload;
        up.data.insert (up.data.end(), f.payload.begin(), f.payload.end());
        ++up.nextPart;
        // Complete once the length is reached; a last chunk that goes beyond it is passed on
        // whole.
        if (up.data.size() >= up.length)
        {
            const auto done = std::move (up);
            pendingUpload.reset();
            complete (Request::Upload, done.head, done.data, done.counter);
        }
        return;
    }

    // A chunk out of order ends the upload. The frame is then judged as a new request, which must
    // be part 0 and hold at least an opcode and one more word.
    pendingUpload.reset();
    if (f.part != 0 || f.payload.size() < 8)
        return;

    const auto request = Thr30State::classify (false, *wordAt (f.payload, 0));
    if (request == Request::Upload)
    {
        if (const auto length = Thr30State::uploadLength (f.payload))
            pendingUpload = PendingUpload { f.payload, *length, f.counter, 0, {} };
        else
            complete (Request::Upload, f.payload, {}, f.counter);   // refused at once
        return;
    }

    complete (request, f.payload, {}, f.counter);
}

void SimulatedThr30::complete (Request request, Bytes const& head, Bytes const& data, int counter)
{
    // Logged before the faults apply, so a request that gets no answer still shows in received().
    requests.push_back ({ nowMs(), request, counter });

    std::optional<Fault> hit;
    for (auto& rule : rules)
    {
        if (rule.fault.request && *rule.fault.request != request)
            continue;
        // Each rule that matches counts the request, even after another has hit, but the first hit
        // in the order of adding decides. With nth 2 a rule hits its second match only, with nth 0
        // every one.
        ++rule.seen;
        if (! hit && (rule.fault.nth == 0 || rule.seen == rule.fault.nth))
            hit = rule.fault;
    }

    using Form = Thr30State::Message::Form;
    if (hit)
    {
        switch (hit->action)
        {
            // These three return before the amp model is asked, so it never sees the request.
            case FaultAction::Silence: return;
            case FaultAction::Ready:   schedule ({ Form::Frame, Thr30State::readyReport() }, latencyMs); return;
            case FaultAction::Refuse:  schedule ({ Form::Frame, Thr30State::refusal() }, latencyMs); return;
            case FaultAction::Delay:
            case FaultAction::Hold:
            case FaultAction::Garble:
            case FaultAction::Short:
            case FaultAction::DropPart:
            case FaultAction::RepeatPart:
            case FaultAction::SwapParts:
            case FaultAction::Duplicate:
            case FaultAction::ReadyAround:
            case FaultAction::ReadyThenLate:
            case FaultAction::ExtraParts:
            case FaultAction::EndlessDump: break;
        }
    }

    if (auto answer = amp.respond (request, head, data))
    {
        // The last four bytes give way to the fault's word, so the length stays: of 12 bytes the
        // first 8 are kept.
        if (hit && hit->action == FaultAction::Garble && answer->form == Form::Frame && answer->bytes.size() >= 4)
        {
            answer->bytes.resize (answer->bytes.size() - 4);
            appendU32 (answer->bytes, hit->word);
        }
        // Unlike a refusal, this comes after the amp has handled the request; only its answer is
        // replaced.
        if (hit && hit->action == FaultAction::Short)
            answer = Thr30State::Message { Form::Frame, Thr30State::ack() };
        if (hit && hit->action == FaultAction::Hold)
        {
            // Kept unframed until releaseHeld, so it gets its counter then and not now.
            heldBack.emplace_back (std::move (*answer), std::nullopt);
            return;
        }
        const bool delayed = hit && (hit->action == FaultAction::Delay || hit->action == FaultAction::ReadyThenLate);
        // Scheduled ahead of the answer, so it also takes the earlier counter.
        if (hit && hit->action == FaultAction::ReadyThenLate)
            schedule ({ Form::Frame, Thr30State::readyReport() }, latencyMs);
        schedule (*answer, latencyMs + (delayed ? hit->delayMs : 0), hit);
        if (hit && hit->action == FaultAction::Duplicate)
        {
            // With a delay the second copy follows by itself; without one it waits for
            // releaseHeld. Unless the answer is raw, the copy is framed anew with a later counter.
            if (hit->delayMs > 0)
                schedule (*answer, latencyMs + hit->delayMs);
            else
                heldBack.emplace_back (*answer, std::nullopt);
        }
    }
}

void SimulatedThr30::schedule (Thr30State::Message const& message, int delayMs, std::optional<Fault> const& partFault)
{
    // Counters are given out here and not at delivery, so a delayed answer can arrive after
    // messages with higher counters.
    const auto due = Clock::now() + std::chrono::milliseconds (delayMs);
    auto enqueueAt = [&] (Clock::time_point when, Bytes bytes) { enqueue ({ when, std::move (bytes) }); };
    // Hides the member function of the same name from here on, which is why the endless dump below
    // calls this->enqueue.
    auto enqueue = [&] (Bytes bytes) { enqueueAt (due, std::move (bytes)); };

    const bool readyAround = partFault && partFault->action == FaultAction::ReadyAround;
    auto readyAt = [&] (Clock::time_point when) {
        enqueueAt (when, sysex (1, outCounter, Thr30State::readyReport(), 0));
        outCounter = (outCounter + 1) % 128;
    };
    if (readyAround)
        readyAt (due);

    using Form = Thr30State::Message::Form;
    switch (message.form)
    {
        case Form::Raw:
            enqueue (message.bytes);
            break;

        case Form::Frame:
            enqueue (sysex (1, outCounter, message.bytes, 0));
            outCounter = (outCounter + 1) % 128;
            break;

        case Form::Data:
        {
            // Silence stands for "no fault" here, since complete returns on a real one before it
            // schedules anything.
            const auto action = partFault ? partFault->action : FaultAction::Silence;
            auto bytes = message.bytes;
            if (action == FaultAction::EndlessDump && partFault->word != 0 && bytes.size() >= 8)
            {
                const auto announced = partFault->word;
                // Overwrites the second word, lowest byte first: 0x00012345 is written as 45 23 01
                // 00.
                for (size_t i = 0; i < 4; ++i)
                    bytes[4 + i] = (uint8_t) (announced >> (8 * i));
            }

            FrameList frames;
            int part = 0;
            // All parts share one counter and differ in their part number. The last one holds the
            // remainder: one byte more than two chunks makes three parts.
            for (size_t at = 0; at < bytes.size(); at += Thr30State::dumpChunkBytes, ++part)
            {
                const auto end = std::min (bytes.size(), at + Thr30State::dumpChunkBytes);
                frames.push_back (sysex (1, outCounter, Bytes (bytes.begin() + (std::ptrdiff_t) at,
                                                               bytes.begin() + (std::ptrdiff_t) end), part));
            }

            // Parts the announced length does not hold.
            if (action == FaultAction::ExtraParts)
                for (int i = 0; i < std::max (1, partFault->part); ++i, ++part)
                    frames.push_back (sysex (1, outCounter, Bytes (Thr30State::dumpChunkBytes, 0), part % 128));

            if (action == FaultAction::EndlessDump)
            {
                stopEndless();
                const int gapMs = std::max (1, partFault->delayMs);
                // The run keeps the dump's counter for its later parts, while outCounter moves on
                // for other messages. The new run number makes a tick left from an earlier run
                // void.
                endless = EndlessDump { ++endlessRuns, outCounter, part, gapMs };
                const auto gap = std::chrono::milliseconds (gapMs);
                for (size_t i = 0; i < frames.size(); ++i)
                    enqueueAt (due + gap * (int) i, std::move (frames[i]));
                // A tick instead of a message: no bytes, only the run's number, due one gap after
                // the last real part. The worker turns it into the next part.
                this->enqueue ({ due + gap * (int) frames.size(), {}, endless->run });
                outCounter = (outCounter + 1) % 128;
                break;
            }
            outCounter = (outCounter + 1) % 128;

            // A damaged sequence: one part lost, sent twice, or swapped with the next.
            if (partFault && partFault->part >= 0 && partFault->part < (int) frames.size())
            {
                const auto at = frames.begin() + partFault->part;
                switch (partFault->action)
                {
                    case FaultAction::DropPart:   frames.erase (at); break;
                    case FaultAction::RepeatPart: { const auto copy = *at; frames.insert (at, copy); break; }
                    // The last part has no next one, so it stays where it is.
                    case FaultAction::SwapParts:  if (at + 1 != frames.end()) std::iter_swap (at, at + 1); break;
                    case FaultAction::Silence:
                    case FaultAction::Ready:
                    case FaultAction::Refuse:
                    case FaultAction::Delay:
                    case FaultAction::Hold:
                    case FaultAction::Garble:
                    case FaultAction::Short:
                    case FaultAction::Duplicate:
                    case FaultAction::ReadyAround:
                    case FaultAction::ReadyThenLate:
                    case FaultAction::ExtraParts:
                    case FaultAction::EndlessDump: break;
                }
            }

            if (readyAround)
            {
                // Parts spaced out, with a second report between the first two.
                const auto gap = std::chrono::milliseconds (partFault->delayMs);
                for (size_t i = 0; i < frames.size(); ++i)
                    enqueueAt (due + gap * (int) i, std::move (frames[i]));
                // With a gap of 20 ms the parts leave at 0, 20 and 40 ms and this report at 10. It
                // is framed after them, so its counter is higher although it arrives among them.
                readyAt (due + gap / 2);
                break;
            }
            for (auto& f : frames)
                enqueue (std::move (f));
            break;
        }
    }
    // The worker may be waiting for a later message than the one just queued.
    wake.notify_all();
}

void SimulatedThr30::report (Bytes const& payload)
{
    schedule ({ Thr30State::Message::Form::Frame, payload }, 0);
}

void SimulatedThr30::enqueue (Outgoing outgoing)
{
    // Goes behind entries due at the same time, so the parts of a dump queued for one moment keep
    // their order.
    auto at = std::find_if (outbox.begin(), outbox.end(), [&] (Outgoing const& o) { return o.due > outgoing.due; });
    outbox.insert (at, std::move (outgoing));
}

void SimulatedThr30::stopEndless()
{
    endless.reset();   // its pending tick finds no run and sends nothing
}

Bytes SimulatedThr30::nextEndlessPart (int run)
{
    if (! endless || endless->run != run)
        return {};

    auto& e = *endless;
    auto frame = sysex (1, e.counter, Bytes (Thr30State::dumpChunkBytes, 0), e.nextPart % 128);
    e.nextPart = (e.nextPart + 1) % 128;
    // Each part queues the next tick, so the run goes on until stopEndless. The gap counts from
    // now: after a slow handler the parts are late but do not bunch up.
    enqueue ({ Clock::now() + std::chrono::milliseconds (e.gapMs), {}, run });
    wake.notify_all();
    return frame;
}

void SimulatedThr30::deliverLoop()
{
    std::unique_lock<std::mutex> l (lock);
    while (! quit)
    {
        if (outbox.empty())
        {
            // Starts over after waking, because the reason may be a new message, quit or nothing
            // at all.
            wake.wait (l);
            continue;
        }
        if (Clock::now() < outbox.front().due)
        {
            wake.wait_until (l, outbox.front().due);
            continue;
        }

        auto message = std::move (outbox.front().bytes);
        const auto endlessRun = outbox.front().endlessRun;
        outbox.pop_front();
        if (endlessRun != 0)
        {
            // The part is made only now, so a run stopped in the meantime sends nothing more.
            message = nextEndlessPart (endlessRun);
            if (message.empty())
                continue;
        }
        // Set under the same lock that took the message out, so sending() has no gap between the
        // outbox and the handler.
        delivering = true;
        // Must be released before handlerLock is taken: close holds that one while it waits for
        // this lock, and the two threads would block each other.
        l.unlock();

        {
            const std::lock_guard<std::mutex> h (handlerLock);
            bool deliver = false;
            {
                const std::lock_guard<std::mutex> g (lock);
                // Asked again, since unplug or close may have come in while no lock was held. A
                // message dropped here is not logged.
                deliver = present && opened && handler != nullptr;
                if (deliver)
                    wire.push_back ({ nowMs(), true, message });
            }
            // Called with lock free, so the handler can call send, and with handlerLock held, so
            // close waits for it to return.
            if (deliver)
                handler (message.data(), message.size());
        }

        l.lock();
        delivering = false;
    }
}

//==============================================================================
Thr30State SimulatedThr30::state() const
{
    const std::lock_guard<std::mutex> g (lock);
    return amp;
}

void SimulatedThr30::modify (std::function<void (Thr30State&)> const& change)
{
    // Held while change runs, so it must not call back into this object.
    const std::lock_guard<std::mutex> g (lock);
    change (amp);
}

void SimulatedThr30::sendReport (Bytes const& payload)
{
    const std::lock_guard<std::mutex> g (lock);
    report (payload);
}

bool SimulatedThr30::turnKnob (uint32_t unit, uint32_t param, float value)
{
    const std::lock_guard<std::mutex> g (lock);
    if (! amp.turn (unit, param, value))
        return false;
    // Built from the amp after the turn, so it reports what the amp holds now. A refused turn
    // reports nothing.
    report (amp.knobReport (unit, param));
    return true;
}

bool SimulatedThr30::changeType (uint32_t unit, uint32_t type)
{
    const std::lock_guard<std::mutex> g (lock);
    if (! amp.changeType (unit, type))
        return false;
    report (Thr30State::typeReport (unit, type));
    return true;
}

bool SimulatedThr30::recallPreset (int preset)
{
    const std::lock_guard<std::mutex> g (lock);
    // The caller counts presets from 1, the amp from 0: preset 1 is recall (0).
    if (! amp.recall (preset - 1))
        return false;
    report (amp.presetReport());
    return true;
}

// Drops all traffic under way, but keeps the logs and the fault rules. It does not wait for the
// handler as close does, so a delivery already decided on may still reach it after the return.
void SimulatedThr30::unplug()
{
    const std::lock_guard<std::mutex> g (lock);
    present = false;
    opened = false;
    pendingTwo.reset();
    pendingUpload.reset();
    outbox.clear();
    heldBack.clear();
    stopEndless();
    amp.unplugged();
}

void SimulatedThr30::replug()
{
    const std::lock_guard<std::mutex> g (lock);
    // Only the presence comes back; the connection stays closed until open is called again.
    present = true;
}

//==============================================================================
void SimulatedThr30::addFault (Fault fault)
{
    const std::lock_guard<std::mutex> g (lock);
    // The count starts at 0, so nth counts from here and not from the first request of all.
    rules.push_back ({ fault, 0 });
}

void SimulatedThr30::clearFaults()
{
    const std::lock_guard<std::mutex> g (lock);
    rules.clear();
    // Ends a dump that runs because of a fault; answers already queued or held back stay.
    stopEndless();
}

int SimulatedThr30::releaseHeld()
{
    const std::lock_guard<std::mutex> g (lock);
    const auto answers = std::move (heldBack);
    heldBack.clear();
    // Released in the order they were held, without the latency, and framed only now.
    for (auto const& [message, fault] : answers)
        schedule (message, 0, fault);
    return (int) answers.size();
}

int SimulatedThr30::held() const
{
    const std::lock_guard<std::mutex> g (lock);
    return (int) heldBack.size();
}

bool SimulatedThr30::sending() const
{
    const std::lock_guard<std::mutex> g (lock);
    // Counts messages that are not due yet, but not those held back. An endless dump keeps this
    // true until it is stopped.
    return delivering || ! outbox.empty();
}

void SimulatedThr30::setLatency (int ms)
{
    const std::lock_guard<std::mutex> g (lock);
    // A negative latency becomes 0. Answers already queued keep their time.
    latencyMs = std::max (0, ms);
}

void SimulatedThr30::setSendsFail (bool fail)
{
    const std::lock_guard<std::mutex> g (lock);
    sendsFail = fail;
}

void SimulatedThr30::setStaleSendsSucceed (bool succeed)
{
    const std::lock_guard<std::mutex> g (lock);
    staleSendsSucceed = succeed;
}

std::vector<SimulatedThr30::WireEntry> SimulatedThr30::wireLog() const
{
    const std::lock_guard<std::mutex> g (lock);
    return wire;
}

std::vector<SimulatedThr30::Received> SimulatedThr30::received() const
{
    const std::lock_guard<std::mutex> g (lock);
    return requests;
}

void SimulatedThr30::clearLogs()
{
    const std::lock_guard<std::mutex> g (lock);
    // The presence count and the rules' own counts are not touched.
    wire.clear();
    requests.clear();
}

} // namespace thr
