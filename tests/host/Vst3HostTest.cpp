// Loads the built VST3 bundle through JUCE's VST3 hosting, the way a host would, and checks what a
// host sees: the parameters with their names and the plug-in's own value texts, the program's
// name, and component states that give every parameter back exactly. Runs isolated (HostSupport.h).

#include "HostSupport.h"

#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstunits.h>

using namespace hosttest;

namespace
{
[[maybe_unused]] auto* const isolation = ::testing::AddGlobalTestEnvironment (new Isolation);

// One instance for the whole file: loading the bundle is the slow part. It is deleted when the
// tests end, while the framework is still there (a plug-in deleted among the static objects after
// main, when the framework has shut down, may crash its host on the way out).
std::unique_ptr<Loaded>& loadedPlugin()
{
    static std::unique_ptr<Loaded> loaded;
    return loaded;
}

Loaded& plugin()
{
    auto& loaded = loadedPlugin();
    if (loaded == nullptr)
        loaded = std::make_unique<Loaded> (Loaded::Format::vst3);
    return *loaded;
}

struct UnloadWhenTheTestsEnd : ::testing::Environment
{
    void TearDown() override { loadedPlugin().reset(); }
};
[[maybe_unused]] auto* const unload = ::testing::AddGlobalTestEnvironment (new UnloadWhenTheTestsEnd);

juce::String bundlePath() { return vst3Bundle(); }

/** A chunk in the form JUCE's VST3 host saves: the component's state (and no controller state). */
juce::MemoryBlock hostChunk (juce::MemoryBlock const& componentState)
{
    juce::XmlElement head ("VST3PluginState");
    head.createNewChildElement ("IComponent")->addTextElement (componentState.toBase64Encoding());
    juce::MemoryBlock chunk;
    juce::AudioProcessor::copyXmlToBinary (head, chunk);
    return chunk;
}
} // namespace

TEST (Vst3Host, ScansTheBundleWithItsIdentity)
{
    ASSERT_TRUE (isolationProblem().isEmpty());   // scanning makes an instance too

    juce::VST3PluginFormat vst3;
    juce::OwnedArray<juce::PluginDescription> found;
    vst3.findAllTypesForFile (found, bundlePath());
    ASSERT_EQ (found.size(), 1) << "bundle: \"" << bundlePath() << "\"";
    EXPECT_EQ (found[0]->name, "Amby Control");
    EXPECT_EQ (found[0]->version, "0.1.5");
    EXPECT_TRUE (found[0]->category.contains ("Fx"));
    EXPECT_FALSE (found[0]->isInstrument);
}

#if ! JUCE_WINDOWS   // the process's mapped files, as Linux lists them
// The instance runs the binary of the bundle named, wherever that lies (the build's folder, or
// /usr/lib/vst3 once the package is installed), not a copy from a folder hosts search.
TEST (Vst3Host, TheInstanceRunsTheBundleUnderTest)
{
    auto& p = plugin();
    ASSERT_NE (p.instance, nullptr) << p.error;
    EXPECT_TRUE (onlyTheBundleUnderTestIsMapped (".vst3", bundlePath()));
}
#endif

