// The editor's sections on the real processor, connected to the simulated THR30II: the cabinet
// rule, dimmed bodies, the knobs each effect and reverb type has and their rows, value texts and
// double-click defaults, knobs that follow the amplifier, the layout at the panel's sizes, the
// preset group, and pictures of it all on the panel's background.

#include "corla/Palette.h"
#include "editor/AmpZone.h"
#include "editor/EffectZone.h"
#include "editor/PresetGroup.h"
#include "tests/gui/WidgetHarness.h"
#include "tests/plugin/HarnessFixture.h"
#include "thr/Slots.h"
#include "ui/Colours.h"
#include "ui/LookAndFeel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace lookprobe;
using namespace widgettest;
using synctest::SyncHarness;

namespace
{
// Units the tests name when they act on the simulated amplifier. Types are changed through the
// amp, effect and reverb units, while the section switches and the gate threshold go through
// mixUnit.
constexpr uint32_t ampUnit = 0x10C, effectUnit = 0x10E, reverbUnit = 0x114, mixUnit = 0x13C;

/** The effect sections' bounds on the panel: 202 or 203 pixels wide, 214.4 apart. */
const juce::Rectangle<int> effectBounds[] {
    { 20, 362, 202, 298 }, { 234, 362, 203, 298 }, { 449, 362, 202, 298 }, { 663, 362, 203, 298 }, { 878, 362, 202, 298 },
};

/** The sections at their places on the panel's background, in the panel's look. */
struct Stage : juce::Component
{
    // Builds the sections on the given processor, which has to outlive the stage.
    explicit Stage (AmbyControlProcessor& processor) : amp (processor), presets (processor)
    {
        // Child components without a look of their own take their parent's, so setting it here
        // gives the sections the panel's colours.
        setLookAndFeel (&lookAndFeel);
        setSize (1100, 680);

        amp.setComponentID ("ampZone");
        amp.setBounds (20, 112, 1060, 238);
        addAndMakeVisible (amp);

        // Bounds are matched to definitions by index, so effectBounds needs an entry for each
        // definition, in the same order.
        for (size_t i = 0; i < EffectZone::definitions().size(); ++i)
        {
            effects.push_back (EffectZone::create (processor, EffectZone::definitions()[i]));
            effects.back()->setBounds (effectBounds[i]);
            addAndMakeVisible (*effects.back());
        }

        // The name goes in before the layout, because the group's ideal width depends on it. No
        // notification is sent, so the text counts as set by the program and not typed by a user.
        presets.nameField.setText ("Clean", juce::dontSendNotification);
        addAndMakeVisible (presets);
        layOutPresets();
    }

    // The look is a member and is destroyed before the Component base, which must not be left
    // pointing at it.
    ~Stage() override { setLookAndFeel (nullptr); }

    /** Centred in the strip, as the panel centres it between the status and the read button. */
    void layOutPresets()
    {
        const auto width = presets.idealWidth();
        presets.setBounds ((1100 - width) / 2, 64, width, 31);
        // Called explicitly because setBounds triggers resized() only when the size changes; a
        // group whose width stays the same would otherwise keep its old inner layout.
        presets.resized();
    }

    // Paints the strip behind the preset group, y 54 to 100 with the group at 64 to 95, so that
    // brightness measured in a snapshot is measured against the panel's real colours.
    void paint (juce::Graphics& g) override
    {
        g.fillAll (corla::Palette::background);
        g.setColour (ambyui::Colours::zone);
        g.fillRoundedRectangle (20.0f, 54.0f, 1060.0f, 46.0f, 8.0f);
    }

    // An unknown id records a failure and returns the first section, so the caller still gets a
    // valid reference and the test runs on.
    EffectZone& effect (const juce::String& id)
    {
        for (auto& e : effects)
            if (e->getComponentID() == id)
                return *e;
        ADD_FAILURE() << "no section " << id;
        return *effects.front();
    }

