// Single-preset files (.thrl6p): saving the amplifier's current sound, reading it with its name for
// the editor to save, and opening a file into the parameters, which the engine then sends to the
// amplifier as ordinary edits.

#include "sync/AmpSync.h"

#include "thr/PresetFile.h"

#include <algorithm>

void AmpSync::savePresetFile (juce::File const& file, juce::String const& name, Completion onDone)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (operationInProgress())
        return;   // another operation runs or settles

    auto work = [this, file, name]() -> juce::Result
    {
        juce::var tone;
        if (auto r = readTone (tone); r.failed())
            return r;   // the file is not touched

        // Whole or not at all: an existing file stays as it was when writing fails.
        return thr::writePresetFile (file, name, tone);
    };

    startOperation (std::move (work), nullptr, std::move (onDone), {});
}

bool AmpSync::readCurrentSound (SoundCompletion onRead)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (operationInProgress())
        return false;   // another operation runs or settles

    auto sound = std::make_shared<NamedSound>();
    {
        const std::lock_guard<std::mutex> guard (lock);
        sound->name = currentPresetName;
    }

    auto work = [this, sound] { return readTone (sound->tone); };
    auto done = [sound, onRead = std::move (onRead)] (juce::Result const& result)
    {
        if (result.failed())
            sound->tone = juce::var();
        if (onRead != nullptr)
            onRead (result, *sound);
    };
    return startOperation (std::move (work), nullptr, std::move (done), {});
}

juce::Result AmpSync::openPresetFile (juce::File const& file)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (operationInProgress())
        return juce::Result::fail ("busy");

    // Every check and conversion comes first: a failure leaves the parameters untouched.
    thr::PresetSound sound;
    if (auto r = thr::readPresetFile (file, sound); r.failed())
        return r;

    if (onWholeSound != nullptr)
        onWholeSound();

    // The file is what the sound is compared with from now on (the edited mark, the compare).
    StoredSound fromFile;
    fromFile.file = file;
    fromFile.name = sound.name;

    for (auto const& v : sound.values)
    {
        auto* p = slotParameters[(size_t) v.slot];
        if (p == nullptr)
            continue;

        // The file's exact value, as far as the parameter can hold it: a number outside the
        // parameter's range is not passed on to the amplifier.
        auto const& range = p->getNormalisableRange();
        const auto value = (float) std::clamp (v.value, (double) range.start, (double) range.end);
        p->beginChangeGesture();
        p->setValueNotifyingHost (p->convertTo0to1 (value));
        p->endChangeGesture();

        // The next tick sends every applied slot, even an unchanged one, with the file's exact value.
        valueCache[(size_t) v.slot] = { p->getValue(), value };
        fromFile.values[(size_t) v.slot] = value;
        lastSeen[(size_t) v.slot] = -1.0f;
        dirty[(size_t) v.slot] = true;
    }

    if (auto* p = slotParameters[ambyc::preset])
    {
        p->beginChangeGesture();
        p->setValueNotifyingHost (p->convertTo0to1 (0.0f));
        p->endChangeGesture();
    }
    knownPreset = 0;

    {
        const std::lock_guard<std::mutex> guard (lock);
        currentPresetName = sound.name;
        storedSound = fromFile;
    }

    readRequested = true;   // read the amplifier back once the edits are out
    return juce::Result::ok();
}