TEST (Vst3Host, ListsTheParametersWithTheirNamesAndTexts)
{
    auto& p = plugin();
    ASSERT_NE (p.instance, nullptr) << p.error;

    // 36 of the plug-in's own with their places kept, then what the VST3 wrapper adds: the bypass,
    // the program (set list entries) and the MIDI controllers it turns into parameters for hosts
    // that send MIDI as parameter changes.
    const auto& params = p.instance->getParameters();
    ASSERT_GE (params.size(), 38);

    for (int i = 0; i < 36; ++i)
        EXPECT_EQ (params[i]->getName (100), parameterNames()[i]) << "parameter " << i;
    juce::StringArray others;
    for (int i = 36; i < params.size(); ++i)
        if (! params[i]->getName (100).startsWith ("MIDI CC "))
            others.add (params[i]->getName (100));
    EXPECT_EQ (others, juce::StringArray ({ "Bypass", "Program" }));

    struct Case { const char* name; float normalised; const char* text; };
    const Case cases[] {
        { "Gain",           0.29f,              "29" },
        { "Gain",           1.0f,               "100" },
        { "Gate Threshold", 36.0f / 96.0f,      "-60.0 dB" },
        { "Gate Threshold", 0.0f,               "-96.0 dB" },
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

    auto* threshold = p.param ("Gate Threshold");
    EXPECT_FLOAT_EQ (threshold->getValueForText ("-42.5 dB"), 53.5f / 96.0f);
    EXPECT_EQ (threshold->getDefaultValue(), 0.375f);
}

// The program list of the component and its program parameter, as a VST3 host (and the SDK's
// validator) reads them: 128 programs named after the active set list's entries, a name (never an
// empty one) past its end.
TEST (Vst3Host, ProgramsAreTheActiveSetListsEntries)
{
    auto& p = plugin();
    ASSERT_NE (p.instance, nullptr) << p.error;

    // A set list in the library of the tests' home, made active by a project's state.
    const auto library = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile ("Amby Control/Sounds");
    ASSERT_TRUE (library.createDirectory().wasOk());
    const auto setList = library.getChildFile ("Gig.ambyset");
    ASSERT_TRUE (setList.replaceWithText (R"({ "format": "AmbySetList", "version": 1, "name": "Gig", "entries": [
        { "sound": "Clean.thrl6p", "name": "Clean", "label": "Intro" },
        { "sound": "Blues/Texas Crunch.thrl6p", "name": "Texas Crunch", "label": "" } ] })"));
    struct Remove { juce::File f; ~Remove() { f.deleteFile(); } } remove { setList };

    juce::XmlElement project ("PARAMETERS");
    project.setAttribute ("setList", "Gig.ambyset");
    project.setAttribute ("setListEntry", 1);
    juce::MemoryBlock componentState;
    juce::AudioProcessor::copyXmlToBinary (project, componentState);
    const auto chunk = hostChunk (componentState);
    p.instance->setStateInformation (chunk.getData(), (int) chunk.getSize());
    pump (50);

    struct ComponentOf final : juce::ExtensionsVisitor
    {
        void visitVST3Client (VST3Client const& client) override { component = client.getIComponentPtr(); }
        Steinberg::Vst::IComponent* component = nullptr;
    } visitor;
    p.instance->getExtensions (visitor);
    ASSERT_NE (visitor.component, nullptr);

    Steinberg::Vst::IUnitInfo* units = nullptr;
    ASSERT_EQ (visitor.component->queryInterface (Steinberg::Vst::IUnitInfo::iid, (void**) &units), Steinberg::kResultOk);
    ASSERT_NE (units, nullptr);

    Steinberg::Vst::ProgramListInfo list {};
    EXPECT_EQ (units->getProgramListCount(), 1);
    EXPECT_EQ (units->getProgramListInfo (0, list), Steinberg::kResultOk);
    EXPECT_EQ (list.programCount, 128);

    auto nameOf = [&] (int index)
    {
        Steinberg::Vst::String128 name {};
        EXPECT_EQ (units->getProgramName (list.id, index, name), Steinberg::kResultOk) << index;
        return juce::String (juce::CharPointer_UTF16 (reinterpret_cast<juce::CharPointer_UTF16::CharType const*> (name)));
    };
    EXPECT_EQ (nameOf (0), juce::String (juce::CharPointer_UTF8 ("Intro \xc2\xb7 Clean")));
    EXPECT_EQ (nameOf (1), "Texas Crunch");
    for (int i = 2; i < 128; ++i)
        EXPECT_EQ (nameOf (i), "(empty)") << i;
    units->release();

    // The program parameter: a step per program, its texts the programs' names.
    auto* program = p.param ("Program");
    ASSERT_NE (program, nullptr);
    EXPECT_EQ (program->getNumSteps(), 128);
    EXPECT_EQ (program->getText (1.0f / 127.0f, 100), "Texas Crunch");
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
    pump (50);

    EXPECT_NEAR (gain->getValue(), 0.75f, 1e-4f);
    EXPECT_EQ (amp->getCurrentValueAsText(), "Classic Lead");
}

// A project saved with one instance opens in another (the next session, another computer): every
// parameter comes back there, and a damaged state changes nothing in it.
TEST (Vst3Host, StateGoesToAnotherInstanceWholeAndADamagedOneIsRefused)
{
    auto& p = plugin();
    ASSERT_NE (p.instance, nullptr) << p.error;

    p.param ("Gain")->setValueNotifyingHost (0.75f);
    p.param ("Amp Model")->setValueNotifyingHost (9.0f / 23.0f);
    p.param ("Gate Threshold")->setValueNotifyingHost (53.5f / 96.0f);
    p.param ("Reverb On")->setValueNotifyingHost (1.0f);
    juce::MemoryBlock state;
    p.instance->getStateInformation (state);
    ASSERT_GT (state.getSize(), 0u);

    Loaded other (Loaded::Format::vst3);
    ASSERT_NE (other.instance, nullptr) << other.error;
    auto expectTheFirstsValues = [&] (const char* after)
    {
        for (int i = 0; i < 36; ++i)
            EXPECT_EQ (other.instance->getParameters()[i]->getValue(), p.instance->getParameters()[i]->getValue())
                << parameterNames()[i] << " after " << after;
    };
    other.instance->setStateInformation (state.getData(), (int) state.getSize());
    pump (50);
    expectTheFirstsValues ("the state");

    const juce::MemoryBlock damaged[] { juce::MemoryBlock (state.getData(), state.getSize() / 2),
                                        juce::MemoryBlock ("\x01\x02\x03 garbage", 11), juce::MemoryBlock() };
    for (auto const& d : damaged)
    {
        other.instance->setStateInformation (d.getData(), (int) d.getSize());
        pump (50);
        expectTheFirstsValues ("a damaged state");
    }
}

