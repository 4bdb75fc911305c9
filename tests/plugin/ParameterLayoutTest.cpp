// The host parameters built from the slot table: kinds, ranges, defaults, choices and value texts.

#include "plugin/AmbyControlProcessor.h"
#include "tests/TestProcessor.h"

#include <gtest/gtest.h>

namespace
{
// GoogleTest builds a new fixture object for each test, so each one starts with its own processor
// at its default values and no change carries over to the next. The alias below the namespace
// gives these tests their suite name.
struct ProcessorFixture : ::testing::Test
{
    testsupport::TestProcessor processor;

    // Takes an id that the layout must contain. The check is an EXPECT because an ASSERT returns
    // without a value, which a function returning a reference can't do.
    juce::RangedAudioParameter& param (const char* id)
    {
        auto* p = processor.parameters.getParameter (id);
        EXPECT_NE (p, nullptr) << id;
        return *p;
    }
};
} // namespace

using ParameterLayout = ProcessorFixture;

TEST_F (ParameterLayout, ParametersFollowTheSlotTableInOrder)
{
    const auto& params = processor.getParameters();
    // The counts must match before the loop, which uses one index for both the parameters and the
    // slot table. Other tests also pair the two by that index.
    ASSERT_EQ (params.size(), ambyc::numSlots);
    for (int i = 0; i < ambyc::numSlots; ++i)
    {
        // The processor hands out base-class pointers, which carry no id or range, so the cast is
        // what makes the id readable.
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (params[i]);
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (p->getParameterID(), ambyc::slots[(size_t) i].id);
        EXPECT_EQ (p->getName (100), ambyc::slots[(size_t) i].name);
        EXPECT_EQ (p->getParameterIndex(), i);
        // JUCE takes the version hint into account when it orders parameters for Audio Unit hosts,
        // so a changed hint could move a parameter there.
        EXPECT_EQ (p->getVersionHint(), 1);
    }
}

// Hosts save projects and automation lanes under these ids, and some store a choice by its text:
// renaming any of them loses the user's saved values. Written out here, not taken from the table
// the parameters are built from.
TEST_F (ParameterLayout, IdsNamesAndChoiceTextsThatProjectsKeep)
{
    // An empty choices list marks a parameter that must not be a choice.
    struct Case { const char* id; const char* name; std::vector<const char*> choices; };
    const Case cases[] {
        { "preset",         "Preset",           { "\xe2\x80\x94", "1", "2", "3", "4", "5" } },
        { "ampModel",       "Amp Model",        { "Modern Clean", "Modern Crunch", "Modern Lead", "Modern Hi Gain",
                                                  "Modern Special", "Modern Bass", "Modern Aco", "Modern Flat",
                                                  "Boutique Clean", "Boutique Crunch", "Boutique Lead", "Boutique Hi Gain",
                                                  "Boutique Special", "Boutique Bass", "Boutique Aco", "Boutique Flat",
                                                  "Classic Clean", "Classic Crunch", "Classic Lead", "Classic Hi Gain",
                                                  "Classic Special", "Classic Bass", "Classic Aco", "Classic Flat" } },
        { "cabinet",        "Cabinet",          { "British 4x12", "American 4x12", "Brown 4x12", "Vintage 4x12",
                                                  "Fuel 4x12", "Juicy 4x12", "Mods 4x12", "American 2x12",
                                                  "British 2x12", "British Blues", "Boutique 2x12", "Yamaha 2x12",
                                                  "California 1x12", "American 1x12", "American 4x10", "Boutique 1x12",
                                                  "Bypass" } },
        { "guitar",         "Guitar Volume",    {} },
        { "audio",          "Audio Volume",     {} },
        { "gain",           "Gain",             {} },
        { "master",         "Master",           {} },
        { "bass",           "Bass",             {} },
        { "mid",            "Mid",              {} },
        { "treble",         "Treble",           {} },
        { "compOn",         "Comp On",          {} },
        { "compSustain",    "Comp Sustain",     {} },
        { "compLevel",      "Comp Level",       {} },
        { "gateOn",         "Gate On",          {} },
        { "gateThreshold",  "Gate Threshold",   {} },
        { "gateDecay",      "Gate Decay",       {} },
        { "fxOn",           "Effect On",        {} },
        { "fxType",         "Effect Type",      { "Chorus", "Flanger", "Phaser", "Tremolo" } },
        { "fxMix",          "Effect Mix",       {} },
        { "fxSpeed",        "Effect Speed",     {} },
        { "fxDepth",        "Effect Depth",     {} },
        { "fxPreDelay",     "Effect Pre Delay", {} },
        { "fxFeedback",     "Effect Feedback",  {} },
        { "echoOn",         "Echo On",          {} },
        { "echoType",       "Echo Type",        { "Tape Echo", "Digital Delay" } },
        { "echoMix",        "Echo Mix",         {} },
        { "echoTime",       "Echo Time",        {} },
        { "echoFeedback",   "Echo Feedback",    {} },
        { "echoBass",       "Echo Bass",        {} },
        { "echoTreble",     "Echo Treble",      {} },
        { "reverbOn",       "Reverb On",        {} },
        { "reverbType",     "Reverb Type",      { "Spring", "Room", "Plate", "Hall" } },
        { "reverbMix",      "Reverb Mix",       {} },
        { "reverbDecay",    "Reverb Decay",     {} },
        { "reverbPreDelay", "Reverb Pre Delay", {} },
        { "reverbTone",     "Reverb Tone",      {} },
    };

    const auto& params = processor.getParameters();
    // Rows are matched by position, so a new parameter needs its row here at the same place as in
    // the slot table, not merely somewhere in the list.
    ASSERT_EQ ((size_t) params.size(), std::size (cases));

    for (size_t i = 0; i < std::size (cases); ++i)
    {
        auto const& c = cases[i];
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (params[(int) i]);
        ASSERT_NE (p, nullptr) << c.id;
        EXPECT_EQ (p->getParameterID(), c.id) << "slot " << i;
        EXPECT_EQ (p->getName (100), c.name) << c.id;

        juce::StringArray expected;
        // The preset list starts with a text outside ASCII, written as UTF-8 bytes, so the texts
        // must be decoded explicitly. JUCE's plain constructor from a char pointer expects ASCII.
        for (auto* text : c.choices)
            expected.add (juce::String::fromUTF8 (text));

        auto* choice = dynamic_cast<juce::AudioParameterChoice*> (p);
        // This works both ways: a row with texts must be a choice parameter, and a row without
        // texts must not be one. The rest of the loop body applies to choices alone.
        EXPECT_EQ (choice != nullptr, ! c.choices.empty()) << c.id;
        if (choice == nullptr)
            continue;

        EXPECT_EQ (choice->choices, expected) << c.id;
        // Hosts deal in normalised values, so each index is first scaled over its own list. With
        // the six presets, index 2 becomes 2 / 5 = 0.4, and its text must be "2".
        for (int k = 0; k < expected.size(); ++k)
        {
            // The text a host shows and stores for each step, and the step it reads back from it.
            EXPECT_EQ (p->getText (p->convertTo0to1 ((float) k), 100), expected[k]) << c.id << " " << k;
            // Reading back yields a normalised value again, hence the conversion to an index. Two
            // equal texts in one list would fail here, as both would read back as the same step.
            EXPECT_EQ (p->convertFrom0to1 (p->getValueForText (expected[k])), (float) k) << c.id << " " << k;
        }
    }
}

