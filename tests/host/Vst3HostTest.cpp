// Loads the built VST3 bundle through JUCE's VST3 hosting, the way a host would, and checks what a
// host sees: the parameters with their names and the plug-in's own value texts, and a state round
// trip through the host interface.

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
/** The bundle under test, from the environment that ctest sets. */
juce::String bundlePath()
{
    return juce::SystemStats::getEnvironmentVariable ("AMBY_VST3_BUNDLE", {});
}

struct LoadedPlugin
{
    juce::AudioPluginFormatManager formats;
    std::unique_ptr<juce::AudioPluginInstance> instance;
    juce::String error;

    LoadedPlugin()
    {
        formats.addFormat (new juce::VST3PluginFormat());
        auto& vst3 = *formats.getFormat (0);

        juce::OwnedArray<juce::PluginDescription> found;
        vst3.findAllTypesForFile (found, bundlePath());
        if (found.isEmpty())
        {
            error = "no plug-in found in \"" + bundlePath() + "\" (AMBY_VST3_BUNDLE)";
            return;
        }
        instance = formats.createPluginInstance (*found[0], 48000.0, 512, error);
    }

    juce::AudioProcessorParameter* param (juce::String const& name) const
    {
        for (auto* p : instance->getParameters())
            if (p->getName (100) == name)
                return p;
        return nullptr;
    }
};

// One instance for the whole file: loading the bundle is the slow part.
LoadedPlugin& plugin()
{
    static LoadedPlugin loaded;
    return loaded;
}
} // namespace

TEST (Vst3Host, ScansTheBundleWithItsIdentity)
{
    juce::VST3PluginFormat vst3;
    juce::OwnedArray<juce::PluginDescription> found;
    vst3.findAllTypesForFile (found, bundlePath());
    ASSERT_EQ (found.size(), 1) << "bundle: \"" << bundlePath() << "\"";
    EXPECT_EQ (found[0]->name, "Amby Control");
    EXPECT_EQ (found[0]->version, "0.1.5");
    EXPECT_TRUE (found[0]->category.contains ("Fx"));
    EXPECT_FALSE (found[0]->isInstrument);
}

TEST (Vst3Host, ListsTheParametersWithTheirNamesAndTexts)
{
    auto& p = plugin();
    ASSERT_NE (p.instance, nullptr) << p.error;

    // 36 of the plug-in's own, plus the bypass the VST3 wrapper adds.
    const auto& params = p.instance->getParameters();
    ASSERT_EQ (params.size(), 37);

    const char* expectedNames[] { "Preset", "Amp Model", "Cabinet", "Guitar Volume", "Audio Volume", "Gain",
                                  "Master", "Bass", "Mid", "Treble", "Comp On", "Comp Sustain", "Comp Level",
                                  "Gate On", "Gate Threshold", "Gate Decay", "Effect On", "Effect Type",
                                  "Effect Mix", "Effect Speed", "Effect Depth", "Effect Pre Delay",
                                  "Effect Feedback", "Echo On", "Echo Type", "Echo Mix", "Echo Time",
                                  "Echo Feedback", "Echo Bass", "Echo Treble", "Reverb On", "Reverb Type",
                                  "Reverb Mix", "Reverb Decay", "Reverb Pre Delay", "Reverb Tone" };
    for (int i = 0; i < 36; ++i)
        EXPECT_EQ (params[i]->getName (100), expectedNames[i]) << "parameter " << i;

    struct Case { const char* name; float normalised; const char* text; };
    const Case cases[] {
        { "Gain",           0.29f,              "29" },
        { "Gain",           1.0f,               "100" },
        { "Gate Threshold", 36.0f / 96.0f,      "-60.0 dB" },
        { "Amp Model",      9.0f / 23.0f,       "Boutique Crunch" },
        { "Cabinet",        16.0f / 16.0f,      "Bypass" },
        { "Reverb Type",    3.0f / 3.0f,        "Hall" },
    };
    for (auto const& c : cases)
    {
        auto* param = p.param (c.name);
        ASSERT_NE (param, nullptr) << c.name;
        EXPECT_EQ (param->getText (c.normalised, 100), c.text) << c.name;
    }
}

TEST (Vst3Host, StateRoundTripThroughTheHostInterface)
{
    auto& p = plugin();
    ASSERT_NE (p.instance, nullptr) << p.error;

    auto* gain = p.param ("Gain");
    auto* amp = p.param ("Amp Model");
    ASSERT_TRUE (gain != nullptr && amp != nullptr);

    gain->setValueNotifyingHost (0.75f);
    amp->setValueNotifyingHost (amp->getValueForText ("Classic Lead"));

    juce::MemoryBlock chunk;
    p.instance->getStateInformation (chunk);
    ASSERT_GT (chunk.getSize(), 0u);

    gain->setValueNotifyingHost (0.1f);
    amp->setValueNotifyingHost (0.0f);

    p.instance->setStateInformation (chunk.getData(), (int) chunk.getSize());
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

    EXPECT_NEAR (gain->getValue(), 0.75f, 1e-4f);
    EXPECT_EQ (amp->getCurrentValueAsText(), "Classic Lead");
}