    // Declared first and therefore destroyed last of the members, after the sections that draw
    // with it.
    FixedHue<ambyui::LookAndFeel> lookAndFeel;
    AmpZone amp;
    // Held by pointer because the stage keeps the sections' addresses as its children; growing the
    // vector must not move them.
    std::vector<std::unique_ptr<EffectZone>> effects;
    PresetGroup presets;
};

// JUCE shows a slider's value in a child Label, and the first one found is read. The fallback text
// matches no expected value, so a missing box shows up as a failed comparison.
juce::String valueBoxText (juce::Slider& slider)
{
    for (auto* child : slider.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            return label->getText();
    return "(no value box)";
}

/** The visible knobs of a section in reading order, as "LABEL x,y" (position in the section). */
std::vector<std::string> shownKnobs (EffectZone& zone)
{
    // Sorts a list of plain pointers, which leaves the section's own knob order as it was.
    std::vector<ambyui::LabeledKnob*> shown;
    for (auto& k : zone.knobs)
        if (k->isVisible())
            shown.push_back (k.get());
    // Top row first, then left to right within a row. Knobs must share the exact same y to count
    // as one row.
    std::sort (shown.begin(), shown.end(), [] (auto* a, auto* b)
               { return a->getY() != b->getY() ? a->getY() < b->getY() : a->getX() < b->getX(); });

    std::vector<std::string> out;
    for (auto* k : shown)
        out.push_back ((k->getLabel() + " " + juce::String (k->getX()) + "," + juce::String (k->getY())).toStdString());
    return out;
}

/** The brightest channel of the section's zone colour, the base the dimming is measured from. */
int zoneLevel()
{
    // Text drawn half transparent ends up between this level and its own colour, so brightness is
    // judged by its distance from here and not from black.
    const auto zone = ambyui::Colours::zone;
    return juce::jmax ((int) zone.getRed(), (int) zone.getGreen(), (int) zone.getBlue());
}

struct Sections : synctest::HarnessFixture
{
    void SetUp() override
    {
        // A fatal failure in SetUp keeps GoogleTest from running the test body, so no test starts
        // with a missing stage.
        ASSERT_TRUE (connected().processor != nullptr);
        stage = std::make_unique<Stage> (*h->processor);
    }

    // Finds a slider by its component id anywhere on the stage. A wrong id records a failure and
    // yields the amp section's first knob, so the reference stays valid.
    juce::Slider& slider (const juce::String& id)
    {
        auto* s = dynamic_cast<juce::Slider*> (findById (*stage, id));
        EXPECT_NE (s, nullptr) << id;
        return s != nullptr ? *s : stage->amp.knobs.front()->knob;
    }

    /** The centre of a slider's knob face, in the stage's coordinates. */
    juce::Point<int> faceCentre (juce::Slider& s)
    {
        // The lowest 20 px of a slider are its value box, so the middle of the face is half of the
        // remaining height. A click on the box would reach the text and not the knob.
        return stage->getLocalPoint (&s, juce::Point<int> (s.getWidth() / 2, (s.getHeight() - 20) / 2));
    }

    /** Waits until the amp's type change has been read back and nothing more goes over the wire. */
    bool typeArrives (int typeSlot, float index)
    {
        // The order matters: first the message loop runs until the parameter has the new type, and
        // only then does settle wait for the traffic to end. If the type never arrives, settle is
        // skipped and the result is false.
        return testwait::pumpUntil ([&] { return h->plain (typeSlot) == index; }) && h->settle();
    }

    std::unique_ptr<Stage> stage;
};
} // namespace

//==============================================================================
TEST_F (Sections, CabinetMenuAndLabelOnlyForModelsWithACabinet)
{
    struct Case { int model; const char* name; bool cabinet; };
    const Case cases[] {
        { 0, "Modern Clean", true },    { 4, "Modern Special", true },   { 5, "Modern Bass", false },
        { 6, "Modern Aco", false },     { 7, "Modern Flat", false },     { 9, "Boutique Crunch", true },
        { 13, "Boutique Bass", false }, { 20, "Classic Special", true }, { 22, "Classic Aco", false },
        { 23, "Classic Flat", false },
    };

    auto& amp = stage->amp;
    // The model is set and the menu is checked with no wait in between, so the section has to
    // follow the parameter at once.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        h->setPlain (ambyc::ampModel, (float) c.model);
        EXPECT_EQ (amp.cabinetBox.isVisible(), c.cabinet);
        // "CABINET" is drawn in the muted text colour, far above the zone's own level.
        EXPECT_EQ (brightestChannel (snapshot (amp), AmpZone::cabinetLabelBounds()) > zoneLevel() + 0x20, c.cabinet);
    }