TEST_F (ParameterLayout, KindsRangesAndDefaults)
{
    // A numSteps of 0 means that the step count is not checked, as for the continuous gain and
    // gateThreshold.
    struct Case { const char* id; int numSteps; const char* defaultText; const char* label; };
    const Case cases[] {
        { "preset",        6,  "\xe2\x80\x94",  "" },
        { "ampModel",      24, "Modern Clean",  "" },
        { "cabinet",       17, "British 4x12",  "" },
        { "fxType",        4,  "Chorus",        "" },
        { "echoType",      2,  "Tape Echo",     "" },
        { "reverbType",    4,  "Spring",        "" },
        { "compOn",        2,  "Off",           "" },
        { "gain",          0,  "50",            "" },
        { "gateThreshold", 0,  "-60.0 dB",      "dB" },
    };
    for (auto const& c : cases)
    {
        auto& p = param (c.id);
        if (c.numSteps > 0)
        {
            EXPECT_EQ (p.getNumSteps(), c.numSteps) << c.id;
        }
        // Both the default value and the argument of getText are normalised, so no conversion is
        // needed between them.
        EXPECT_EQ (p.getText (p.getDefaultValue(), 100), juce::String::fromUTF8 (c.defaultText)) << c.id;
        EXPECT_EQ (p.getLabel(), c.label) << c.id;
    }

    // Gain is held as 0 to 1 although it is shown as 0 to 100, while the gate threshold is held in
    // decibels. Tests of the threshold must therefore convert before asking for a text.
    EXPECT_EQ (param ("gain").getNormalisableRange().start, 0.0f);
    EXPECT_EQ (param ("gain").getNormalisableRange().end, 1.0f);
    EXPECT_EQ (param ("gateThreshold").getNormalisableRange().start, -96.0f);
    EXPECT_EQ (param ("gateThreshold").getNormalisableRange().end, 0.0f);
}

// Samples the lists at their ends and where groups meet. The amp models are three groups of eight,
// so 7 is the last Modern entry, 8 the first Boutique one, and 19 = 2 * 8 + 3 is Classic Hi Gain.
TEST_F (ParameterLayout, ChoiceTexts)
{
    auto& amp = param ("ampModel");
    auto textOf = [] (juce::RangedAudioParameter& p, int index) { return p.getText (p.convertTo0to1 ((float) index), 100); };

    struct Case { const char* id; int index; const char* text; };
    const Case cases[] {
        { "ampModel", 0, "Modern Clean" },    { "ampModel", 7, "Modern Flat" },
        { "ampModel", 8, "Boutique Clean" },  { "ampModel", 9, "Boutique Crunch" },
        { "ampModel", 23, "Classic Flat" },   { "ampModel", 19, "Classic Hi Gain" },
        { "cabinet", 16, "Bypass" },          { "cabinet", 11, "Yamaha 2x12" },
        { "preset", 5, "5" },                 { "fxType", 3, "Tremolo" },
        { "echoType", 1, "Digital Delay" },   { "reverbType", 2, "Plate" },
    };
    for (auto const& c : cases)
        EXPECT_EQ (textOf (param (c.id), c.index), c.text) << c.id << " " << c.index;

    // The opposite direction, from text to index: Classic is the third group and Lead the third
    // entry in it, so 2 * 8 + 2 = 18.
    EXPECT_EQ (amp.convertFrom0to1 (amp.getValueForText ("Classic Lead")), 18.0f);
}

