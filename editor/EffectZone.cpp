/*
 * Builds the effect sections from one table and lays out their knobs according to the effect and
 * reverb types selected now. The constructor makes one knob per spec and watches both type
 * parameters; a change of either runs relayout(), which hides the knobs that do not apply and
 * centres the rest. The on/off switch takes a separate path through showSwitchState(), which
 * changes the opacity of the body and leaves the layout alone.
 */
#include "editor/EffectZone.h"

#include "corla/Fonts.h"
#include "editor/ParameterBinding.h"
#include "plugin/AmbyControlProcessor.h"
#include "thr/Slots.h"
#include "thr/UnitTypes.h"
#include "ui/Colours.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr uint32_t phaserCode = 0xD0;
constexpr uint32_t springCode = 0xF3;

/** The code of the type a type parameter selects now (its choice index limited to the table). */
template <size_t n>
uint32_t currentCode (AmbyControlProcessor& processor, int slot, const std::array<thr::UnitType, n>& table)
{
    // getValue() is normalised to 0..1, so it is converted to the choice index and rounded before
    // the limit is applied.
    auto& parameter = parameterOf (processor, slot);
    const auto index = juce::jlimit (0, (int) n - 1, juce::roundToInt (parameter.convertFrom0to1 (parameter.getValue())));
    return table[(size_t) index].code;
}

/** Effect and reverb settings exist only under some types; every other knob always shows. */
bool dependsOnType (int slot)
{
    // Both tests are ranges, so they depend on the order of the slot numbers: a slot inserted
    // between two of these bounds would count as depending on the type too.
    return (slot >= ambyc::fxSpeed && slot <= ambyc::fxFeedback)
        || (slot >= ambyc::reverbDecay && slot <= ambyc::reverbTone);
}

juce::Font titleFont()
{
    return corla::Fonts::medium (14.5f).withExtraKerningFactor (0.16f);
}
} // namespace

const std::array<EffectZone::Definition, 5>& EffectZone::definitions()
{
    using namespace ambyc;
    // Built on the first call and kept for the rest of the run, so the returned reference stays
    // valid. The order of the knobs here becomes the order of specs, of knobs and of the display.
    static const std::array<Definition, 5> table {{
        { "compressorZone", "COMPRESSOR", compOn, -1,
          { { compSustain, "SUSTAIN" }, { compLevel, "LEVEL" } } },
        { "gateZone", "GATE", gateOn, -1,
          { { gateThreshold, "THRESHOLD" }, { gateDecay, "DECAY" } } },
        { "effectZone", "EFFECT", fxOn, fxType,
          { { fxMix, "MIX" }, { fxSpeed, "SPEED" }, { fxDepth, "DEPTH" }, { fxPreDelay, "PRE DELAY" },
            { fxFeedback, "FEEDBACK" } } },
        // The echo shows feedback before time, the reverb pre delay before decay.
        { "echoZone", "ECHO", echoOn, echoType,
          { { echoMix, "MIX" }, { echoFeedback, "FEEDBACK" }, { echoTime, "TIME" }, { echoBass, "BASS" },
            { echoTreble, "TREBLE" } } },
        { "reverbZone", "REVERB", reverbOn, reverbType,
          { { reverbMix, "MIX" }, { reverbPreDelay, "PRE DELAY" }, { reverbDecay, "DECAY" },
            { reverbTone, "TONE" } } },
    }};
    return table;
}

std::unique_ptr<EffectZone> EffectZone::create (AmbyControlProcessor& processor, const Definition& definition)
{
    auto zone = std::make_unique<EffectZone> (processor, definition.title, definition.onSlot, definition.typeSlot,
                                              definition.knobs);
    zone->setComponentID (definition.componentId);
    return zone;
}