    // The same when the model is turned on the amplifier.
    ASSERT_TRUE (h->settle());
    ASSERT_TRUE (h->amp->changeType (ampUnit, 0x4A));   // Classic Clean
    EXPECT_TRUE (testwait::pumpUntil ([&] { return amp.cabinetBox.isVisible(); }));
    ASSERT_TRUE (h->amp->changeType (ampUnit, 0xB7));   // Classic Bass
    EXPECT_TRUE (testwait::pumpUntil ([&] { return ! amp.cabinetBox.isVisible(); }));
}

TEST_F (Sections, AmpSectionPlacesItsControls)
{
    auto& amp = stage->amp;
    EXPECT_EQ (amp.getBounds(), (juce::Rectangle<int> (20, 112, 1060, 238)));
    EXPECT_EQ (amp.modelMatrix.getBounds(), (juce::Rectangle<int> (20, 46, 668, 170)));
    EXPECT_EQ (amp.modelMatrix.getComponentID(), "modelMatrix");
    EXPECT_EQ (amp.cabinetBox.getBounds(), (juce::Rectangle<int> (728, 72, 170, 28)));
    EXPECT_EQ (amp.cabinetBox.getComponentID(), "cabinetBox");

    struct Case { const char* label; const char* sliderId; juce::Rectangle<int> bounds; };
    // Neighbouring knob components overlap on purpose: GUITAR spans x 881 to 1011 and AUDIO starts
    // at 949. What has to stay apart are the faces, not these bounds.
    const Case cases[] {
        { "GUITAR", "guitarKnob", { 881, 46, 130, 82 } }, { "AUDIO", "audioKnob", { 949, 46, 130, 82 } },
        { "GAIN", "gainKnob", { 695, 138, 130, 82 } },    { "MASTER", "masterKnob", { 759, 138, 130, 82 } },
        { "BASS", "bassKnob", { 823, 138, 130, 82 } },    { "MID", "midKnob", { 887, 138, 130, 82 } },
        { "TREBLE", "trebleKnob", { 951, 138, 130, 82 } },
    };
    ASSERT_EQ (amp.knobs.size(), std::size (cases));

    for (size_t i = 0; i < std::size (cases); ++i)
    {
        SCOPED_TRACE (cases[i].label);
        auto& knob = *amp.knobs[i];
        EXPECT_EQ (knob.getLabel(), cases[i].label);
        EXPECT_EQ (knob.getBounds(), cases[i].bounds);
        EXPECT_EQ (knob.knob.getComponentID(), cases[i].sliderId);
        // The face and the value box lie inside the section, clear of the matrix and the menu.
        const auto slider = knob.knob.getBounds() + knob.getPosition();
        EXPECT_TRUE (amp.getLocalBounds().contains (slider));
        EXPECT_FALSE (slider.intersects (amp.modelMatrix.getBounds()));
        EXPECT_FALSE (slider.intersects (amp.cabinetBox.getBounds()));
    }
}

TEST_F (Sections, MenusHoldTheChoicesAndFollowTheParameter)
{
    struct Case { const char* boxId; int slot; int items; const char* first; const char* last; };
    const Case cases[] {
        { "cabinetBox", ambyc::cabinet, 17, "British 4x12", "Bypass" },
        { "fxTypeBox", ambyc::fxType, 4, "Chorus", "Tremolo" },
        { "echoTypeBox", ambyc::echoType, 2, "Tape Echo", "Digital Delay" },
        { "reverbTypeBox", ambyc::reverbType, 4, "Spring", "Hall" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.boxId);
        auto* box = dynamic_cast<juce::ComboBox*> (findById (*stage, c.boxId));
        ASSERT_NE (box, nullptr);
        ASSERT_EQ (box->getNumItems(), c.items);
        // Item ids run from 1 because JUCE keeps 0 for "nothing selected". An id is therefore the
        // parameter's value plus one.
        EXPECT_EQ (box->getItemId (0), 1);
        EXPECT_EQ (box->getItemId (c.items - 1), c.items);
        EXPECT_EQ (box->getItemText (0), c.first);
        EXPECT_EQ (box->getItemText (c.items - 1), c.last);
        EXPECT_EQ (box->getJustificationType().getFlags(), juce::Justification::centred);
        EXPECT_EQ (box->findColour (juce::ComboBox::textColourId), corla::Palette::strong);
        EXPECT_EQ (box->findColour (juce::ComboBox::arrowColourId), corla::Palette::icon);

        // The menu shows the parameter's choice, and a choice in the menu sets the parameter.
        EXPECT_EQ (box->getSelectedItemIndex(), juce::roundToInt (h->plain (c.slot)));
        // Both directions in turn: value 1 has to select id 2, then the last id has to set the
        // last value, 17 giving 16 for the cabinet. The synchronous notification makes the menu's
        // handler run before the next line reads the parameter.
        h->setPlain (c.slot, 1.0f);
        EXPECT_EQ (box->getSelectedId(), 2);
        box->setSelectedId (c.items, juce::sendNotificationSync);
        EXPECT_EQ (h->plain (c.slot), (float) (c.items - 1));
    }
}

