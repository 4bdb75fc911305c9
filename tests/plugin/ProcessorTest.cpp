// The processor: bus layouts, pass-through audio with the scope ring, and the saved project state.

#include "plugin/AmbyControlProcessor.h"
#include "sync/AmpSync.h"
#include "tests/TestProcessor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
using Set = juce::AudioChannelSet;

juce::AudioProcessor::BusesLayout layout (Set in, Set out)
{
    juce::AudioProcessor::BusesLayout l;
    l.inputBuses.add (in);
    l.outputBuses.add (out);
    return l;
}

// The framework's chunk form around text as it stands, without parsing it first.
juce::MemoryBlock rawChunkOf (const char* text)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    out.writeInt (0x21324356);
    out.writeInt ((int) std::strlen (text) + 1);
    out.write (text, std::strlen (text) + 1);
    return block;
}

juce::MemoryBlock chunkOf (juce::String const& xmlText)
{
    juce::MemoryBlock block;
    if (auto xml = juce::parseXML (xmlText))
        juce::AudioProcessor::copyXmlToBinary (*xml, block);
    return block;
}

float plain (AmbyControlProcessor& p, const char* id)
{
    auto* param = p.parameters.getParameter (id);
    return param->convertFrom0to1 (param->getValue());
}

void setPlain (AmbyControlProcessor& p, const char* id, float value)
{
    auto* param = p.parameters.getParameter (id);
    param->setValueNotifyingHost (param->convertTo0to1 (value));
}

// The XML text of a chunk (after its magic number and length).
juce::String textOf (juce::MemoryBlock const& chunk)
{
    if (chunk.getSize() < 8)
        return {};
    return juce::String::fromUTF8 (static_cast<const char*> (chunk.getData()) + 8, (int) chunk.getSize() - 8);
}

juce::MemoryBlock stateOf (AmbyControlProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}
} // namespace

TEST (Processor, Identity)
{
    testsupport::TestProcessor p;
    EXPECT_EQ (p.getName(), "Amby Control");
    EXPECT_TRUE (p.acceptsMidi());    // program changes choose set list entries
    EXPECT_FALSE (p.producesMidi());
    EXPECT_FALSE (p.isMidiEffect());
    EXPECT_TRUE (p.hasEditor());
    EXPECT_EQ (p.getNumPrograms(), 128);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_EQ (p.getProgramName (0), "(empty)");   // hosts refuse a program without a name
    EXPECT_EQ (p.getTailLengthSeconds(), 0.0);
    EXPECT_EQ (p.getMainBusNumInputChannels(), 2);
    EXPECT_EQ (p.getMainBusNumOutputChannels(), 2);
    EXPECT_EQ (p.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (p.getBus (false, 0)->getName(), "Output");
}

TEST (Processor, BusLayouts)
{
    testsupport::TestProcessor p;
    struct Case { Set in, out; bool supported; };
    const Case cases[] {
        { Set::mono(), Set::mono(), true },
        { Set::stereo(), Set::stereo(), true },
        { Set::mono(), Set::stereo(), false },
        { Set::stereo(), Set::mono(), false },
        { Set::stereo(), Set::disabled(), false },
        { Set::disabled(), Set::stereo(), false },
        { Set::create5point1(), Set::create5point1(), false },
    };
    for (auto const& c : cases)
        EXPECT_EQ (p.checkBusesLayoutSupported (layout (c.in, c.out)), c.supported)
            << c.in.getDescription() << " -> " << c.out.getDescription();
}

TEST (Processor, PassesAudioThroughAndFillsTheScopeOnlyWhenShown)
{
    testsupport::TestProcessor p;
    p.prepareToPlay (48000.0, 512);

    juce::AudioBuffer<float> buffer (2, 512);
    for (int i = 0; i < 512; ++i)
    {
        buffer.setSample (0, i, (float) i / 512.0f);
        buffer.setSample (1, i, -0.25f);
    }
    const juce::AudioBuffer<float> original (buffer);
    juce::MidiBuffer midi;

    p.processBlock (buffer, midi);
    EXPECT_EQ (p.scopeWritten.load(), 0u);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 512; ++i)
            ASSERT_EQ (buffer.getSample (ch, i), original.getSample (ch, i));

    p.scopeEnabled = true;
    p.processBlock (buffer, midi);
    EXPECT_EQ (p.scopeWritten.load(), 512u);
    for (int i = 0; i < 512; ++i)
        ASSERT_FLOAT_EQ (p.scopeRing[(size_t) i], ((float) i / 512.0f - 0.25f) / 2.0f) << i;
    for (int i = 0; i < 512; ++i)
        ASSERT_EQ (buffer.getSample (0, i), original.getSample (0, i));
}