EffectZone::EffectZone (AmbyControlProcessor& p, const juce::String& titleText, int onSlot, int typeSlotToUse,
                        std::vector<KnobSpec> knobSpecs)
    : title (titleText, parameterOf (p, onSlot)),
      processor (p),
      typeSlot (typeSlotToUse),
      specs (std::move (knobSpecs))
{
    title.setComponentID ("title");
    title.powerSwitch.setComponentID (juce::String (ambyc::slots[(size_t) juce::jlimit (0, ambyc::numSlots - 1, onSlot)].id)
                                      + "Switch");
    title.onToggle = [this] { showSwitchState(); };
    addAndMakeVisible (title);

    // The body lies over the whole section but lets clicks through to the title.
    body.setComponentID ("body");
    body.setInterceptsMouseClicks (false, true);
    addAndMakeVisible (body);

    if (typeSlot >= 0)
    {
        typeAttachment = attachMenu (processor, typeSlot, typeBox);
        typeBox.setComponentID (juce::String (ambyc::slots[(size_t) juce::jlimit (0, ambyc::numSlots - 1, typeSlot)].id)
                                + "Box");
        body.addAndMakeVisible (typeBox);
    }

    // specs[i] and knobs[i] belong together from here on; knobFor() and relayout() use one index
    // for both.
    for (const auto& spec : specs)
    {
        auto knob = std::make_unique<ambyui::LabeledKnob> (spec.label, knobSize);
        knobAttachments.push_back (attachKnob (processor, spec.slot, *knob));
        body.addAndMakeVisible (*knob);
        knobs.push_back (std::move (knob));
    }

    // Both types are watched in every section, whichever menu it holds, because relayout() reads
    // both codes. No initial update is sent; the direct call below does the first layout.
    effectTypeWatch = std::make_unique<juce::ParameterAttachment> (parameterOf (processor, ambyc::fxType),
                                                                   [this] (float) { relayout(); }, nullptr);
    reverbTypeWatch = std::make_unique<juce::ParameterAttachment> (parameterOf (processor, ambyc::reverbType),
                                                                   [this] (float) { relayout(); }, nullptr);
    // The section may have no size yet, so these positions are provisional until resized() runs.
    // The choice of visible knobs and the decay label are already right.
    relayout();
    showSwitchState();
}

ambyui::LabeledKnob* EffectZone::knobFor (int slot) const
{
    for (size_t i = 0; i < specs.size(); ++i)
        if (specs[i].slot == slot)
            return knobs[i].get();

    return nullptr;
}

void EffectZone::showSwitchState()
{
    // The alpha of the body applies to its children too, so the menu and knobs dim together. The
    // title is a sibling of the body and keeps its full strength.
    body.setAlpha (title.powerSwitch.isOn() ? 1.0f : offAlpha);
    repaint();
}

void EffectZone::resized()
{
    const auto width = getWidth();
    const auto titleWidth = (int) std::ceil (titleFont().getStringWidthFloat (title.getTitle())) + 40;
    title.setBounds ((width - titleWidth) / 2, 18, titleWidth, 18);
    body.setBounds (getLocalBounds());

    if (typeSlot >= 0)
        typeBox.setBounds (14, 54, width - 28, 28);

    relayout();
}

void EffectZone::relayout()
{
    const auto effectCode = currentCode (processor, ambyc::fxType, thr::effectTypes);
    const auto reverbCode = currentCode (processor, ambyc::reverbType, thr::reverbTypes);

    // Positions in specs of the knobs the current types have, in display order.
    std::vector<size_t> shown;
    // A knob that depends on the type is kept only if settingOf() finds a setting for its slot
    // under the current codes.
    for (size_t i = 0; i < specs.size(); ++i)
        if (! dependsOnType (specs[i].slot) || ambyc::settingOf (specs[i].slot, 0, effectCode, reverbCode).has_value())
            shown.push_back (i);

    // With the phaser, the feedback comes right after the mix.
    if (effectCode == phaserCode)
    {
        const auto feedback = std::find_if (shown.begin(), shown.end(),
                                            [this] (size_t i) { return specs[i].slot == ambyc::fxFeedback; });
        // With shown holding mix, speed, depth, feedback, the rotation gives mix, feedback, speed,
        // depth. Feedback in first place is left out, since the range would then start behind the
        // element to move.
        if (feedback != shown.end() && feedback != shown.begin())
            std::rotate (shown.begin() + 1, feedback, feedback + 1);
    }

    // Only a section with the decay knob gets past this test; in the others knobFor() returns
    // null.
    if (auto* decay = knobFor (ambyc::reverbDecay))
        decay->setLabel (reverbCode == springCode ? "REVERB" : "DECAY");

    for (size_t i = 0; i < knobs.size(); ++i)
        knobs[i]->setVisible (std::find (shown.begin(), shown.end(), i) != shown.end());

    // Rows of three; a full row 70 px apart, a row of one or two 90 px apart, centred.
    const auto centreLeft = (double) getWidth() / 2.0 - 65.0;
    for (size_t k = 0; k < shown.size(); ++k)
    {
        const auto row = (int) (k / 3);
        // Five knobs give rows of 3 and 2. The first has columns -1, 0 and 1, so offsets of -70, 0
        // and 70; the second has columns -0.5 and 0.5, so offsets of -45 and 45, at y = 98 + 92 =
        // 190.
        const auto inRow = (int) juce::jmin ((size_t) 3, shown.size() - (size_t) row * 3);
        const auto spacing = inRow == 3 ? 70.0 : 90.0;
        const auto column = (double) (k % 3) - (double) (inRow - 1) / 2.0;
        knobs[shown[k]]->setBounds (juce::roundToInt (centreLeft + spacing * column), 98 + 92 * row,
                                    130, knobSize + 38);
    }
}

void EffectZone::paint (juce::Graphics& g)
{
    g.setColour (ambyui::Colours::zone);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 8.0f);
}