TEST_F (ParameterLayout, LevelTexts)
{
    auto& gain = param ("gain");
    struct Case { float value; const char* text; };
    // Levels are cut to a whole number, not rounded: 0.999 shows 99. Yet 0.29f, which as a float
    // lies slightly below 0.29, must show 29 and not 28, so a bare truncation of the exact product
    // would not do.
    const Case cases[] { { 0.29f, "29" }, { 0.5f, "50" }, { 1.0f, "100" }, { 0.0f, "0" }, { 0.999f, "99" }, { 0.07f, "7" } };
    for (auto const& c : cases)
        EXPECT_EQ (gain.getText (c.value, 100), c.text) << c.value;

    // Called directly, with values outside the parameter's range. They are held to 0 and 100, and
    // NaN must give 0, since C++ leaves its conversion to an integer undefined.
    EXPECT_EQ (ambyc::levelText (1.7f), "100");
    EXPECT_EQ (ambyc::levelText (-0.3f), "0");
    EXPECT_EQ (ambyc::levelText (std::numeric_limits<float>::quiet_NaN()), "0");

    struct Parse { const char* text; float value; };
    // A percent sign and leading spaces are accepted, and 75 means 0.75. Text without a number
    // reads as 0, so the result can't be told apart from a typed zero.
    const Parse parses[] { { "75", 0.75f }, { "75%", 0.75f }, { " 12.5", 0.125f }, { "loud", 0.0f }, { "", 0.0f } };
    for (auto const& p : parses)
        EXPECT_FLOAT_EQ (gain.getValueForText (p.text), p.value) << p.text;

    // Out-of-range text is clamped by the parameter's range, not by the parser.
    EXPECT_FLOAT_EQ (ambyc::levelFromText ("250"), 2.5f);
    EXPECT_FLOAT_EQ (gain.convertTo0to1 (ambyc::levelFromText ("250")), 1.0f);
}

// The threshold is shown with one decimal and its unit, and zero has no minus sign. When read back
// the unit is optional: "-7" gives -7 dB.
TEST_F (ParameterLayout, DecibelTexts)
{
    auto& threshold = param ("gateThreshold");
    EXPECT_EQ (threshold.getText (threshold.convertTo0to1 (-60.0f), 100), "-60.0 dB");
    EXPECT_EQ (threshold.getText (threshold.convertTo0to1 (-42.5f), 100), "-42.5 dB");
    EXPECT_EQ (threshold.getText (threshold.convertTo0to1 (0.0f), 100), "0.0 dB");
    // The parameter returns a normalised value while decibelFromText returns decibels, so the
    // conversion is needed here and not in the direct call below.
    EXPECT_FLOAT_EQ (threshold.convertFrom0to1 (threshold.getValueForText ("-42.5 dB")), -42.5f);
    EXPECT_FLOAT_EQ (threshold.convertFrom0to1 (threshold.getValueForText ("-7")), -7.0f);
    EXPECT_FLOAT_EQ (ambyc::decibelFromText ("-42.5 dB"), -42.5f);
}

TEST_F (ParameterLayout, TheLv2BuildStepKnowsEveryList)
{
    // The LV2 description gets scale points for every discrete parameter with 2 to 999 steps; the
    // build rewrites those of the lists into the parameters' units and fails unless it found
    // exactly the lists it was given. That list must be this layout's.
    juce::StringArray lists;
    // The step count alone can't separate lists from switches: echoType and an on/off parameter
    // both have two steps, and isBoolean drops the latter. Continuous parameters fail isDiscrete.
    for (auto* p : processor.getParameters())
        if (p->isDiscrete() && ! p->isBoolean() && p->getNumSteps() >= 2 && p->getNumSteps() < 1000)
            lists.add (dynamic_cast<juce::AudioProcessorParameterWithID*> (p)->paramID);

    // The build passes the ids as one string separated by commas. Empty entries, such as one left
    // by a trailing comma, are dropped before comparing.
    auto given = juce::StringArray::fromTokens (AMBY_LV2_LIST_PARAMETERS, ",", {});
    given.removeEmptyStrings();
    // Sorting both sides makes the order of the ids irrelevant. Duplicates are kept, so an id
    // given twice still fails, and comparing joined strings shows both complete lists on a
    // mismatch.
    lists.sort (false);
    given.sort (false);
    EXPECT_EQ (given.joinIntoString (","), lists.joinIntoString (","))
        << "AMBY_LV2_LIST_PARAMETERS in CMakeLists.txt";
}
