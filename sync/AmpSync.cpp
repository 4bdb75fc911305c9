#include "sync/AmpSync.h"

#include "sync/MessageThreadHold.h"
#include "sync/SlotValues.h"
#include "thr/Requests.h"

#include <algorithm>
#include <cmath>
#include <utility>

using ambyc::slots;

namespace
{
// Largest normalised difference at which two values count as equal, so that rounding in the
// conversions is not taken for an edit.
constexpr float sameValue = 1.0e-6f;

// The upper half holds slot + 1, so slot 0 does not give key 0; the lower 32 bits stay free for a
// parameter number. The cast comes before the shift, which would overflow a 32-bit int.
uint64_t typeKey (int slot) noexcept { return (uint64_t) (slot + 1) << 32; }
} // namespace

//==============================================================================
AmpSync::LinkSettings& AmpSync::linkSettings()
{
    // Built on the first call, so the environment variable is read once per process. The
    // constructor copies the fields into its link; changes made here later do not reach an
    // existing engine.
    static LinkSettings settings = []
    {
        LinkSettings s;
        s.logFile = logFileFrom (juce::SystemStats::getEnvironmentVariable ("AMBY_CONTROL_LOG", {}));
        return s;
    }();
    return settings;
}

juce::File AmpSync::logFileFrom (juce::String const& value)
{
    const auto path = value.trim();
    if (path.isEmpty())
        return {};
   #if JUCE_WINDOWS
    // "~" is the home folder on Windows too (the framework reads it only on POSIX); a full path
    // (C:\..., \\server\...) is taken as it is.
    if (path.startsWith ("~/") || path.startsWith ("~\\"))
        return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (path.substring (1).trimCharactersAtStart ("/\\"));
   #else
    if (path.startsWithChar ('~'))
        return juce::File (path);
   #endif
    // Not the host's working folder, which the user neither chose nor knows.
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (path);
}

AmpSync::AmpSync (juce::AudioProcessorValueTreeState& parameters, std::unique_ptr<thr::ThrPort> port)
    : state (parameters)
{
    slotOfIndex.fill (-1);
    for (auto& t : ampTypes)
        t = 0;

    for (int s = 0; s < numSlots; ++s)
    {
        dirty[(size_t) s] = false;
        writeCount[(size_t) s] = 0;
        writesInFlight[(size_t) s] = 0;
        lastSeen[(size_t) s] = 0.0f;

        auto* p = state.getParameter (slots[(size_t) s].id);
        slotParameters[(size_t) s] = p;
        jassert (p != nullptr);
        if (p == nullptr)
            continue;

        p->addListener (this);
        const int index = p->getParameterIndex();
        if (index >= 0 && index < numSlots)
            slotOfIndex[(size_t) index] = s;
        lastSeen[(size_t) s] = p->getValue();
    }

    idleWatch = std::make_unique<IdleWatch> ([this] { return hasWork(); }, [this] { triggerAsyncUpdate(); });

    link = std::make_unique<thr::ThrLink> (*this, std::move (port));
    auto const& settings = linkSettings();
    link->answerTimeoutMs = settings.answerTimeoutMs;
    link->readyGraceMs = settings.readyGraceMs;
    link->retryIntervalMs = settings.retryIntervalMs;
    link->presenceIntervalMs = settings.presenceIntervalMs;
    link->lockName = settings.lockName;
    link->logFile = settings.logFile;
}

AmpSync::~AmpSync()
{
    {
        // From here on the tick does nothing, and none is under way; its timer, its watch and the
        // update that starts it are gone before anything they use.
        const MessageThreadHold hold;
        // service(), ampFrame() and handleAsyncUpdate() all test this flag and return.
        closing = true;
        stopTimer();
        idleWatch.reset();
        cancelPendingUpdate();
    }

    // The worker's requests end at once: call() refuses new ones from now on, and the one it waits
    // for does not hold up a host that closes the project (an amplifier may take its whole answer
    // time, or the request may wait behind others).
    {
        const std::lock_guard<std::mutex> guard (lock);
        if (callInFlight != nullptr)
            callInFlight->done.signal();
    }
    // A worker that has finished stays joinable until someone joins it, and destroying a joinable
    // std::thread ends the process. The link must still exist here, since call() uses it.
    if (worker.joinable())
        worker.join();

    // The link's destructor asks its thread to exit, wakes it and waits up to 5 seconds, then fails
    // what is still queued. Reply handlers that run meanwhile reach the link through this pointer,
    // so it stays valid until the object is gone.
    delete link.get();
    (void) link.release();

    // The parameters belong to the processor's state, not to this object, so they must not keep a
    // pointer to it.
    for (auto* p : slotParameters)
        if (p != nullptr)
            p->removeListener (this);
}