TEST_F (Sections, EffectSectionsAtThePanelsSizes)
{
    // The factory sound: Chorus, Plate.
    struct Case
    {
        const char* id;
        const char* title;
        const char* switchId;
        const char* typeBoxId;   // empty: no type menu
        std::vector<std::string> knobs;
        std::vector<const char*> sliderIds;   // in display order
    };
    // Negative positions are right: a knob component may begin left of its section. Rows of three
    // are 70 px apart, rows of two 90 px, and the second row lies 92 px lower. In the 203 px
    // sections a row of two sits 1 px further right than in the 202 px ones.
    const Case cases[] {
        { "compressorZone", "COMPRESSOR", "compOnSwitch", "", { "SUSTAIN -9,98", "LEVEL 81,98" },
          { "compSustainKnob", "compLevelKnob" } },
        { "gateZone", "GATE", "gateOnSwitch", "", { "THRESHOLD -8,98", "DECAY 82,98" },
          { "gateThresholdKnob", "gateDecayKnob" } },
        { "effectZone", "EFFECT", "fxOnSwitch", "fxTypeBox",
          { "MIX -34,98", "SPEED 36,98", "DEPTH 106,98", "PRE DELAY -9,190", "FEEDBACK 81,190" },
          { "fxMixKnob", "fxSpeedKnob", "fxDepthKnob", "fxPreDelayKnob", "fxFeedbackKnob" } },
        { "echoZone", "ECHO", "echoOnSwitch", "echoTypeBox",
          { "MIX -34,98", "FEEDBACK 36,98", "TIME 106,98", "BASS -8,190", "TREBLE 82,190" },
          { "echoMixKnob", "echoFeedbackKnob", "echoTimeKnob", "echoBassKnob", "echoTrebleKnob" } },
        { "reverbZone", "REVERB", "reverbOnSwitch", "reverbTypeBox",
          { "MIX -34,98", "PRE DELAY 36,98", "DECAY 106,98", "TONE 36,190" },
          { "reverbMixKnob", "reverbPreDelayKnob", "reverbDecayKnob", "reverbToneKnob" } },
    };
    // Asserted, because the loop uses the same index for the cases and the sections.
    ASSERT_EQ (stage->effects.size(), std::size (cases));

    for (size_t i = 0; i < std::size (cases); ++i)
    {
        const auto& c = cases[i];
        SCOPED_TRACE (c.id);
        auto& zone = *stage->effects[i];
        EXPECT_EQ (zone.getComponentID(), c.id);
        EXPECT_EQ (zone.title.getTitle(), c.title);
        EXPECT_EQ (zone.title.powerSwitch.getComponentID(), c.switchId);

        // The title with its switch is centred on the section, 18 px from the top.
        EXPECT_EQ (zone.title.getY(), 18);
        EXPECT_EQ (zone.title.getHeight(), 18);
        // One pixel of tolerance, since the centre of an odd width is rounded.
        EXPECT_LE (std::abs (zone.title.getBounds().getCentreX() - zone.getWidth() / 2), 1);

        if (*c.typeBoxId != 0)
        {
            EXPECT_EQ (zone.typeBox.getComponentID(), c.typeBoxId);
            EXPECT_EQ (zone.typeBox.getBounds(), (juce::Rectangle<int> (14, 54, zone.getWidth() - 28, 28)));
            // The menu belongs to the body, so it dims together with the knobs when the section is
            // switched off.
            EXPECT_EQ (zone.typeBox.getParentComponent(), &zone.body);
            EXPECT_TRUE (zone.typeBox.isVisible());
        }
        else
        {
            // A section without types still has the menu as a member but never adds it to a
            // parent, so it cannot appear.
            EXPECT_EQ (zone.typeBox.getParentComponent(), nullptr);
        }

        EXPECT_EQ (shownKnobs (zone), c.knobs);
        ASSERT_EQ (zone.knobs.size(), c.sliderIds.size());
        for (size_t k = 0; k < c.sliderIds.size(); ++k)
            EXPECT_EQ (zone.knobs[k]->knob.getComponentID(), c.sliderIds[k]);
    }
}

