#pragma once
// The sync engine: keeps the 36 parameters and the amplifier's sound in step. This is the part the
// processor relies on for the saved project state; the link, the tick and the operations build on it.

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>
#include <mutex>

namespace thr { class ThrPort; }

class AmpSync
{
public:
    AmpSync (juce::AudioProcessorValueTreeState& parameters, std::unique_ptr<thr::ThrPort> port);
    ~AmpSync();

    /** Starts the link thread and the engine's timer. */
    void start();

    /** What the processor writes into a saved chunk. */
    struct SavedState
    {
        bool ampSynced = false;
        juce::String soundName;
    };
    SavedState savedState() const;

    /** Takes a loaded project state: the parameter values, whether they hold the amplifier's sound,
        and that sound's name. The engine then decides whether to send it to the amplifier. */
    void restoreProject (juce::ValueTree const& state, bool ampSynced, juce::String const& soundName);

    juce::AudioProcessorValueTreeState& parameters;

    mutable std::mutex lock;                 // guards currentPresetName and storedSound
    juce::String currentPresetName;
    juce::var storedSound;

    std::atomic<bool> ampSynced { false };
    std::atomic<bool> restoring { false };
    std::atomic<bool> modified { false };
    std::atomic<bool> projectRestored { false };
    std::atomic<int> knownPreset { 0 };
    std::atomic<uint32_t> generation { 0 };

private:
    std::unique_ptr<thr::ThrPort> port;

    JUCE_DECLARE_NON_COPYABLE (AmpSync)
};
