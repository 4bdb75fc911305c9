#include "sync/SoundRecorder.h"

#include "sync/AmpSync.h"

#include <cmath>

namespace
{
/** The longest a whole new sound is waited for before the step is taken as it stands. */
constexpr double wholeSoundLimitMs = 5000.0;
/** How long after a new type is picked the settings the amp reports for it belong to that step. */
constexpr double typeSettingsMs = 3000.0;

bool isTypeSlot (int s) noexcept
{
    return s == ambyc::ampModel || s == ambyc::fxType || s == ambyc::echoType || s == ambyc::reverbType;
}

/** The two volumes belong to the guitar, not to the sound: a whole sound leaves them alone. */
bool isVolume (int s) noexcept
{
    return s == ambyc::guitar || s == ambyc::audio;
}
} // namespace

SoundRecorder::SoundRecorder (AmpSync& s) : sync (s)
{
    for (auto* p : sync.slotParameters)
        if (p != nullptr)
            p->addListener (this);

    sync.onAmpApplied = [this] (std::vector<AmpSync::AmpValue> const& values)
    {
        std::vector<int> slots;
        for (auto const& v : values)
            slots.push_back (v.slot);
        ampApplied (slots);
    };
    sync.onWholeSound = [this]
    {
        // The file's values come with gestures of their own, all in this call: they are the
        // whole step's, not the editor's.
        opening = true;
        triggerAsyncUpdate();
        if (comparing)
        {
            comparing = false;   // the file's sound follows the edited one, not the compared one
            known = edited;
        }
        else if (pending == Pending::none)
            known = sample();
        openPending (Pending::whole);
    };

    known = sample();
}

SoundRecorder::~SoundRecorder()
{
    cancelPendingUpdate();
    sync.onAmpApplied = nullptr;
    sync.onWholeSound = nullptr;
    for (auto* p : sync.slotParameters)
        if (p != nullptr)
            p->removeListener (this);
}

//==============================================================================
HeldSound SoundRecorder::sample() const
{
    HeldSound s;
    for (size_t i = 0; i < (size_t) ambyc::numSlots; ++i)
        if (auto* p = sync.slotParameters[i])
            s.values[i] = p->getValue();

    const std::lock_guard<std::mutex> guard (sync.lock);
    s.name = sync.currentPresetName;
    s.stored = sync.storedSound;
    return s;
}

void SoundRecorder::setNormalised (int slot, float value)
{
    if (auto* p = sync.slotParameters[(size_t) slot]; p != nullptr && std::abs (p->getValue() - value) > 1.0e-6f)
        p->setValueNotifyingHost (value);
}

bool SoundRecorder::heldGesture() const noexcept
{
    for (const int g : gestures)
        if (g > 0)
            return true;
    return false;
}

bool SoundRecorder::settled() const
{
    return ! sync.operationInProgress() && ! sync.readInFlight && ! sync.hasWork();
}

//==============================================================================
bool SoundRecorder::canUndo() const
{
    return history.nextUndo() != nullptr && sync.isConnected() && ! sync.operationInProgress()
        && pending == Pending::none && ! comparing && ! heldGesture();
}

bool SoundRecorder::canRedo() const
{
    return history.nextRedo() != nullptr && sync.isConnected() && ! sync.operationInProgress()
        && pending == Pending::none && ! comparing && ! heldGesture();
}

void SoundRecorder::undo()
{
    if (! canUndo())
        return;
    if (const auto step = history.undo())
        play (*step, step->before);
}

void SoundRecorder::redo()
{
    if (! canRedo())
        return;
    if (const auto step = history.redo())
        play (*step, step->after);
}

juce::String SoundRecorder::describe (SoundHistory::Step const& step) const
{
    switch (step.kind)
    {
        case SoundHistory::Kind::rename: return "rename";
        case SoundHistory::Kind::whole:  return step.after.name;
        case SoundHistory::Kind::setting: break;
    }

    int changed = 0, slot = -1;
    for (int s = 0; s < ambyc::numSlots; ++s)
        if (! step.before.sameValue (step.after, s))
        {
            ++changed;
            slot = slot < 0 ? s : slot;
        }

    // A new type with the settings it brought is still the type's step.
    if (step.slot >= 0 && (changed == 1 || isTypeSlot (step.slot)))
        slot = step.slot;
    else if (changed > 1)
        return "changes on the amp";

    auto* p = slot >= 0 ? sync.slotParameters[(size_t) slot] : nullptr;
    return p != nullptr ? p->getName (64) : juce::String ("change");
}

