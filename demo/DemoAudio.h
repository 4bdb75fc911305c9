#pragma once
// Plays the guitar loop through the processor in real time: from the default audio device when one
// opens (the loop is heard), otherwise from a thread of its own that keeps the device's pace (the
// scopes still move). Nothing on the audio path waits or allocates: the loop is rendered before
// playing starts, the processor is handed over through an atomic pointer, and the foot
// controller's MIDI through a ring (MidiHandOver).

#include "demo/MidiHandOver.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <atomic>
#include <cstdint>

class AmbyControlProcessor;

namespace ambydemo
{
class DemoAudio : private juce::AudioIODeviceCallback,
                  private juce::Thread
{
public:
    enum class Output
    {
        defaultDevice,   // the default audio device, or the own clock when none opens
        ownClock,        // never a device: a thread at the real rate, nothing heard
    };

    DemoAudio();
    ~DemoAudio() override;

    /** Starts playing (message thread). */
    void start (Output output);
    /** Stops playing; the processor is no longer called afterwards (message thread). */
    void stop();

    /** The processor the loop goes through (null: none). Returns once the audio thread no
        longer uses the previous one, so the caller may delete it (message thread). */
    void setProcessor (AmbyControlProcessor* processor);

    /** Whether an audio device plays the loop (false: the own clock, or not started). */
    bool usesDevice() const noexcept { return deviceOpen; }
    double getSampleRate() const noexcept { return sampleRate; }

    /** Whether the guitar's cable is in the amp: pulled out, the loop fades to silence within
        fadeSeconds and the processor gets silence; plugged in, it fades back (any thread). */
    void setGuitarPlugged (bool plugged) noexcept { guitarIn.store (plugged); }
    bool isGuitarPlugged() const noexcept { return guitarIn.load(); }
    static constexpr double fadeSeconds = 0.01;

    /** Hands a short MIDI message to the processor at the start of its next block, as a host hands
        on what a MIDI track or a foot controller sends; it waits while there is no processor.
        False when it cannot be sent (a sysex, or too many waiting). Message thread. */
    bool sendMidi (juce::MidiMessage const& message) noexcept { return midiIn.post (message); }

    /** Samples played since the start (any thread). */
    uint64_t samplesPlayed() const noexcept { return played.load(); }

    static constexpr double ownRate = 48000.0;
    static constexpr int ownBlock = 256;

private:
    void audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs, float* const* outputs,
                                           int numOutputs, int numSamples,
                                           const juce::AudioIODeviceCallbackContext&) override;
    void audioDeviceAboutToStart (juce::AudioIODevice*) override;
    void audioDeviceStopped() override {}
    void run() override;

    /** Prepares the loop and the work buffer for a rate and a largest block (not while playing). */
    void prepare (double rate, int blockSize);
    /** The loop through the processor into the outputs (audio thread; outputs may be null). */
    void render (float* const* outputs, int numOutputs, int numSamples) noexcept;

    juce::AudioDeviceManager devices;
    bool deviceOpen = false;
    double sampleRate = 0.0;
    int blockSize = 0;

    juce::AudioBuffer<float> loop;
    juce::AudioBuffer<float> work;
    juce::MidiBuffer midi;                              // audio thread: what the processor gets
    MidiHandOver midiIn;
    int position = 0;                                   // audio thread
    float guitarGain = 1.0f;                            // audio thread

    std::atomic<AmbyControlProcessor*> processor { nullptr };
    std::atomic<bool> inRender { false };
    std::atomic<bool> guitarIn { true };
    std::atomic<uint64_t> played { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DemoAudio)
};
} // namespace ambydemo
