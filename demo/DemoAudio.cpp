/*
 * Feeds a looped guitar signal block by block through the current processor and on to a sound
 * device, or drops the result when a thread sets the pace instead. start() sizes the buffers
 * through prepare() before the device callback or the thread begins, and both then lead to
 * render(), where loop, guitar fade, MIDI and processor meet. A processor can be swapped during
 * playback because setProcessor() and render() coordinate through two atomics. The buffers have no
 * such protection, so prepare() must not overlap render().
 */
#include "demo/DemoAudio.h"

#include "demo/GuitarLoop.h"
#include "plugin/AmbyControlProcessor.h"

#include <algorithm>
#include <thread>

namespace ambydemo
{
DemoAudio::DemoAudio()
    : juce::Thread ("Amby Control Demo audio")
{
}

DemoAudio::~DemoAudio()
{
    stop();
}

void DemoAudio::start (Output output)
{
    // prepare() below resizes buffers that a running callback or thread would still be reading, so
    // a repeated start ends the old playback first.
    stop();

    if (output == Output::defaultDevice)
    {
        const auto error = devices.initialiseWithDefaultDevices (0, 2);
        if (auto* device = devices.getCurrentAudioDevice(); error.isEmpty() && device != nullptr)
        {
            // The buffers must be ready before the callback is added, because the device may ask
            // for its first block at once.
            prepare (device->getCurrentSampleRate(), device->getCurrentBufferSizeSamples());
            deviceOpen = true;
            devices.addAudioCallback (this);
            return;
        }
        devices.closeAudioDevice();
    }

    prepare (ownRate, ownBlock);
    startThread (juce::Thread::Priority::high);
}

void DemoAudio::stop()
{
    if (deviceOpen)
    {
        devices.removeAudioCallback (this);
        devices.closeAudioDevice();
        deviceOpen = false;
    }
    stopThread (2000);
}

void DemoAudio::setProcessor (AmbyControlProcessor* next)
{
    // The audio thread marks itself inside before it loads the pointer; once the pointer is
    // cleared and the mark is down, it can no longer hold the previous processor.
    processor.store (nullptr);
    while (inRender.load())
        std::this_thread::yield();

    // Before the first start() the rate is still 0; a processor handed over then is prepared by
    // prepare() instead.
    if (next != nullptr && sampleRate > 0.0)
    {
        next->setRateAndBufferSizeDetails (sampleRate, work.getNumSamples());
        next->prepareToPlay (sampleRate, work.getNumSamples());
    }
    processor.store (next);
}

void DemoAudio::prepare (double rate, int largestBlock)
{
    const auto newRate = rate > 0.0 ? rate : ownRate;
    // sampleRate still holds the previous rate here, so a restart at the same rate keeps the
    // rendered loop.
    if (loop.getNumSamples() == 0 || newRate != sampleRate)
        loop = GuitarLoop::render (newRate);

    sampleRate = newRate;
    blockSize = largestBlock > 0 ? largestBlock : ownBlock;
    // At least 1024 samples, so a device that asks for more than its announced block seldom needs
    // several passes in render().
    work.setSize (2, std::max (blockSize, 1024));
    work.clear();
    midi.ensureSize (MidiHandOver::bufferBytes);
    position = 0;
    // Playback starts at the settled gain, without a fade.
    guitarGain = guitarIn.load() ? 1.0f : 0.0f;

    if (auto* p = processor.load())
    {
        p->setRateAndBufferSizeDetails (sampleRate, work.getNumSamples());
        p->prepareToPlay (sampleRate, work.getNumSamples());
    }
}

void DemoAudio::audioDeviceAboutToStart (juce::AudioIODevice* device)
{
    // The device may have been restarted with another rate or block size; it does not call back
    // while it starts.
    if (device->getCurrentSampleRate() != sampleRate || device->getCurrentBufferSizeSamples() > work.getNumSamples())
        prepare (device->getCurrentSampleRate(), device->getCurrentBufferSizeSamples());
}

void DemoAudio::audioDeviceIOCallbackWithContext (const float* const*, int, float* const* outputs, int numOutputs,
                                                  int numSamples, const juce::AudioIODeviceCallbackContext&)
{
    render (outputs, numOutputs, numSamples);
}

void DemoAudio::run()
{
    // 256 samples at 48000 Hz make a block of about 5.33 ms.
    const auto blockMs = 1000.0 * blockSize / sampleRate;
    auto due = juce::Time::getMillisecondCounterHiRes();

    while (! threadShouldExit())
    {
        render (nullptr, 0, blockSize);

        // The due time advances by whole blocks and not from the current time, so oversleeping by
        // 1 ms shortens the next wait and does not add up.
        due += blockMs;
        const auto now = juce::Time::getMillisecondCounterHiRes();
        if (due - now >= 1.0)
            wait ((int) (due - now));
        else if (now - due > 250.0)
            due = now;   // after a stall (a suspended process): on from now, no burst of blocks
    }
}

void DemoAudio::render (float* const* outputs, int numOutputs, int numSamples) noexcept
{
    inRender.store (true);
    auto* p = processor.load();
    const auto loopLength = loop.getNumSamples();

    // The MIDI waits for a processor, and goes with the first part of the block.
    if (p != nullptr)
        midiIn.takeInto (midi);

    for (int done = 0; done < numSamples;)
    {
        // The processor was prepared for the work buffer's size, so larger requests are split:
        // with 1024 samples of room, 2500 become 1024, 1024 and 452.
        const auto n = std::min (numSamples - done, work.getNumSamples());

        for (int filled = 0; filled < n && loopLength > 0;)
        {
            // A run ends at the loop's end: with 100 samples left and 256 wanted, it copies 100,
            // wraps to position 0 and copies 156.
            const auto run = std::min (n - filled, loopLength - position);
            for (int ch = 0; ch < 2; ++ch)
                work.copyFrom (ch, filled, loop, ch, position, run);
            filled += run;
            position = (position + run) % loopLength;
        }

        // The guitarist plays on when the cable is out; the amp just hears nothing.
        const auto target = guitarIn.load (std::memory_order_relaxed) ? 1.0f : 0.0f;
        if (guitarGain != target)
        {
            // At 48000 Hz the step is 1/480, so a full fade takes 480 samples and continues across
            // blocks. The clamping lands exactly on the target, which is what ends the fade.
            const auto step = (float) (1.0 / (fadeSeconds * sampleRate));
            for (int i = 0; i < n; ++i)
            {
                guitarGain = target > guitarGain ? std::min (target, guitarGain + step)
                                                 : std::max (target, guitarGain - step);
                for (int ch = 0; ch < 2; ++ch)
                    work.getWritePointer (ch)[i] *= guitarGain;
            }
        }
        else if (target == 0.0f)
        {
            work.clear (0, n);
        }

        if (p != nullptr)
        {
            juce::AudioBuffer<float> block (work.getArrayOfWritePointers(), 2, n);
            p->processBlock (block, midi);
            midi.clear();   // keeps its storage
        }

        for (int ch = 0; ch < numOutputs; ++ch)
        {
            if (outputs[ch] == nullptr)
                continue;
            if (ch < 2)
                juce::FloatVectorOperations::copy (outputs[ch] + done, work.getReadPointer (ch), n);
            else
                juce::FloatVectorOperations::clear (outputs[ch] + done, n);
        }
        done += n;
    }

    played.fetch_add ((uint64_t) std::max (0, numSamples));
    inRender.store (false);
}
} // namespace ambydemo