TEST (Processor, ScopeRingWrapsAndKeepsTheNewestSamples)
{
    testsupport::TestProcessor p;
    p.scopeEnabled = true;
    p.scopeWritten = 8192 - 100;   // the next block straddles the end of the ring

    juce::AudioBuffer<float> buffer (2, 300);
    for (int i = 0; i < 300; ++i)
        for (int ch = 0; ch < 2; ++ch)
            buffer.setSample (ch, i, (float) i);
    juce::MidiBuffer midi;
    p.processBlock (buffer, midi);

    EXPECT_EQ (p.scopeWritten.load(), 8192u + 200u);
    EXPECT_EQ (p.scopeRing[8191], 99.0f);
    EXPECT_EQ (p.scopeRing[0], 100.0f);
    EXPECT_EQ (p.scopeRing[199], 299.0f);   // newest at (written - 1) mod 8192

    // The counter wraps at 2^32 without disturbing the ring position.
    p.scopeWritten = 0xFFFFFFFFu - 9;
    p.processBlock (buffer, midi);
    EXPECT_EQ (p.scopeWritten.load(), 290u);
}

TEST (Processor, MonoOutputClearsExtraChannelsAndDividesByOutputs)
{
    testsupport::TestProcessor p;
    ASSERT_TRUE (p.setBusesLayout (layout (Set::mono(), Set::mono())));
    p.scopeEnabled = true;

    juce::AudioBuffer<float> buffer (1, 64);
    buffer.clear();
    buffer.setSample (0, 3, 0.8f);
    juce::MidiBuffer midi;
    p.processBlock (buffer, midi);
    EXPECT_FLOAT_EQ (p.scopeRing[3], 0.8f);
    EXPECT_EQ (p.scopeWritten.load(), 64u);
}

TEST (ProcessorState, RoundTripIntoAnotherInstance)
{
    testsupport::TestProcessor a;
    setPlain (a, "gain", 0.29f);
    setPlain (a, "ampModel", 9.0f);
    setPlain (a, "gateThreshold", -42.5f);
    setPlain (a, "reverbOn", 1.0f);
    {
        std::lock_guard<std::mutex> guard (a.getSync().lock);
        a.getSync().currentPresetName = "Blues Lead";
    }
    a.getSync().ampSynced = true;

    const auto chunk = stateOf (a);
    const auto text = textOf (chunk);
    for (auto* property : { "stateVersion=\"1\"", "ampSynced=\"1\"", "soundName=\"Blues Lead\"", "accentHue=" })
        EXPECT_TRUE (text.contains (property)) << property;

    testsupport::TestProcessor b;
    b.setStateInformation (chunk.getData(), (int) chunk.getSize());

    EXPECT_FLOAT_EQ (plain (b, "gain"), 0.29f);
    EXPECT_EQ (plain (b, "ampModel"), 9.0f);
    EXPECT_FLOAT_EQ (plain (b, "gateThreshold"), -42.5f);
    EXPECT_EQ (plain (b, "reverbOn"), 1.0f);
    EXPECT_FLOAT_EQ (b.accentHue.load(), a.accentHue.load());   // the copy looks the same
    EXPECT_TRUE (b.getSync().ampSynced.load());
    EXPECT_EQ (b.getSync().savedState().soundName, "Blues Lead");
    EXPECT_TRUE (b.getSync().projectRestored.load());

    // The live tree never carries the saved-copy-only properties.
    EXPECT_FALSE (b.parameters.state.hasProperty ("ampSynced"));
    EXPECT_FALSE (b.parameters.state.hasProperty ("soundName"));
    EXPECT_FALSE (a.parameters.state.hasProperty ("ampSynced"));
    EXPECT_EQ ((int) b.parameters.state["stateVersion"], 1);
}