void SoundRecorder::play (SoundHistory::Step const& step, HeldSound const& target)
{
    const juce::ScopedValueSetter<bool> quiet (applying, true);

    if (step.kind == SoundHistory::Kind::whole)
    {
        restoreWhole (target);
        return;
    }

    for (int s = 0; s < ambyc::numSlots; ++s)
        if (! step.before.sameValue (step.after, s))
            setNormalised (s, target.values[(size_t) s]);

    if (step.before.name != step.after.name)
    {
        const std::lock_guard<std::mutex> guard (sync.lock);
        sync.currentPresetName = target.name;
    }
    sync.computeModified();
    known = sample();
}

void SoundRecorder::restoreWhole (HeldSound const& target)
{
    const juce::ScopedValueSetter<bool> quiet (applying, true);

    for (int s = 0; s < ambyc::numSlots; ++s)
        if (! isVolume (s))
            setNormalised (s, target.values[(size_t) s]);

    {
        const std::lock_guard<std::mutex> guard (sync.lock);
        sync.currentPresetName = target.name;
        if (target.stored.fromFile())
            sync.storedSound = target.stored;
    }

    const int preset = (int) std::lround (sync.slotParameters[ambyc::preset]->convertFrom0to1 (
        sync.slotParameters[ambyc::preset]->getValue()));

    if (preset >= 1)
    {
        // The preset is selected, read as stored (which the edited mark compares with), and the
        // settings that differ from it are written. Its name stays the sound's.
        sync.push();
        sync.knownPreset = preset;
    }
    else
    {
        // A sound of no preset goes out as edits of the current one, as an opened file does.
        sync.knownPreset = 0;
        sync.readRequested = true;
    }

    known = sample();
    known.stored = target.stored;
    openPending (Pending::quiet);
}

//==============================================================================
void SoundRecorder::rename (juce::String const& name)
{
    if (comparing)
        setComparing (false);

    auto before = sample();
    if (pending == Pending::none)
        known = before;   // what moved without a step (the host's automation) is taken as it is
    else
        before = known;

    {
        const std::lock_guard<std::mutex> guard (sync.lock);
        sync.currentPresetName = name;
    }
    sync.computeModified();

    if (pending != Pending::none)
        return;   // part of the whole sound on its way

    const auto after = sample();
    history.record (SoundHistory::Kind::rename, -1, before, after, now());
    known = after;
}

void SoundRecorder::wholeSoundComing()
{
    if (comparing)
        setComparing (false);
    if (pending == Pending::none)
        known = sample();
    openPending (Pending::whole);
}

void SoundRecorder::soundStored()
{
    if (comparing)
        setComparing (false);
    if (pending == Pending::none)
        known = sample();
    openPending (Pending::quiet);
}

void SoundRecorder::hostRestored()
{
    restoredByHost = true;
    triggerAsyncUpdate();
}

void SoundRecorder::handleAsyncUpdate()
{
    opening = false;
    if (restoredByHost.exchange (false))
    {
        comparing = false;   // the edited sound gave way to the host's
        openPending (Pending::whole);
    }
}

void SoundRecorder::openPending (Pending kind)
{
    // A whole sound that follows another before it arrived is still the same step.
    if (pending == Pending::whole)
        kind = Pending::whole;
    pending = kind;
    pendingReads = sync.fullReads.load();
    pendingSince = now();
    startTimerHz (20);
}

void SoundRecorder::closePending()
{
    stopTimer();
    const auto kind = pending;
    pending = Pending::none;
    const auto after = sample();

    // The sound a project or the first read of the amp brings is where the history starts: there
    // is nothing before it to go back to (the parameters' defaults are no sound of the user's).
    if (kind == Pending::whole && ! comparing && started)
        history.record (SoundHistory::Kind::whole, -1, known, after, now());
    known = after;
    started = true;
}

void SoundRecorder::timerCallback()
{
    if (pending == Pending::none)
    {
        stopTimer();
        return;
    }

    if (! settled() || heldGesture())
        return;

    if (sync.fullReads.load() != pendingReads || ! sync.isConnected() || now() - pendingSince > wholeSoundLimitMs)
        closePending();
}

