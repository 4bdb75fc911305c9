#include "sync/AmpSync.h"

#include "plugin/Slots.h"
#include "thr/ThrPort.h"

AmpSync::AmpSync (juce::AudioProcessorValueTreeState& p, std::unique_ptr<thr::ThrPort> amp)
    : parameters (p), port (std::move (amp))
{
}

AmpSync::~AmpSync() = default;

void AmpSync::start()
{
}

AmpSync::SavedState AmpSync::savedState() const
{
    std::lock_guard<std::mutex> guard (lock);
    return { ampSynced.load(), currentPresetName };
}

void AmpSync::restoreProject (juce::ValueTree const& state, bool synced, juce::String const& soundName)
{
    restoring = true;
    {
        std::lock_guard<std::mutex> guard (lock);
        currentPresetName = soundName;
    }
    parameters.replaceState (state);
    ampSynced = synced;

    auto* presetParam = parameters.getParameter (ambyc::slots[ambyc::preset].id);
    knownPreset = presetParam != nullptr
                      ? juce::roundToInt (presetParam->convertFrom0to1 (presetParam->getValue()))
                      : 0;
    {
        std::lock_guard<std::mutex> guard (lock);
        storedSound = juce::var();
    }
    modified = false;
    ++generation;
    projectRestored = true;
    restoring = false;
}