// A host reads back exactly the normalised value it set, at once and after the project has been
// saved and opened again; and the plain value the engine sends to the amplifier is the same after
// the reload. Over the gate's -96..0 dB a float plain value cannot carry every normalised value.
TEST (ProcessorState, EveryNormalisedValueComesBackExactly)
{
    testsupport::TestProcessor a;
    testsupport::TestProcessor b;

    std::vector<float> positions { 0.0f, 1.0f, 0.375f, 0.3f, 0.29f, 53.5f / 96.0f, std::ldexp (1.0f, -28), 0.99999994f };
    for (int k = 0; k <= 100; ++k)
        positions.push_back ((float) (k * 0.96 / 96.0));   // the amplifier's gate grid
    juce::Random random (77);
    while (positions.size() < 2000)
        positions.push_back (random.nextFloat());

    int failures = 0;
    for (size_t round = 0; round < positions.size() && failures < 8; ++round)
    {
        auto const& params = a.getParameters();
        std::vector<float> set;
        for (auto* param : params)
        {
            const int steps = param->getNumSteps();
            set.push_back (param->isDiscrete() ? (float) (int) (round % (size_t) steps) / (float) (steps - 1) : positions[round]);
            param->setValueNotifyingHost (set.back());
        }

        const auto chunk = stateOf (a);
        b.setStateInformation (chunk.getData(), (int) chunk.getSize());

        for (int i = 0; i < params.size(); ++i)
        {
            auto* pa = a.parameters.getParameter (ambyc::slots[(size_t) i].id);
            auto* pb = b.parameters.getParameter (ambyc::slots[(size_t) i].id);
            const bool same = pa->getValue() == set[(size_t) i] && pb->getValue() == set[(size_t) i]
                           && pb->convertFrom0to1 (pb->getValue()) == pa->convertFrom0to1 (pa->getValue());
            if (! same)
                ADD_FAILURE() << pa->paramID << ": set " << juce::String (set[(size_t) i], 9) << ", read "
                              << juce::String (pa->getValue(), 9) << ", reloaded " << juce::String (pb->getValue(), 9)
                              << " (" << juce::String (pb->convertFrom0to1 (pb->getValue()), 9) << " for "
                              << juce::String (pa->convertFrom0to1 (pa->getValue()), 9) << ")";
            failures += same ? 0 : 1;
        }
    }
}

TEST (ProcessorState, MissingPropertiesTakeDefaults)
{
    testsupport::TestProcessor p;
    p.getSync().ampSynced = true;
    const float hue = p.accentHue.load();

    const auto chunk = chunkOf ("<PARAMETERS stateVersion=\"7\"><PARAM id=\"gain\" value=\"0.75\"/></PARAMETERS>");
    p.setStateInformation (chunk.getData(), (int) chunk.getSize());

    EXPECT_FLOAT_EQ (plain (p, "gain"), 0.75f);
    EXPECT_FLOAT_EQ (p.accentHue.load(), hue);            // kept the receiving instance's hue
    EXPECT_FALSE (p.getSync().ampSynced.load());
    EXPECT_EQ (p.getSync().savedState().soundName, "");
    EXPECT_EQ ((int) p.parameters.state["stateVersion"], 1);
    EXPECT_TRUE (p.parameters.state.hasProperty ("accentHue"));
}

