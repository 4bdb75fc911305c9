// Backup and restore of the amplifier's five user presets through one .thrl6a file.

#include "sync/AmpSync.h"

#include "thr/Answers.h"
#include "thr/BackupFile.h"
#include "thr/Requests.h"
#include "thr/ToneModel.h"

#include <algorithm>

using Status = thr::ThrLink::Status;
using Expect = thr::ThrLink::Expect;

namespace
{
juce::String presetStep (char const* verb, int preset)
{
    return juce::String (verb) + " preset " + juce::String (preset) + " of 5" + juce::String (juce::CharPointer_UTF8 ("\xe2\x80\xa6"));
}

juce::String label (char const* text)
{
    return juce::String (text) + juce::String (juce::CharPointer_UTF8 ("\xe2\x80\xa6"));
}

void showProgress (AmpSync& sync, juce::String const& text, float fraction)
{
    const std::lock_guard<std::mutex> guard (sync.lock);
    sync.progress = AmpSync::Progress { text, fraction };
}

/** After a backup, or a restore that failed: the project's sound goes back to the amplifier when
    the parameters hold one, otherwise the parameters take over the amplifier's sound. */
void sendProjectOrReadAmp (AmpSync& sync)
{
    if (! sync.isConnected())
        return;

    if (sync.ampSynced)
    {
        sync.push();
    }
    else
    {
        sync.presetFresh = true;
        sync.requestReadAll (true);
    }
}
} // namespace


bool AmpSync::backUp (juce::File const& file, Completion onDone)
{
    // Written only once all five are read, whole or not at all: a failed backup leaves an
    // existing file as it was.
    return readPresets ([target = file.withFileExtension ("thrl6a")] (std::vector<thr::SetlistPreset> const& presets)
                        { return thr::writeBackupFile (target, presets); },
                        std::move (onDone));
}

bool AmpSync::readPresets (PresetsKeeper keep, Completion onDone)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (operationInProgress())
        return false;   // another operation runs or settles

    auto work = [this, keep = std::move (keep)]() -> juce::Result
    {
        std::vector<thr::SetlistPreset> presets;

        for (int n = 1; n <= thr::backupPresetCount; ++n)
        {
            showProgress (*this, presetStep ("Backing up", n), (float) (n - 1) / 6.0f);

            const auto selected = call ([n] (int c) { return thr::selectPreset (n, c); }, Expect::Word);
            if (selected.status != Status::Ok)
                return failure ("preset selection", selected);

            const auto named = call ([n] (int c) { return thr::askPresetName (n, c); }, Expect::Word);
            const auto name = named.status == Status::Ok ? thr::presetName (named.bytes) : std::nullopt;
            if (! name)
                return failure ("preset name", named);

            juce::var tone;
            if (auto r = readTone (tone); r.failed())
                return r;

            presets.push_back ({ *name, tone });
        }

        return keep != nullptr ? keep (presets) : juce::Result::ok();
    };

    // The amplifier was left on preset 5.
    auto afterWork = [this] (juce::Result const&) { sendProjectOrReadAmp (*this); };

    return startOperation (std::move (work), std::move (afterWork), std::move (onDone), label ("Sending the project sound"));
}

bool AmpSync::restore (juce::File const& file, Completion onDone)
{
    // The whole file is checked before anything reaches the amplifier.
    return restoreFrom ([file] (std::vector<thr::SetlistPreset>& presets) { return thr::readBackupFile (file, presets); },
                        std::move (onDone));
}

bool AmpSync::restorePresets (std::vector<thr::SetlistPreset> presets, Completion onDone)
{
    return restoreFrom ([presets = std::move (presets)] (std::vector<thr::SetlistPreset>& out)
                           {
                            if (presets.size() != (size_t) thr::backupPresetCount)
                                   return juce::Result::fail ("the amp holds " + juce::String (thr::backupPresetCount)
                                                              + " presets, not " + juce::String ((int) presets.size()));
                               for (auto const& p : presets)
                                   if (! thr::isValidPresetName (p.name))
                                       return juce::Result::fail ("preset name not usable: " + p.name);
                               out = presets;
                               return juce::Result::ok();
                        },
                        std::move (onDone));
}

bool AmpSync::restoreFrom (std::function<juce::Result (std::vector<thr::SetlistPreset>&)> take, Completion onDone)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (operationInProgress())
        return false;   // another operation runs or settles

    auto work = [this, take = std::move (take)]() -> juce::Result
    {
        std::vector<thr::SetlistPreset> presets;
        if (auto r = take (presets); r.failed())
            return r;

        // A tone that cannot be converted would stop the restore halfway, with some presets
        // replaced: every tone is converted once before the first request.
        for (auto const& preset : presets)
        {
            std::vector<std::pair<unsigned, unsigned>> types;
            std::vector<thr::ToneValue> values;
            if (auto r = thr::toneToAmp (preset.tone, types, values); r.failed())
                return r;
        }

        const auto asked = call ([] (int c) { return thr::askSystem (0, c); }, Expect::Word);
        const auto current = asked.status == Status::Ok ? thr::valueAnswer (asked.frame) : std::nullopt;
        if (! current || current->result != 0)
            return failure ("current preset", asked);
        const int selected = std::clamp ((int) (int32_t) current->value, 0, 4) + 1;

        for (int i = 0; i < thr::backupPresetCount; ++i)
        {
            showProgress (*this, presetStep ("Restoring", i + 1), (float) i / 6.0f);

            auto const& preset = presets[(size_t) i];
            if (auto r = writeTone (preset.tone); r.failed())
                return r;
            if (auto r = uploadCurrent (i + 1, preset.name); r.failed())
                return r;
        }

        const auto reselected = call ([selected] (int c) { return thr::selectPreset (selected, c); }, Expect::Word);
        if (reselected.status != Status::Ok)
            return failure ("preset selection", reselected);

        return juce::Result::ok();
    };

    auto afterWork = [this] (juce::Result const& result)
    {
        if (! isConnected())
            return;

        if (result.wasOk())
        {
            // The next full read sets the preset parameter and the sound's name from the amplifier.
            ampPreset = 0;
            knownPreset = -1;
            presetFresh = true;
            requestReadAll (true);
        }
        else
        {
            sendProjectOrReadAmp (*this);
        }
    };

    return startOperation (std::move (work), std::move (afterWork), std::move (onDone), label ("Reading the amp"));
}
