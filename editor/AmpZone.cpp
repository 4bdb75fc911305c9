/*
 * Builds the amp section at fixed pixel positions and ties its controls to the plugin's parameters
 * through attachments. A watch on the amp-model parameter shows or hides the cabinet menu, and
 * paint() follows the menu's visibility for the label above it.
 */
#include "editor/AmpZone.h"

#include "corla/Fonts.h"
#include "corla/Palette.h"
#include "editor/ParameterBinding.h"
#include "editor/SectionStyle.h"
#include "plugin/AmbyControlProcessor.h"
#include "thr/Slots.h"
#include "ui/Colours.h"

#include <iterator>

namespace
{
struct AmpKnob
{
    int slot;
    const char* label;
};

constexpr AmpKnob ampKnobs[] {
    { ambyc::guitar, "GUITAR" }, { ambyc::audio, "AUDIO" },
    { ambyc::gain, "GAIN" }, { ambyc::master, "MASTER" },
    { ambyc::bass, "BASS" }, { ambyc::mid, "MID" }, { ambyc::treble, "TREBLE" },
};

/** The volumes sit right of the cabinet menu; the amp's own knobs form a row under them. */
juce::Point<int> knobPosition (int i)
{
    // The row formula counts from knob 0, so its first knob, i = 2, lands at x = 567 + 128 = 695.
    return i < 2 ? juce::Point<int> (881 + 68 * i, 46) : juce::Point<int> (567 + 64 * i, 138);
}
} // namespace

AmpZone::AmpZone (AmbyControlProcessor& p)
    : modelMatrix (p), processor (p)
{
    modelMatrix.setComponentID ("modelMatrix");
    modelMatrix.setTopLeftPosition (20, 46);
    addAndMakeVisible (modelMatrix);

    cabinetBox.setComponentID ("cabinetBox");
    cabinetBox.setBounds (728, 72, 170, 28);
    addAndMakeVisible (cabinetBox);
    cabinetAttachment = attachMenu (processor, ambyc::cabinet, cabinetBox);

    for (int i = 0; i < (int) std::size (ampKnobs); ++i)
    {
        auto knob = std::make_unique<ambyui::LabeledKnob> (ampKnobs[i].label, knobSize);
        knobAttachments.push_back (attachKnob (processor, ampKnobs[i].slot, *knob));
        // The bounds are wider than the knob spacing (130 against 64 or 68), so neighbours
        // overlap.
        knob->setBounds (juce::Rectangle<int> (130, knobSize + 38).withPosition (knobPosition (i)));
        addAndMakeVisible (*knob);
        knobs.push_back (std::move (knob));
    }

    ampModelWatch = std::make_unique<juce::ParameterAttachment> (
        parameterOf (processor, ambyc::ampModel), [this] (float value) { applyCabinetRule (value); }, nullptr);
    // Runs applyCabinetRule() once now, so the menu suits the current model before any change
    // arrives.
    ampModelWatch->sendInitialUpdate();
}

bool AmpZone::hasCabinet (int ampModelIndex) noexcept
{
    // Models come in families of eight: index 12 gives 4 and has a cabinet, 13 gives 5 and has
    // none.
    return ampModelIndex % 8 < 5;
}

void AmpZone::applyCabinetRule (float ampModel)
{
    cabinetBox.setVisible (hasCabinet (juce::roundToInt (ampModel)));
    // The "CABINET" label is painted by this component, not by the menu, so it needs its own
    // repaint.
    repaint();
}

void AmpZone::paint (juce::Graphics& g)
{
    g.setColour (ambyui::Colours::zone);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 8.0f);

    paintSectionTitle (g, "AMP", (float) getWidth() / 2.0f, 18.0f);

    if (cabinetBox.isVisible())
    {
        g.setFont (corla::Fonts::regular (13.2f).withExtraKerningFactor (0.12f));
        g.setColour (corla::Palette::muted);
        g.drawText ("CABINET", cabinetLabelBounds().toFloat(), juce::Justification::centred, false);
    }
}