// After any component state, a VST3 host reads every parameter back from the plug-in. A state the
// plug-in refuses must give back exactly the values the host set, and a saved state, loaded
// again, exactly the values it was saved with: a value that comes back one float step off looks
// like an edit to the host (its automation, its undo) and, for the gate threshold, used to.
TEST (Vst3Host, ComponentStatesGiveEveryParameterBackExactly)
{
    auto& p = plugin();
    ASSERT_NE (p.instance, nullptr) << p.error;

    juce::Array<juce::AudioProcessorParameter*> params;
    for (int i = 0; i < 36; ++i)
        params.add (p.instance->getParameters()[i]);

    // Positions of the continuous parameters: the ends, the defaults, the gate's grid of 0.96 dB,
    // values typed as text, and many from anywhere on the range. The others take their steps.
    std::vector<float> positions { 0.0f, 1.0f, 0.5f, 0.375f, 0.29f, 0.3f, 53.5f / 96.0f,
                                   std::ldexp (1.0f, -28), 0.99999994f, 0.5f - std::ldexp (1.0f, -26) };
    for (int k = 0; k <= 100; ++k)
        positions.push_back ((float) (k * 0.96 / 96.0));
    juce::Random random (1214);
    while (positions.size() < 500)
        positions.push_back (random.nextFloat());

    auto positionOf = [&] (juce::AudioProcessorParameter const& param, size_t round)
    {
        const int steps = param.getNumSteps();
        if (param.isDiscrete() && steps > 1)
            return (float) (int) (round % (size_t) steps) / (float) (steps - 1);
        return positions[round % positions.size()];
    };

    juce::MemoryOutputStream refusedChunk;
    refusedChunk.writeInt (0x21324356);
    refusedChunk.writeInt (20);
    refusedChunk << "<STATE value=\"0.1\"/>";
    const juce::MemoryBlock refused[] {
        juce::MemoryBlock ("\x01\x02\x03\x04\x05\x06\x07\x08 not a state", 20),
        refusedChunk.getMemoryBlock(),
    };

    int moved = 0;
    juce::String firstMoves;
    auto expectValues = [&] (std::vector<float> const& expected, const char* after, size_t round)
    {
        for (int i = 0; i < params.size(); ++i)
        {
            const auto now = params[i]->getValue();
            if (now == expected[(size_t) i])
                continue;
            if (++moved <= 8)
                firstMoves << params[i]->getName (100) << " after " << after << ": " << juce::String (expected[(size_t) i], 9)
                           << " became " << juce::String (now, 9) << " (round " << (int) round << ")\n";
        }
    };

    for (size_t round = 0; round < positions.size(); ++round)
    {
        std::vector<float> set;
        for (auto* param : params)
        {
            set.push_back (positionOf (*param, round));
            param->setValueNotifyingHost (set.back());
        }

        const auto& junk = refused[round % std::size (refused)];
        const auto junkChunk = hostChunk (junk);
        p.instance->setStateInformation (junkChunk.getData(), (int) junkChunk.getSize());
        expectValues (set, "a refused state", round);

        juce::MemoryBlock saved;
        p.instance->getStateInformation (saved);
        for (auto* param : params)
            param->setValueNotifyingHost (positionOf (*param, round + 7));
        p.instance->setStateInformation (saved.getData(), (int) saved.getSize());
        expectValues (set, "reloading", round);
    }

    EXPECT_EQ (moved, 0) << firstMoves;
}

// The bundle's instance takes the claim on the amplifier as in a DAW: here, in this process's own
// network namespace (on Windows, Wine's prefix of the build's own), so that the real claim of the
// computer stays free.
TEST (Vst3Host, TheClaimIsTakenOnlyInThePrivateNamespace)
{
    auto& p = plugin();
    ASSERT_NE (p.instance, nullptr) << p.error;

    EXPECT_TRUE (pumpUntil ([] { return claimHeld(); })) << claimName() << " is not held";
}