void AmpSync::start()
{
    if (! link->isThreadRunning())
        link->startThread();
    // A repeated call leaves a running thread and timer alone but restarts this count, so the tick
    // stays awake for another 50 quiet ticks, about 500 ms.
    quietTicks = 0;
    if (! isTimerRunning())
        startTimer (10);
}

bool AmpSync::hasWork() const noexcept
{
    if (busy || projectRestored || linkCameUp || readNamesRequested || readRequested || updatesPending || readRetryPending)
        return true;
    for (auto const& d : dirty)
        if (d.load (std::memory_order_relaxed))
            return true;
    return false;
}

void AmpSync::startSoon()
{
    triggerAsyncUpdate();
}

void AmpSync::handleAsyncUpdate()
{
    if (closing)
        return;
    start();
    // Serves the waiting work at once instead of 10 ms later with the first tick.
    service();
}

AmpSync::SavedState AmpSync::savedState() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return { ampSynced.load(), currentPresetName };
}

void AmpSync::restoreProject (juce::ValueTree const& tree, bool synced, juce::String const& soundName)
{
    const MessageThreadHold hold;   // no tick between the new values and the new generation
    restoring = true;
    {
        const std::lock_guard<std::mutex> guard (lock);
        currentPresetName = soundName;
    }
    state.replaceState (tree);
    // The project's values are where the engine starts from: an edit made after this one (before
    // the tick sends the project or reads the amplifier) is the user's, and is written.
    for (int s = 0; s < numSlots; ++s)
    {
        auto* p = slotParameters[(size_t) s];
        dirty[(size_t) s] = false;
        if (p == nullptr)
            continue;
        const float v = p->getValue();
        lastSeen[(size_t) s] = v;
        valueCache[(size_t) s] = { v, p->convertFrom0to1 (v) };
    }
    ampSynced = synced;
    knownPreset = (int) std::lround (plainOf (ambyc::preset));
    {
        const std::lock_guard<std::mutex> guard (lock);
        storedSound = {};
    }
    modified = false;
    ++generation;
    projectRestored = true;
    restoring = false;
}

std::array<int, AmpSync::numSlots> const& AmpSync::writeOrder()
{
    // Types precede settings because settingWrite() addresses a setting under the selected types.
    // The preset comes before both, since recalling one changes the whole sound.
    static const auto order = []
    {
        std::array<int, numSlots> o {};
        size_t n = 0;
        for (int s : { (int) ambyc::preset, (int) ambyc::ampModel, (int) ambyc::fxType, (int) ambyc::echoType, (int) ambyc::reverbType })
            o[n++] = s;
        // Appends the remaining slots in ascending order, each once. Only the first n entries are
        // searched: the rest still hold zeros, which could be mistaken for slot 0.
        for (int s = 0; s < numSlots; ++s)
            if (std::find (o.begin(), o.begin() + (std::ptrdiff_t) n, s) == o.begin() + (std::ptrdiff_t) n)
                o[n++] = s;
        return o;
    }();
    return order;
}

float AmpSync::plainOf (int slot) const
{
    auto* p = slotParameters[(size_t) slot];
    // A slot without a parameter reads as 0.
    return p != nullptr ? p->convertFrom0to1 (p->getValue()) : 0.0f;
}

void AmpSync::noteRefusal()
{
    refusals.fetch_add (1);
}

void AmpSync::retryLater (bool sendSound)
{
    pushRetry = pushRetry || sendSound;
    readRetryMs = juce::jlimit (500, 8000, readRetryMs * 2);
    readRetryAt = juce::Time::getMillisecondCounterHiRes() + readRetryMs;
    readRetryPending = true;
}

void AmpSync::submit (Builder build, thr::ThrLink::ReplyHandler onReply, uint64_t key)
{
    link->submit ({ std::move (build), thr::ThrLink::Expect::Word, std::move (onReply), key });
}

