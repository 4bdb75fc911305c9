// The demo's audio on its own clock: the loop reaches the processor, a processor handed over
// while the audio runs is never called again once the hand-over returned, and pulling the guitar's
// cable silences the loop until it is plugged in again.

#include "demo/DemoAudio.h"
#include "tests/TestProcessor.h"
#include "tests/demo/DemoFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using ambydemo::DemoAudio;
using demotest::pumpUntil;

TEST (DemoAudio, HandsTheLoopToOneProcessorAtATime)
{
    DemoAudio audio;
    audio.start (DemoAudio::Output::ownClock);
    EXPECT_FALSE (audio.usesDevice());
    EXPECT_EQ (audio.getSampleRate(), DemoAudio::ownRate);

    auto first = std::make_unique<testsupport::TestProcessor>();
    auto second = std::make_unique<testsupport::TestProcessor>();
    first->scopeEnabled = true;
    second->scopeEnabled = true;

    audio.setProcessor (first.get());
    EXPECT_EQ (first->getSampleRate(), DemoAudio::ownRate);
    ASSERT_TRUE (pumpUntil ([&] { return first->scopeWritten.load() > 4096; }));

    audio.setProcessor (second.get());
    const auto firstPlayed = first->scopeWritten.load();
    first.reset();   // a use after the hand-over would now be a use after free
    ASSERT_TRUE (pumpUntil ([&] { return second->scopeWritten.load() > 4096; }));
    EXPECT_NE (std::count_if (second->scopeRing.begin(), second->scopeRing.end(), [] (float v) { return v != 0.0f; }), 0);
    EXPECT_GT (firstPlayed, 0u);

    audio.setProcessor (nullptr);
    const auto secondPlayed = second->scopeWritten.load();
    const auto played = audio.samplesPlayed();
    ASSERT_TRUE (pumpUntil ([&] { return audio.samplesPlayed() > played + 4096; })) << "the clock runs on without a processor";
    EXPECT_EQ (second->scopeWritten.load(), secondPlayed);
    audio.stop();
}

TEST (DemoAudio, AGuitarPulledOutIsSilentUntilPluggedInAgain)
{
    DemoAudio audio;
    auto processor = std::make_unique<testsupport::TestProcessor>();
    processor->scopeEnabled = true;
    audio.start (DemoAudio::Output::ownClock);
    audio.setProcessor (processor.get());

    auto loudestAfter = [&] (uint64_t written)
    {
        // The whole ring written after that point: the fade and anything before it are gone.
        const auto until = written + 2 * AmbyControlProcessor::scopeRingSize;
        EXPECT_TRUE (pumpUntil ([&] { return processor->scopeWritten.load() > until; }));
        float loudest = 0.0f;
        for (auto v : processor->scopeRing)
            loudest = std::max (loudest, std::abs (v));
        return loudest;
    };

    EXPECT_GT (loudestAfter (processor->scopeWritten.load()), 0.05f);

    audio.setGuitarPlugged (false);
    EXPECT_EQ (loudestAfter (processor->scopeWritten.load()), 0.0f) << "nothing reaches the processor";

    audio.setGuitarPlugged (true);
    EXPECT_GT (loudestAfter (processor->scopeWritten.load()), 0.05f) << "the loop plays again";

    audio.setProcessor (nullptr);
    audio.stop();
}

TEST (DemoAudio, MidiSentReachesTheProcessorOnceInOrderAndWaitsForOne)
{
    testsupport::TestProcessor processor;   // outlives the audio, also when a check stops the test
    DemoAudio audio;
    audio.start (DemoAudio::Output::ownClock);
    auto& requests = processor.programRequests;
    const auto next = requests.nextController.load();

    // Sent while no processor plays: the messages wait for the next one.
    EXPECT_FALSE (audio.sendMidi (juce::MidiMessage::createSysExMessage ("\x43\x10", 2))) << "only short messages";
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE (audio.sendMidi (juce::MidiMessage::controllerEvent (1, next, 127)));
    EXPECT_TRUE (audio.sendMidi (juce::MidiMessage::programChange (1, 4)));
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE (audio.sendMidi (juce::MidiMessage::controllerEvent (1, next, 127)));
    const auto played = audio.samplesPlayed();
    ASSERT_TRUE (testwait::waitUntil ([&] { return audio.samplesPlayed() > played + 4 * DemoAudio::ownBlock; }));
    EXPECT_EQ (requests.takeSteps(), 0);

    // The message loop stands still meanwhile, so the processor's own player takes nothing.
    audio.setProcessor (&processor);
    std::optional<ProgramRequests::Program> program;
    ASSERT_TRUE (testwait::waitUntil ([&] { return (program = requests.takeProgram()).has_value(); }));
    EXPECT_EQ (program->program, 4);

    // Each message once, in its block: the program change dropped the steps before it.
    int steps = 0;
    const auto after = audio.samplesPlayed();
    ASSERT_TRUE (testwait::waitUntil ([&]
    {
        steps += requests.takeSteps();
        return audio.samplesPlayed() > after + 8 * DemoAudio::ownBlock;
    }));
    EXPECT_EQ (steps, 3);
    EXPECT_FALSE (requests.takeProgram().has_value()) << "a program change sent once arrives once";

    audio.setProcessor (nullptr);
    audio.stop();
}