TEST_F (Sections, KnobsFollowTheEffectAndReverbTypes)
{
    struct Case
    {
        const char* type;
        uint32_t unit, code;
        int typeSlot;
        float index;
        const char* zone;
        std::vector<std::string> knobs;
    };
    // code is what the amplifier uses for a type, index is the parameter's value for it. Each row
    // differs from the type before it, starting from Chorus and Plate, so there is a real change
    // to wait for. A fourth knob goes alone to the middle of the second row (36,190), while five
    // split into three and two.
    const Case cases[] {
        { "Flanger", effectUnit, 0xE2, ambyc::fxType, 1, "effectZone", { "MIX -34,98", "SPEED 36,98", "DEPTH 106,98" } },
        // The phaser's feedback comes second, before its speed.
        { "Phaser", effectUnit, 0xD0, ambyc::fxType, 2, "effectZone", { "MIX -34,98", "FEEDBACK 36,98", "SPEED 106,98" } },
        { "Tremolo", effectUnit, 0xDC, ambyc::fxType, 3, "effectZone", { "MIX -34,98", "SPEED 36,98", "DEPTH 106,98" } },
        { "Chorus", effectUnit, 0xE6, ambyc::fxType, 0, "effectZone",
          { "MIX -34,98", "SPEED 36,98", "DEPTH 106,98", "PRE DELAY -9,190", "FEEDBACK 81,190" } },
        // The spring's decay reads REVERB; it has no pre delay.
        { "Spring", reverbUnit, 0xF3, ambyc::reverbType, 0, "reverbZone", { "MIX -34,98", "REVERB 36,98", "TONE 106,98" } },
        { "Room", reverbUnit, 0x100, ambyc::reverbType, 1, "reverbZone",
          { "MIX -34,98", "PRE DELAY 36,98", "DECAY 106,98", "TONE 36,190" } },
        { "Hall", reverbUnit, 0xFE, ambyc::reverbType, 3, "reverbZone",
          { "MIX -34,98", "PRE DELAY 36,98", "DECAY 106,98", "TONE 36,190" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.type);
        ASSERT_TRUE (h->amp->changeType (c.unit, c.code));
        // The knobs are compared only after the new type has been read back; before that the
        // section would still show the previous layout.
        ASSERT_TRUE (typeArrives (c.typeSlot, c.index));

        auto& zone = stage->effect (c.zone);
        EXPECT_EQ (zone.typeBox.getText(), c.type);
        EXPECT_EQ (shownKnobs (zone), c.knobs);
    }

    // A type chosen in the menu lays the knobs out at once, before the amplifier answers.
    auto& effect = stage->effect ("effectZone");
    // The loop left the effect on Chorus with five knobs, so this has to bring it down to three.
    // Id 3 is index 2, and nothing is pumped before the checks.
    effect.typeBox.setSelectedId (3, juce::sendNotificationSync);   // Phaser
    EXPECT_EQ (h->plain (ambyc::fxType), 2.0f);
    EXPECT_EQ (shownKnobs (effect), (std::vector<std::string> { "MIX -34,98", "FEEDBACK 36,98", "SPEED 106,98" }));
}

TEST_F (Sections, SwitchedOffSectionDimsItsBodyNotItsTitle)
{
    auto& zone = stage->effect ("effectZone");   // on in the factory sound
    ASSERT_TRUE (zone.title.powerSwitch.isOn());
    EXPECT_EQ (zone.body.getAlpha(), 1.0f);

    auto& mix = slider ("fxMixKnob");
    // Clipped to the section because the mix knob's component begins 34 px left of it, and pixels
    // from outside the section would not dim with the body.
    const auto valueBox = stage->getLocalArea (&mix, mix.getLocalBounds().removeFromBottom (20))
                              .getIntersection (zone.getBounds());
    const auto titleArea = stage->getLocalArea (&zone, zone.title.getBounds());
    // Taken while the section is still on, as the reference for the dimmed value.
    const auto litValue = brightestChannel (snapshot (*stage), valueBox);

    OnScreen screen (*stage);
    screen.click (stage->getLocalPoint (&zone.title.powerSwitch, juce::Point<int> (15, 8)));
    ASSERT_TRUE (testwait::pumpUntil ([&] { return h->plain (ambyc::fxOn) == 0.0f; }));

    // JUCE stores a component's alpha in 8 bits, so 38 % comes back as 97/255 = 0.3804.
    EXPECT_FLOAT_EQ (zone.body.getAlpha(), 97.0f / 255.0f);
    EXPECT_EQ (zone.title.getAlpha(), 1.0f);

    // The value text fades to about 38 % over the zone; the title, in its muted colour, does not.
    const auto image = snapshot (*stage);
    // Transparency blends the text towards the zone's colour, so that level is subtracted from
    // both sides. With a zone at 30 and lit text at 230, 38 % gives 106, and (106 - 30) / 200 =
    // 0.38.
    const auto dimmed = (double) (brightestChannel (image, valueBox) - zoneLevel()) / (double) (litValue - zoneLevel());
    EXPECT_NEAR (dimmed, 97.0 / 255.0, 0.05);
    // Blue serves as the brightest channel of the muted colour, which is what brightestChannel
    // returns for the title.
    EXPECT_NEAR (brightestChannel (image, titleArea), corla::Palette::muted.getBlue(), 4);

    // The dimmed knobs still respond.
    const auto before = h->plain (ambyc::fxMix);
    // Dragging upwards raises the value. The position lies on the knob's face, so the press has to
    // reach the slider through the dimmed body.
    const auto centre = faceCentre (mix);
    screen.move (centre);
    screen.press (centre);
    screen.drag (centre.translated (0, -30));
    screen.release (centre.translated (0, -30));
    EXPECT_GT (h->plain (ambyc::fxMix), before + 0.05f);

    // Switched on from the amplifier, the body is whole again.
    ASSERT_TRUE (h->settle());
    ASSERT_TRUE (h->amp->turnKnob (mixUnit, 0x12F, 1.0f));
    EXPECT_TRUE (testwait::pumpUntil ([&] { return zone.body.getAlpha() == 1.0f; }));
    EXPECT_TRUE (zone.title.powerSwitch.isOn());
}

TEST_F (Sections, KnobValueTexts)
{
    struct Case { int slot; const char* sliderId; float value; const char* text; };
    // Whole numbers are rounded, not cut off: 0.29f * 100 is slightly below 29 and still has to
    // read "29". -0.4 dB has to read "0 dB", without a minus sign.
    const Case cases[] {
        { ambyc::gateThreshold, "gateThresholdKnob", -40.0f, "-40 dB" },
        { ambyc::gateThreshold, "gateThresholdKnob", -39.6f, "-40 dB" },
        { ambyc::gateThreshold, "gateThresholdKnob", -96.0f, "-96 dB" },
        { ambyc::gateThreshold, "gateThresholdKnob", -0.4f, "0 dB" },
        { ambyc::gain, "gainKnob", 0.29f, "29" },
        { ambyc::master, "masterKnob", 1.0f, "100" },
        { ambyc::fxMix, "fxMixKnob", 0.5f, "50" },
        { ambyc::reverbTone, "reverbToneKnob", 0.07f, "7" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.sliderId) + " " + juce::String (c.value));
        h->setPlain (c.slot, c.value);
        EXPECT_EQ (valueBoxText (slider (c.sliderId)), c.text);
    }

    // The whole-decibel text reads back as a value, and the host keeps the tenths.
    auto& threshold = slider ("gateThresholdKnob");
    // Typing into the value box takes this path, so the parser has to accept the unit that the
    // text carries.
    EXPECT_EQ (threshold.getValueFromText ("-42 dB"), -42.0);
    h->setPlain (ambyc::gateThreshold, -42.5f);
    // The rounding belongs to the knob's text alone: the parameter keeps -42.5 and gives the host
    // one decimal.
    EXPECT_EQ (h->param (ambyc::gateThreshold).getCurrentValueAsText(), "-42.5 dB");
}