TEST (ProcessorState, HueIsClampedAndRootTagCaseIgnored)
{
    testsupport::TestProcessor p;
    const auto chunk = chunkOf ("<parameters accentHue=\"4.5\" ampSynced=\"1\" soundName=\"X\"><PARAM id=\"mid\" value=\"0.1\"/></parameters>");
    p.setStateInformation (chunk.getData(), (int) chunk.getSize());
    EXPECT_FLOAT_EQ (plain (p, "mid"), 0.1f);
    EXPECT_EQ (p.accentHue.load(), 1.0f);
    EXPECT_TRUE (p.getSync().ampSynced.load());

    // Saving again writes the proper root tag.
    EXPECT_TRUE (textOf (stateOf (p)).startsWith ("<?xml") && textOf (stateOf (p)).contains ("<PARAMETERS"));

    // Far beyond the float range (clamped before it becomes a float), and below the range.
    for (auto [hue, expected] : { std::pair { "1e300", 1.0f }, std::pair { "-1e300", 0.0f }, std::pair { "-0.5", 0.0f } })
    {
        const auto far = chunkOf (juce::String ("<PARAMETERS accentHue=\"") + hue + "\"/>");
        p.setStateInformation (far.getData(), (int) far.getSize());
        EXPECT_EQ (p.accentHue.load(), expected) << hue;
    }
}

// A hue that is no number counts as missing: the receiving instance keeps its own and saves that,
// where NaN once passed the clamp, coloured nothing and was saved back.
TEST (ProcessorState, AHueThatIsNoNumberCountsAsMissing)
{
    for (auto* hue : { "nan", "-nan", "NaN", "inf", "-inf" })
    {
        testsupport::TestProcessor p;
        const float own = p.accentHue.load();
        const auto chunk = chunkOf (juce::String ("<PARAMETERS accentHue=\"") + hue + "\"><PARAM id=\"mid\" value=\"0.1\"/></PARAMETERS>");
        p.setStateInformation (chunk.getData(), (int) chunk.getSize());

        SCOPED_TRACE (hue);
        EXPECT_FLOAT_EQ (plain (p, "mid"), 0.1f);   // the rest of the state is taken
        EXPECT_EQ (p.accentHue.load(), own);
        EXPECT_EQ ((float) (double) p.parameters.state["accentHue"], own);

        auto saved = juce::parseXML (textOf (stateOf (p)));
        ASSERT_NE (saved, nullptr);
        EXPECT_TRUE (std::isfinite (saved->getDoubleAttribute ("accentHue")));
    }
}

TEST (ProcessorState, GarbageChunksChangeNothing)
{
    testsupport::TestProcessor p;
    setPlain (p, "gain", 0.33f);
    p.getSync().ampSynced = true;
    const auto before = stateOf (p);

    auto good = chunkOf ("<PARAMETERS><PARAM id=\"gain\" value=\"0.9\"/></PARAMETERS>");
    juce::MemoryBlock truncated (good.getData(), 8);
    juce::MemoryBlock badMagic (good);
    static_cast<char*> (badMagic.getData())[0] ^= 0x55;
    juce::MemoryBlock negativeLength (good);
    static_cast<uint8_t*> (negativeLength.getData())[7] = 0xFF;
    juce::MemoryBlock notXml;
    juce::AudioProcessor::copyXmlToBinary (juce::XmlElement ("x"), notXml);
    notXml.replaceAll ("<x/>", 4);
    const auto otherRoot = chunkOf ("<STATE><PARAM id=\"gain\" value=\"0.9\"/></STATE>");
    const juce::MemoryBlock random ("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c", 12);
    // Invalid UTF-8 right at the end of the chunk: must not be decoded past the chunk.
    juce::MemoryBlock badUtf8;
    {
        const char text[] = "<PARAMETERS><PARAM id=\"gain\" value=\"0.9\"/></PARAMETERS>\xff\xff\xff";
        juce::MemoryOutputStream out (badUtf8, false);
        out.writeInt (0x21324356);
        out.writeInt (100);                       // declares more than the chunk holds
        out.write (text, sizeof text - 1);        // no terminating zero: the chunk ends in 0xff
    }

    // An instruction this plug-in never writes, on which the framework's parser would loop for ever.
    const auto instructionInText = rawChunkOf ("<?xml version=\"1.0\"?>\n<PARAMETERS>ab<?x y?>\"0.25\"<PARAM id=\"gain\" value=\"0.9\"/></PARAMETERS>");

    for (const juce::MemoryBlock* chunk : std::vector<const juce::MemoryBlock*> { &truncated, &badMagic, &negativeLength, &notXml, &otherRoot, &random, &badUtf8,
                                                                                 &instructionInText })
    {
        p.setStateInformation (chunk->getData(), (int) chunk->getSize());
        EXPECT_FLOAT_EQ (plain (p, "gain"), 0.33f);
        EXPECT_TRUE (p.getSync().ampSynced.load());
    }
    p.setStateInformation (nullptr, 0);
    p.setStateInformation (good.getData(), -5);

    EXPECT_EQ (stateOf (p), before);
}