void AmpSync::submitCounted (size_t slot, int by, Builder build, thr::ThrLink::ReplyHandler onReply, uint64_t key)
{
    const std::lock_guard<std::mutex> guard (countLock);
    writeCount[slot] += by;
    submit (std::move (build), std::move (onReply), key);
}

void AmpSync::queueUpdate (Update update)
{
    const std::lock_guard<std::mutex> guard (lock);
    updates.push_back (std::move (update));
    // Set under the same lock that drainUpdates() holds to clear it, so the flag cannot be false
    // while an entry waits.
    updatesPending = true;
}

//==============================================================================
// Link thread

void AmpSync::linkStateChanged (thr::ThrLink::State newState)
{
    // Only a flag, because this runs on the link thread; service() decides between sending and
    // reading.
    if (newState == thr::ThrLink::State::Connected)
        linkCameUp = true;
}

void AmpSync::ampFrame (thr::Frame const& frame)
{
    if (closing)
        return;
    if (busy)
    {
        reportsDropped = true;   // the operation's end reads what the amplifier has now
        return;
    }

    const int g = generation;
    if (frame.part != 0 || frame.payload.size() < 8)
        return;

    auto const& payload = frame.payload;
    const auto n = thr::wordCount (payload);
    auto word = [&] (size_t i) { return *thr::wordAt (payload, i); };
    const auto w0 = word (0);

    if (w0 == 1)
    {
        // An answer with no question waiting: a question before it may have taken another one's
        // answer (value answers carry no address). What the engine applied since may be shifted:
        // it reads everything again.
        requestReadAll (true);
    }
    else if (w0 == 2 && n >= 4 && word (3) <= 4)
    {
        // A user preset was recalled on the amplifier.
        const int p = (int) word (3) + 1;
        ampPreset = p;
        knownPreset = -1;
        queueUpdate ({ Update::Value, ambyc::preset, (double) p, -1, g, nullptr });
        presetFresh = true;
        requestReadAll (true);
    }
    else if (w0 == 3 && n >= 4)
    {
        // A unit changed its type: the whole set of settings changes with it.
        postTypes (word (2), word (3), nullptr, g);
        requestReadAll (false);
    }
    else if (w0 == 4 && n >= 6)
    {
        // A knob or switch moved on the amplifier.
        const auto unit = word (2), param = word (3);
        // The value is always the float in w5; one that is not a finite number is no value.
        const auto number = ambyc::numberFromAmp ({ 0, thr::tagFloat, word (5) });
        if (! number)
            return;
        const double value = *number;
        for (int s = 0; s < numSlots; ++s)
        {
            const auto a = ambyc::settingOf (s, ampTypes[0], ampTypes[1], ampTypes[3]);
            if (a && a->unit == unit && a->param == param)
            {
                // The user's own edit of this setting is on its way or not yet acknowledged: it
                // lands after the move reported here, so the amplifier ends up with the edit.
                if (writesInFlight[(size_t) s] > 0)
                    break;
                queueUpdate ({ Update::Value, s, value, -1, g, nullptr, writeCount[(size_t) s] });
                break;
            }
        }
    }
}

//==============================================================================
// Any thread

void AmpSync::parameterValueChanged (int parameterIndex, float)
{
    // The new value is not passed on: submitEdits() reads the latest one, so many changes within a
    // tick become one write.
    if (parameterIndex >= 0 && parameterIndex < numSlots)
        if (const int s = slotOfIndex[(size_t) parameterIndex]; s >= 0)
            dirty[(size_t) s].store (true);
}

//==============================================================================
// Message thread

