#pragma once
// The audio processor the host loads: pass-through audio, the 36 parameters, the saved project
// state, the instance's accent hue and the scope ring. It owns the sync engine.

#include "plugin/ParameterLayout.h"
#include "plugin/ProgramRequests.h"
#include "plugin/ScopeTap.h"
#include "thr/ThrPort.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <memory>
#include <mutex>

class AmpSync;
class MessageThreadHold;
class SoundRecorder;
class SetListPlayer;

class AmbyControlProcessor : public juce::AudioProcessor,
                             private juce::AsyncUpdater
{
public:
    static constexpr int scopeRingSize = ScopeTap::ringSize;

    /** port: the amplifier's port; null means the USB port. Tests and the demo pass a simulated amp. */
    explicit AmbyControlProcessor (std::unique_ptr<thr::ThrPort> port = nullptr);
    ~AmbyControlProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    bool isBusesLayoutSupported (BusesLayout const& layouts) const override;

    using AudioProcessor::processBlock;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;

    bool hasEditor() const override { return true; }
    juce::AudioProcessorEditor* createEditor() override;

    /** MIDI from the host chooses set list entries (program change, bank select, two step
        controllers); the audio is not MIDI-driven, so this is no MIDI effect. */
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    double getTailLengthSeconds() const override { return 0.0; }

    /** 128 programs, one per entry of the active set list (SetListPlayer): a fixed number, since the
        VST3 wrapper reads it once. Any thread; the setter only hands the number over. */
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int) override;
    const juce::String getProgramName (int) override;
    void changeProgramName (int, juce::String const&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    /** How long a restore on a host's own thread waits for the message thread (which may be
        waiting for that very thread) before it leaves the restore to the message thread. */
    int hostHoldLimitMs = 2000;

    /** The sync engine; lives from construction to destruction. */
    AmpSync& getSync() noexcept { return *sync; }

    /** The undo history of the sound and the compare; lives as long as the sync engine. */
    SoundRecorder& getRecorder() noexcept { return *recorder; }

    /** The set lists' player: program changes, the active set list and its entry. */
    SetListPlayer& getSetListPlayer() noexcept { return *setListPlayer; }
    /** What reaches the player from the audio thread and the host's program setter. */
    ProgramRequests programRequests;
    /** The tuner's pitch for A4, 430 to 450 Hz; kept in the project as "tunerReference". */
    std::atomic<double> tunerReference { 440.0 };

    /** What the scopes read of the scope ring; valid as long as the processor. */
    ScopeTap getScopeTap() const noexcept { return { scopeRing, scopeWritten, scopeRate }; }

private:
    // First of the members, so that it is destroyed last: the message thread is held while the
    // engine and the parameters' own timers go, when a host deletes the processor on another thread.
    std::unique_ptr<MessageThreadHold> closingHold;

public:
    juce::AudioProcessorValueTreeState parameters;
    std::atomic<float> accentHue { 0.0f };
    ScopeTap::Ring scopeRing {};
    std::atomic<uint32_t> scopeWritten { 0 };
    std::atomic<double> scopeRate { 0.0 };   // the rate of the latest block in the ring
    std::atomic<bool> scopeEnabled { false };

private:
    /** Gives the tree an "accentHue" if it has none that is a number (the fallback's, or a new
        one), then loads it into accentHue. */
    void takeAccentHue (juce::ValueTree& tree, juce::ValueTree const& fallback);

    /** Makes a restore that could not wait for the message thread, then announces the values if
        asked. LV2: the wrapper sends a parameter's value to the host only when it hears of a
        change, and a host asks for none: it shows 0 for every value it was not told. After
        construction and after each restore, every parameter's current value is announced on the
        message thread. The engine hears it too, as an unchanged value that it does not write to
        the amplifier. */
    void handleAsyncUpdate() override;
    void announceValuesLater();

    /** Makes the restore that waits, if any: with the message thread held, or on it. */
    void applyPendingState();

    /** The set lists' part of the saved state, kept apart from the rest of its parsing. */
    void saveLiveState (juce::ValueTree& copy) const;
    void restoreLiveState (juce::ValueTree& tree);

    std::unique_ptr<AmpSync> sync;
    std::unique_ptr<SoundRecorder> recorder;   // after sync: it listens to the engine

    std::atomic<bool> announceValues { false };
    std::mutex pendingLock;           // guards the two below only
    juce::ValueTree pendingTree;      // a restore not made yet
    juce::MemoryBlock pendingChunk;   // its chunk: what a save gives until it is made
    std::unique_ptr<SetListPlayer> setListPlayer;   // made after sync and destroyed before it

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AmbyControlProcessor)
};