TEST_F (Sections, DoubleClickReturnsAKnobToItsDefault)
{
    struct Case { int slot; const char* sliderId; float set, byDefault; };
    // Each starting value differs from the default, so a click that did nothing would fail the
    // comparison.
    const Case cases[] {
        { ambyc::gain, "gainKnob", 0.9f, 0.5f },
        { ambyc::guitar, "guitarKnob", 0.1f, 0.5f },
        { ambyc::gateThreshold, "gateThresholdKnob", -20.0f, -60.0f },
        { ambyc::echoTime, "echoTimeKnob", 0.2f, 0.5f },
        { ambyc::reverbTone, "reverbToneKnob", 0.95f, 0.5f },
    };

    OnScreen screen (*stage);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.sliderId);
        h->setPlain (c.slot, c.set);
        // Sent to the face and not to the value box, where a click would go to the text label.
        screen.doubleClick (faceCentre (slider (c.sliderId)));
        EXPECT_NEAR (h->plain (c.slot), c.byDefault, 1e-5f);
    }

    // Alt with a single click does the same.
    auto& master = slider ("masterKnob");
    h->setPlain (ambyc::master, 0.8f);
    // Handed straight to the slider, since the modifier key is part of the event. The release that
    // follows ends the gesture and carries Alt alone, with the button no longer down.
    master.mouseDown (mouseAt (master, { 40.0f, 22.0f }, 1,
                               juce::ModifierKeys (juce::ModifierKeys::altModifier | juce::ModifierKeys::leftButtonModifier)));
    master.mouseUp (mouseAt (master, { 40.0f, 22.0f }, 1, juce::ModifierKeys (juce::ModifierKeys::altModifier)));
    EXPECT_NEAR (h->plain (ambyc::master), 0.5f, 1e-5f);
}