// UTF-8 in a sound name: well-formed text of every length is taken; overlong forms, surrogates,
// code points above U+10FFFF and sequences cut short refuse the whole chunk (an overlong zero
// once made the framework's string copy write past its buffer).
TEST (ProcessorState, SoundNameMustBeStrictUtf8)
{
    struct Case { const char* bytes; bool taken; };
    const Case cases[] = {
        { "Caf\xc3\xa9 \xe2\x80\x9cLead\xe2\x80\x9d \xf0\x9d\x84\x9e", true },
        { "\xed\x9f\xbf\xee\x80\x80\xf4\x8f\xbf\xbf",                      true },   // just below the surrogates, just above, the last code point
        { "A\xc0\x80" "B",                                                   false },  // overlong zero
        { "\xe0\x80\xaf",                                                    false },  // overlong '/'
        { "\xf0\x8f\xbf\xbf",                                                false },  // overlong U+FFFF
        { "\xed\xa0\x80",                                                    false },  // a surrogate
        { "\xf4\x90\x80\x80",                                                false },  // above U+10FFFF
        { "\xc2",                                                            false },  // cut short
        { "\xe2\x80",                                                        false },
        { "\x80",                                                            false },  // a lone continuation byte
    };

    for (const auto& c : cases)
    {
        testsupport::TestProcessor p;
        setPlain (p, "gain", 0.33f);
        const auto text = std::string ("<PARAMETERS ampSynced=\"1\" soundName=\"") + c.bytes
                        + "\"><PARAM id=\"gain\" value=\"0.9\"/></PARAMETERS>";
        const auto chunk = rawChunkOf (text.c_str());
        p.setStateInformation (chunk.getData(), (int) chunk.getSize());

        SCOPED_TRACE (juce::String::toHexString (c.bytes, (int) std::strlen (c.bytes)));
        EXPECT_FLOAT_EQ (plain (p, "gain"), c.taken ? 0.9f : 0.33f);
        if (c.taken)
        {
            EXPECT_EQ (p.getSync().savedState().soundName.toStdString(), c.bytes);
        }
    }
}

TEST (ProcessorState, NewInstancesGetAHueFromTheWholeCircle)
{
    std::set<int> hues;
    for (int i = 0; i < 8; ++i)
    {
        testsupport::TestProcessor p;
        const float hue = p.accentHue.load();
        EXPECT_GE (hue, 0.0f);
        EXPECT_LT (hue, 1.0f);
        EXPECT_FLOAT_EQ (hue * 360.0f, std::round (hue * 360.0f));
        hues.insert ((int) std::round (hue * 360.0f));
    }
    EXPECT_GT (hues.size(), 1u);
}
