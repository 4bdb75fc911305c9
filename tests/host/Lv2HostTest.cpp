// Loads the built LV2 bundle through JUCE's LV2 hosting, the way a host would, and checks what a
// host sees: the plug-in's identity, its 36 parameters with their names, ranges and choices, and
// its state: given back whole to another instance, and a damaged one refused without harm. Runs
// isolated (HostSupport.h).

#include "HostSupport.h"

using namespace hosttest;

namespace
{
[[maybe_unused]] auto* const isolation = ::testing::AddGlobalTestEnvironment (new Isolation);

Loaded& plugin()
{
    static Loaded loaded (Loaded::Format::lv2);
    return loaded;
}

/** A few blocks of audio: an LV2 plug-in tells its host about changed values while it runs. */
void runBlocks (juce::AudioPluginInstance& instance, int blocks = 4)
{
    instance.prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    for (int i = 0; i < blocks; ++i)
    {
        buffer.clear();
        instance.processBlock (buffer, midi);
    }
    pump (20);
}

/** The plug-in's own parameters, by name; the host may add its own (bypass) after them. */
juce::Array<juce::AudioProcessorParameter*> ownParameters (Loaded& p)
{
    juce::Array<juce::AudioProcessorParameter*> out;
    for (int i = 0; i < 36; ++i)
        out.add (p.param (parameterNames()[i]));
    return out;
}
} // namespace

TEST (Lv2Host, FindsThePlugInByItsUri)
{
    auto& p = plugin();
    ASSERT_NE (p.instance, nullptr) << p.error;
    EXPECT_EQ (p.description.name, "Amby Control");
    EXPECT_EQ (p.description.manufacturerName, "Dorn Audio");
    EXPECT_EQ (p.description.fileOrIdentifier, lv2Uri());
    EXPECT_FALSE (p.description.isInstrument);
    EXPECT_EQ (p.instance->getTotalNumInputChannels(), 2);
    EXPECT_EQ (p.instance->getTotalNumOutputChannels(), 2);
}

// The URI is looked up among every bundle beside the one named (in /usr/lib/lv2 once the package
// is installed, all of the computer's): the instance must run the named bundle's binary.
TEST (Lv2Host, TheInstanceRunsTheBundleUnderTest)
{
    auto& p = plugin();
    ASSERT_NE (p.instance, nullptr) << p.error;
    EXPECT_TRUE (onlyTheBundleUnderTestIsMapped (".lv2", lv2Bundle()));
}

TEST (Lv2Host, ListsTheParametersWithTheirNamesRangesAndChoices)
{
    auto& p = plugin();
    ASSERT_NE (p.instance, nullptr) << p.error;

    const auto params = ownParameters (p);
    for (int i = 0; i < 36; ++i)
        EXPECT_NE (params[i], nullptr) << "no parameter \"" << parameterNames()[i] << "\"";
    if (params.contains (nullptr))
        return;

    // Lists: every step of a choice reads as its choice; switches read as off and on.
    struct Case { const char* name; int steps; int step; const char* text; };
    const Case cases[] {
        { "Amp Model",   24, 0,  "Modern Clean" },
        { "Amp Model",   24, 9,  "Boutique Crunch" },
        { "Cabinet",     17, 16, "Bypass" },
        { "Reverb Type", 4,  3,  "Hall" },
        { "Preset",      6,  3,  "3" },
        { "Comp On",     2,  1,  "On" },
    };
    for (auto const& c : cases)
    {
        auto* param = p.param (c.name);
        EXPECT_EQ (param->getNumSteps(), c.steps) << c.name;
        EXPECT_EQ (param->getText ((float) c.step / (float) (c.steps - 1), 100), c.text) << c.name;
    }
}

TEST (Lv2Host, StateGoesToAnotherInstanceWholeAndADamagedOneIsRefused)
{
    auto& p = plugin();
    ASSERT_NE (p.instance, nullptr) << p.error;
    const auto params = ownParameters (p);
    ASSERT_FALSE (params.contains (nullptr));

    p.param ("Gain")->setValueNotifyingHost (0.75f);
    p.param ("Amp Model")->setValueNotifyingHost (9.0f / 23.0f);
    p.param ("Gate Threshold")->setValueNotifyingHost (53.5f / 96.0f);
    p.param ("Reverb On")->setValueNotifyingHost (1.0f);
    runBlocks (*p.instance);   // the host hands the plug-in its new values while it runs

    juce::MemoryBlock state;
    p.instance->getStateInformation (state);
    ASSERT_GT (state.getSize(), 0u);

    Loaded other (Loaded::Format::lv2);
    ASSERT_NE (other.instance, nullptr) << other.error;
    other.instance->setStateInformation (state.getData(), (int) state.getSize());
    runBlocks (*other.instance);
    const auto restored = ownParameters (other);
    for (int i = 0; i < 36; ++i)
        EXPECT_EQ (restored[i]->getValue(), params[i]->getValue()) << parameterNames()[i];

    // Damaged states change nothing and crash nothing.
    juce::MemoryBlock truncated (state.getData(), state.getSize() / 2);
    const juce::MemoryBlock damaged[] { juce::MemoryBlock ("\x01\x02\x03 garbage", 11), truncated, juce::MemoryBlock() };
    for (auto const& d : damaged)
    {
        other.instance->setStateInformation (d.getData(), (int) d.getSize());
        runBlocks (*other.instance);
        for (int i = 0; i < 36; ++i)
            EXPECT_EQ (restored[i]->getValue(), params[i]->getValue()) << parameterNames()[i] << " after damaged state";
    }
}

// An LV2 host makes, restores and deletes instances on threads of its own, while the framework's
// plug-in message thread runs each instance's engine. Deleting an instance whose engine has work
// (an edit from the host), and restoring a state from another thread meanwhile, must neither crash
// nor leave the restored values overwritten.
TEST (Lv2Host, InstancesRestoredAndDeletedWhileTheirEngineWorks)
{
    juce::MemoryBlock state;
    {
        Loaded source (Loaded::Format::lv2);
        ASSERT_NE (source.instance, nullptr) << source.error;
        source.param ("Gain")->setValueNotifyingHost (0.25f);
        source.param ("Bass")->setValueNotifyingHost (0.9f);
        runBlocks (*source.instance);
        source.instance->getStateInformation (state);
    }
    ASSERT_GT (state.getSize(), 0u);

    for (int round = 0; round < 10; ++round)
    {
        SCOPED_TRACE (round);
        auto loaded = std::make_unique<Loaded> (Loaded::Format::lv2);
        ASSERT_NE (loaded->instance, nullptr) << loaded->error;
        auto& instance = *loaded->instance;

        for (int edit = 0; edit < 5; ++edit)
        {
            loaded->param ("Master")->setValueNotifyingHost ((float) edit / 10.0f);
            runBlocks (instance, 1);
        }

        std::thread restorer ([&] { instance.setStateInformation (state.getData(), (int) state.getSize()); });
        restorer.join();
        runBlocks (instance, 2);
        EXPECT_FLOAT_EQ (loaded->param ("Gain")->getValue(), 0.25f);
        EXPECT_FLOAT_EQ (loaded->param ("Bass")->getValue(), 0.9f);

        loaded->param ("Master")->setValueNotifyingHost (0.5f);   // work for the engine's next tick
        runBlocks (instance, 1);
        loaded.reset();
    }
}