TEST_F (Sections, KnobTurnedOnTheAmpMovesWithinTwoTicks)
{
    auto& sync = h->sync();
    // With the timer running, an unknown number of ticks could pass while the test waits, and the
    // limit of two would prove nothing.
    sync.stopTimer();   // the test ticks the engine itself from here on

    struct Case { uint32_t unit, param; float value; const char* sliderId; const char* text; };
    // The gate threshold travels in decibels, the other two as 0 to 1. The last row relies on the
    // factory sound's Chorus, since the speed knob stands for the speed of the current effect
    // type.
    const Case cases[] {
        { ampUnit, 0x58, 0.77f, "gainKnob", "77" },
        { mixUnit, 0x69, -30.0f, "gateThresholdKnob", "-30 dB" },
        { effectUnit, 0xE4, 0.2f, "fxSpeedKnob", "20" },   // Chorus speed
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.sliderId);
        auto& knob = slider (c.sliderId);
        ASSERT_TRUE (h->amp->turnKnob (c.unit, c.param, c.value));

        // The report has arrived once the link has queued it for the engine.
        ASSERT_TRUE (testwait::waitUntil ([&]
        {
            // The queue is filled from the link's side while this thread looks at it, so it is
            // read under the engine's lock, held for just one check at a time.
            const std::lock_guard<std::mutex> g (sync.lock);
            return ! sync.updates.empty();
        }));

        // Two ticks by hand are the whole allowance; a value that needed a third would never reach
        // the knob, and the wait below would fail.
        sync.service();
        sync.service();
        // Only the framework's own messages run from here: no further tick.
        EXPECT_TRUE (pumpUntil ([&] { return valueBoxText (knob) == c.text; }));
        // The tolerance covers the step from the float that was sent to the slider's double.
        EXPECT_NEAR (knob.getValue(), c.value, 1e-5);
    }
}

