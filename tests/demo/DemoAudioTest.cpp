// The demo's audio on its own clock: the loop reaches the processor, and a processor handed over
// while the audio runs is never called again once the hand-over returned.

#include "demo/DemoAudio.h"
#include "tests/TestProcessor.h"
#include "tests/demo/DemoFixture.h"

#include <gtest/gtest.h>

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