//==============================================================================
void SoundRecorder::parameterGestureChanged (int parameterIndex, bool starting)
{
    if (! juce::MessageManager::existsAndIsCurrentThread() || applying
        || ! juce::isPositiveAndBelow (parameterIndex, (int) sync.slotOfIndex.size()))
        return;
    const int slot = sync.slotOfIndex[(size_t) parameterIndex];
    if (slot < 0)
        return;

    if (opening)
        return;   // an opened file's own gestures

    if (starting)
    {
        // The next edit returns from the compare to the edited sound, and takes a whole sound
        // still on its way as it stands.
        if (comparing)
            setComparing (false);
        if (pending != Pending::none)
            closePending();

        ++gestures[(size_t) slot];
        known = sample();   // what moved without a step (the host's automation) is taken as it is
        return;
    }

    if (gestures[(size_t) slot] == 0)
        return;
    --gestures[(size_t) slot];

    if (slot == ambyc::preset)
    {
        openPending (Pending::whole);   // the preset's sound follows from the amplifier
        return;
    }

    if (pending != Pending::none)
        return;

    auto after = known;
    after.values[(size_t) slot] = sample().values[(size_t) slot];
    history.record (SoundHistory::Kind::setting, slot, known, after, now());
    known = after;

    if (isTypeSlot (slot))
    {
        amendReads = sync.fullReads.load() + 1;
        amendUntil = now() + typeSettingsMs;
    }
}

void SoundRecorder::ampApplied (std::vector<int> const& slots)
{
    if (! juce::MessageManager::existsAndIsCurrentThread() || applying || slots.empty())
        return;

    if (comparing)
        return;   // the stored sound on its way for the compare: no step
    if (! sync.ampSynced)
    {
        // The first read of the amp is where the history starts, with the name it brings.
        known = sample();
        openPending (Pending::quiet);
        return;
    }

    if (pending != Pending::none)
        return;   // part of the whole sound on its way

    for (const int s : slots)
        if (s == ambyc::preset && ! known.sameValue (sample(), ambyc::preset))
        {
            // The preset was changed on the amplifier: its sound and name follow. What this
            // report moved was as known before it; everything else is taken as it stands.
            auto before = sample();
            for (const int k : slots)
                before.values[(size_t) k] = known.values[(size_t) k];
            known = before;
            openPending (Pending::whole);
            return;
        }

    // Only the reported slots moved because of the amp; anything else that moved (the host's
    // automation) is taken as it is.
    auto before = sample();
    for (const int s : slots)
        before.values[(size_t) s] = known.values[(size_t) s];
    const auto after = sample();

    if (before.sameAs (after))
    {
        known = after;
        return;
    }

    // The settings a new type brings with it, read back after the type was written.
    if (sync.fullReads.load() < amendReads && now() <= amendUntil)
    {
        history.amendLast (after);
        known = after;
        return;
    }

    int slot = -1, changed = 0;
    for (int s = 0; s < ambyc::numSlots; ++s)
        if (! before.sameValue (after, s))
        {
            ++changed;
            slot = s;
        }

    history.record (SoundHistory::Kind::setting, changed == 1 ? slot : -1, before, after, now());
    known = after;
}

//==============================================================================
bool SoundRecorder::canCompare() const
{
    if (comparing)
        return true;
    if (! sync.modified || ! sync.isConnected() || sync.operationInProgress() || pending != Pending::none)
        return false;

    const std::lock_guard<std::mutex> guard (sync.lock);
    return sync.storedSound.preset >= 1 || sync.storedSound.fromFile();
}

void SoundRecorder::setComparing (bool shouldCompare)
{
    if (shouldCompare == comparing || (shouldCompare && ! canCompare()))
        return;

    if (! shouldCompare)
    {
        comparing = false;
        restoreWhole (edited);
        known = edited;
        return;
    }

    edited = sample();
    comparing = true;
    const juce::ScopedValueSetter<bool> quiet (applying, true);
    const auto stored = edited.stored;

    if (stored.preset >= 1)
    {
        sync.reloadPreset();   // the amp takes the preset as stored; the read shows it
        return;
    }

    for (int s = 0; s < ambyc::numSlots; ++s)
        if (auto* p = sync.slotParameters[(size_t) s]; p != nullptr && stored.values[(size_t) s] && ! isVolume (s))
            setNormalised (s, p->convertTo0to1 (*stored.values[(size_t) s]));

    const std::lock_guard<std::mutex> guard (sync.lock);
    sync.currentPresetName = stored.name;
}