TEST_F (Sections, PresetGroupLaysOutForTheName)
{
    auto& group = stage->presets;
    EXPECT_EQ (group.selector.getComponentID(), "presetSelector");
    EXPECT_EQ (group.nameField.getComponentID(), "soundName");

    struct Button { ambyui::IconButton& button; const char* id; ambyui::IconButton::Icon icon; const char* tooltip; };
    const Button buttons[] {
        { group.saveFileButton, "saveFileButton", ambyui::IconButton::Icon::saveFile, "Save preset to file" },
        { group.openFileButton, "openFileButton", ambyui::IconButton::Icon::openFile, "Open preset file" },
        { group.saveToAmpButton, "saveToAmpButton", ambyui::IconButton::Icon::saveToAmp, "Save preset to the amp" },
    };
    for (const auto& b : buttons)
    {
        EXPECT_EQ (b.button.getComponentID(), b.id);
        EXPECT_EQ (b.button.getIcon(), b.icon);
        EXPECT_EQ (b.button.getTooltip(), b.tooltip);
    }

    // The title's width depends on the font, so the expected positions are built on it; the lower
    // limit catches a text measured as nearly empty.
    const auto t = PresetGroup::titleWidth();
    EXPECT_GT (t, 40);
    for (const auto* name : { "Clean", "A much longer name for the sound" })
    {
        SCOPED_TRACE (name);
        group.nameField.setText (name, juce::dontSendNotification);
        // Changing the text does not resize the group, so the stage has to lay it out again before
        // the widths are compared.
        stage->layOutPresets();
        const auto nw = group.nameField.getIdealWidth();

        // The sum of the parts: title, gap 12, selector 170, gap 12, name, gap 24, then three
        // buttons of 34 with gaps of 6 between them. 12 + 170 + 12 + 24 + 3 * 34 + 2 * 6 = 332.
        EXPECT_EQ (group.getWidth(), t + nw + 332);
        EXPECT_EQ (group.selector.getBounds(), (juce::Rectangle<int> (t + 12, 0, 170, 31)));
        EXPECT_EQ (group.nameField.getBounds(), (juce::Rectangle<int> (t + 194, 0, nw, 26)));
        EXPECT_EQ (group.saveFileButton.getBounds(), (juce::Rectangle<int> (t + nw + 218, 0, 34, 26)));
        EXPECT_EQ (group.openFileButton.getBounds(), (juce::Rectangle<int> (t + nw + 258, 0, 34, 26)));
        EXPECT_EQ (group.saveToAmpButton.getBounds(), (juce::Rectangle<int> (t + nw + 298, 0, 34, 26)));
    }

    // "PRESET" in the strong colour left of the slots; the slots follow the parameter.
    EXPECT_GT (brightestChannel (snapshot (group), { 0, 0, t, 26 }), 0xc0);
    h->setPlain (ambyc::preset, 3.0f);
    EXPECT_EQ (group.selector.getSelected(), 3);
}

TEST_F (Sections, Pictures)
{
    // The pictures are saved for looking at and compared with nothing; the assertions in this test
    // check that the state to be drawn has been reached.
    saveArtefact (snapshot (*stage), "sections-factory");

    // Phaser, Spring, a bass amp (no cabinet), the compressor on and the reverb off.
    ASSERT_TRUE (h->amp->changeType (effectUnit, 0xD0));
    // Waiting after each type lets its knobs and menu settle before the next change, so the
    // picture does not catch a section halfway.
    ASSERT_TRUE (typeArrives (ambyc::fxType, 2));
    ASSERT_TRUE (h->amp->changeType (reverbUnit, 0xF3));
    ASSERT_TRUE (typeArrives (ambyc::reverbType, 0));
    ASSERT_TRUE (h->amp->changeType (ampUnit, 0xAB));   // Boutique Bass
    ASSERT_TRUE (typeArrives (ambyc::ampModel, 13));
    ASSERT_TRUE (h->amp->turnKnob (mixUnit, 0x130, 1.0f));
    ASSERT_TRUE (h->amp->turnKnob (mixUnit, 0x132, 0.0f));
    // Both switches are awaited together, since either report may come in first.
    ASSERT_TRUE (testwait::pumpUntil ([&] { return h->plain (ambyc::compOn) == 1.0f && h->plain (ambyc::reverbOn) == 0.0f; }));
    stage->presets.nameField.setText ("Bass with a longer name", juce::dontSendNotification);
    // The longer name needs a wider group; without a new layout the picture would show it in the
    // width made for "Clean".
    stage->layOutPresets();
    saveArtefact (snapshot (*stage), "sections-phaser-spring-bass");
}