void AmpSync::service()
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (restoring || closing)
        return;

    std::optional<Finished> outcome;
    {
        const std::lock_guard<std::mutex> guard (lock);
        outcome.swap (finished);
    }

    if (outcome)
    {
        if (worker.joinable())
            worker.join();
        ++generation;
        busy = false;

        if (outcome->afterWork)
            outcome->afterWork (outcome->result);

        // While the work ran, the amplifier's own reports were dropped (a knob turned, a preset
        // recalled there): the engine learns what the amplifier has now, so that the next edit or
        // push does not overwrite a change made on the amplifier with a sound it no longer has.
        // An operation that failed after talking to the amplifier may have left it half-way (a
        // preset uploaded but its name not, a sound half-written): the engine reads what it has,
        // with the preset names.
        const bool dropped = reportsDropped.exchange (false);
        const bool failedOnAmp = outcome->result.failed() && operationTalked.exchange (false);
        if (isConnected() && (dropped || failedOnAmp) && ! pushRetry)   // a sound to send again reads after it
            requestReadAll (failedOnAmp);

        if (outcome->result.wasOk() && outcome->label.isNotEmpty() && isConnected())
        {
            {
                const std::lock_guard<std::mutex> guard (lock);
                progress = Progress { outcome->label, 5.0f / 6.0f };
            }
            // A completion is called exactly once: one still settling is completed first.
            if (settleCallback)
                finishSettling (juce::Result::ok());
            // Even without a completion the settling ends, so that the progress is cleared.
            settleCallback = outcome->onDone ? std::move (outcome->onDone) : Completion ([] (juce::Result const&) {});
            settleEndsAt = juce::Time::getMillisecondCounterHiRes() + settleLimitMs;
        }
        else
        {
            if (! settleCallback)
            {
                const std::lock_guard<std::mutex> guard (lock);
                progress.reset();
            }
            if (outcome->onDone)
                outcome->onDone (outcome->result);
        }
    }

    // A closing read that neither completes nor fails (its answers lost without losing the
    // link) does not keep the operation settling for ever.
    if (settleCallback && juce::Time::getMillisecondCounterHiRes() >= settleEndsAt)
        finishSettling (failure ({}, thr::ThrLink::Reply { thr::ThrLink::Status::NoAnswer, {}, {} }));

    if (busy)
        return;

    if (settleCallback && ! isConnected())
        finishSettling (juce::Result::fail ("THR30II disconnected"));

    if (projectRestored.exchange (false))
    {
        if (isConnected())
        {
            linkCameUp = false;
            if (ampSynced)
                push();
            else
            {
                presetFresh = true;
                requestReadAll (true);
            }
        }
    }

    if (linkCameUp.exchange (false))
    {
        if (ampSynced)
            push();
        else
        {
            presetFresh = true;
            requestReadAll (true);
        }
    }

    submitEdits();

    if (readRetryPending && isConnected() && juce::Time::getMillisecondCounterHiRes() >= readRetryAt)
    {
        readRetryPending = false;
        if (std::exchange (pushRetry, false) && ampSynced)
            push();
        else
            requestReadAll (true);
    }

    if (readNamesRequested || readRequested)
    {
        const bool names = readNamesRequested.exchange (false);
        readRequested = false;
        requestReadAll (names);
    }

    drainUpdates();
    computeModified();

    if (staleRead && ! busy && isConnected())
    {
        staleRead = false;
        requestReadAll (true);
    }

    // Nothing to do for a while: the tick sleeps until the watch sees work.
    if (settleCallback || hasWork())
        quietTicks = 0;
    else if (++quietTicks >= ticksBeforeSleep && isTimerRunning())
    {
        stopTimer();
        idleWatch->arm();
    }
}

void AmpSync::drainUpdates()
{
    std::vector<Update> pending;
    {
        const std::lock_guard<std::mutex> guard (lock);
        pending.swap (updates);
        updatesPending = false;
    }

    std::vector<AmpValue> values;
    for (auto const& u : pending)
    {
        if (u.generation != generation)
        {
            // A read that an operation or a restore overtook: what the amplifier has was not
            // taken, so it is read again (after the operation, or the sound the restore sends).
            if (u.kind == Update::ReadDone || u.kind == Update::ReadFailed)
                staleRead = true;
            continue;
        }

        if (u.kind == Update::Value)
        {
            if (u.slot < 0 || u.slot >= numSlots)
                continue;

            const auto s = (size_t) u.slot;
            const bool accept = u.count >= 0 ? u.count == writeCount[s] && ! dirty[s]
                                             : ! echoPending[s] && ! typePending[s] && writesInFlight[s] == 0
                                                   && (u.since < 0 || u.since == writeCount[s]);
            auto* p = slotParameters[s];
            if (! accept || p == nullptr)
                continue;

            const float plain = ambyc::fromAmp (slots[s].kind, u.value);
            const float normalised = p->convertTo0to1 (plain);
            lastSeen[s] = normalised;
            values.push_back ({ u.slot, normalised, plain });
        }
        else if (u.kind == Update::ReadDone)
        {
            applyFromAmp (values);
            values.clear();

            if (auto const& job = u.job)
            {
                for (size_t s = 0; s < (size_t) numSlots; ++s)
                    if (job->counts[s] == writeCount[s])
                        echoPending[s] = false;

                if (job->presetFresh && job->preset >= 1)
                    storeSound (job->preset, job->types, job->values);

                if (job->typeWriteCount == typeWriteCount)
                {
                    typeAckCount = job->typeWriteCount;
                    typePending.fill (false);
                }
            }

            ampSynced = true;

            // Slots whose question was refused or answered with no value kept their old value:
            // they are asked again later, so that the editor does not go on showing a value the
            // amplifier may not have.
            if (u.job != nullptr && u.job->incomplete)
                retryLater (false);
            else if (! pushRetry)
            {
                readRetryPending = false;
                readRetryMs = 0;
            }

            const int p = (int) std::lround (plainOf (ambyc::preset));
            if (p >= 1 && p != knownPreset)
            {
                knownPreset = p;
                const std::lock_guard<std::mutex> guard (lock);
                currentPresetName = presetNames[(size_t) (std::min (p, 5) - 1)];
            }
            ++fullReads;

            if (settleCallback)
                finishSettling (juce::Result::ok());
        }
        else if (u.kind == Update::ReadFailed)
        {
            // The read the settling waits for will not complete: the settling ends with its failure.
            if (settleCallback && u.job != nullptr)
                finishSettling (juce::Result::fail (u.job->failure));
            retryLater (false);
        }
    }

    applyFromAmp (values);
}

void AmpSync::applyFromAmp (std::vector<AmpValue> const& values)
{
    // Parameters are touched on the message thread only; the listener calls this causes find
    // lastSeen already equal to the value, so they do not turn into writes.
    for (auto const& v : values)
        if (auto* p = slotParameters[(size_t) v.slot]; p != nullptr && std::abs (p->getValue() - v.normalised) > sameValue)
        {
            p->setValueNotifyingHost (v.normalised);
            // The dirty flag the change raised is the engine's own, not an edit: a later value
            // from the amplifier in the same batch is taken (it was dropped as if the user had
            // moved the control in between).
            const auto s = (size_t) v.slot;
            if (std::abs (p->getValue() - lastSeen[s].load()) <= sameValue)
                dirty[s] = false;
        }

    for (auto const& v : values)
        if (auto* p = slotParameters[(size_t) v.slot])
            valueCache[(size_t) v.slot] = { p->getValue(), v.plain };

    if (onAmpApplied != nullptr && ! values.empty())
        onAmpApplied (values);
}

void AmpSync::submitEdits()
{
    for (const int s : writeOrder())
    {
        const auto i = (size_t) s;
        if (! dirty[i].exchange (false))
            continue;

        auto* p = slotParameters[i];
        if (p == nullptr)
            continue;

        const float v = p->getValue();
        if (std::abs (v - lastSeen[i].load()) <= sameValue)
            continue;

        lastSeen[i] = v;

        const auto kind = slots[i].kind;
        const bool typeWrite = kind == ambyc::kindAmpModel || kind == ambyc::kindUnitType;
        if (kind > ambyc::kindUnitType)
        {
            if (typeAckCount != typeWriteCount && s != ambyc::guitar && s != ambyc::audio)
                typePending[i] = true;
        }
        else if (typeWrite)
        {
            ++typeWriteCount;
            echoPending[i] = true;
        }

        // The slot's write count moves on as the write enters the link's queue, in one step with
        // it (submitCounted): a read question queued before it carries the old count, and its
        // answer (the value from before the write) is dropped; one queued after it carries the
        // new count. A setting that does not exist under the types the parameters select is not
        // written, and does not count: the read that brings the amplifier's types also brings
        // its value.
        const int by = typeWrite ? 2 : 1;

        if (kind == ambyc::kindAmpModel || kind == ambyc::kindUnitType)
        {
            const auto unit = ambyc::typeUnitOf (s);
            const auto code = ambyc::typeCodeOf (s, p->convertFrom0to1 (v));
            const int index = ambyc::typedUnitIndex (unit);
            ++writesInFlight[i];
            submitCounted (i, by, [unit, code] (int c) { return thr::setUnitType (unit, code, c); },
                    [this, i, index, code] (thr::ThrLink::Reply const& r)
                    {
                        --writesInFlight[i];
                        if (r.status == thr::ThrLink::Status::Refused)
                        {
                            // The amplifier kept its type: learn what it has.
                            noteRefusal();
                            requestReadAll (false);
                        }
                        if (r.status != thr::ThrLink::Status::Ok)
                            return;
                        ampTypes[(size_t) index] = code;
                        requestReadAll (false);
                    },
                    typeKey (s));
        }
        else if (kind == ambyc::kindPreset)
        {
            const int preset = (int) std::lround (p->convertFrom0to1 (v));
            if (preset < 1)
            {
                ampPreset = -1;   // the sound is no stored preset: the amplifier's number is not shown
                writeCount[i] += by;
                continue;         // "no preset" does not talk to the amplifier
            }

            knownPreset = -1;
            ++writesInFlight[i];
            submitCounted (i, by, [preset] (int c) { return thr::selectPreset (preset, c); },
                    [this, i, preset] (thr::ThrLink::Reply const& r)
                    {
                        --writesInFlight[i];
                        if (r.status == thr::ThrLink::Status::Refused)
                        {
                            // The amplifier stayed on its preset: read which one, and its sound.
                            // A sound sent as no stored preset stays "none".
                            noteRefusal();
                            if (ampPreset == -1)
                                queueUpdate ({ Update::Value, ambyc::preset, 0.0, -1, generation, nullptr });
                            presetFresh = true;
                            requestReadAll (true);
                        }
                        if (r.status != thr::ThrLink::Status::Ok)
                            return;
                        ampPreset = preset;
                        presetFresh = true;
                        requestReadAll (true);
                    },
                    typeKey (0));
        }
        else if (auto w = settingWrite (s))
        {
            ++writesInFlight[i];
            submitCounted (i, by, std::move (w->build),
                    [this, i] (thr::ThrLink::Reply const& r)
                    {
                        --writesInFlight[i];
                        if (r.status == thr::ThrLink::Status::Refused)
                        {
                            // The amplifier kept its value: read it back, so that the parameter
                            // shows what the amplifier has, not what it refused.
                            noteRefusal();
                            requestReadAll (false);
                        }
                    },
                    typeKey (s) | w->setting.param);
        }
    }
}

std::optional<AmpSync::SettingWrite> AmpSync::settingWrite (int s) const
{
    if (s < 0 || s >= numSlots || slotParameters[(size_t) s] == nullptr)
        return std::nullopt;

    // The types the parameters select, not those the amplifier reported: a type written in the
    // same tick goes out first, and the setting follows it under the new type's parameter.
    const auto ampCode = ambyc::typeCodeOf (ambyc::ampModel, plainOf (ambyc::ampModel));
    const auto effectCode = ambyc::typeCodeOf (ambyc::fxType, plainOf (ambyc::fxType));
    const auto reverbCode = ambyc::typeCodeOf (ambyc::reverbType, plainOf (ambyc::reverbType));

    const auto a = ambyc::settingOf (s, ampCode, effectCode, reverbCode);
    if (! a)
        return std::nullopt;

    auto* p = slotParameters[(size_t) s];
    const float normalised = p->getValue();
    const float plain = p->convertFrom0to1 (normalised);
    const auto unit = a->unit, param = a->param;

    SettingWrite w;
    w.setting = *a;
    switch (a->kind)
    {
        case AmpSetting::Bool:
        {
            const bool on = plain > 0.5f;
            w.value = on ? 1.0f : 0.0f;
            // The builders capture by value because they run later, on the link thread.
            w.build = [unit, param, on] (int c) { return thr::setParamBool (unit, param, on, c); };
            break;
        }
        case AmpSetting::Enum:
        {
            // Limited to 0 before the cast, since a negative number would become a huge unsigned
            // index; 2.6 rounds to 3.
            const auto index = (unsigned) std::max (0L, std::lround (plain));
            w.value = (float) index;
            w.build = [unit, param, index] (int c) { return thr::setParamEnum (unit, param, index, c); };
            break;
        }
        case AmpSetting::Float:
        default:
        {
            auto const& cached = valueCache[(size_t) s];
            // A parameter untouched since the amplifier reported it sends back exactly that value;
            // otherwise the plain value goes through onAmpGrid(). The cache starts at -1, outside
            // the normalised range, so an unfilled entry does not match.
            const float value = normalised == cached.normalised ? cached.plain
                                                                : ambyc::onAmpGrid (slots[(size_t) s].kind, plain);
            w.value = value;
            w.build = [unit, param, value] (int c) { return thr::setParam (unit, param, value, c); };
            break;
        }
    }
    return w;
}
