/*
 * Shows the amp model as a grid of families by characters and lets a click choose a cell. A click
 * only sets the parameter; the selection moves when the attachment reports the value back through
 * parameterChanged(), so host changes and clicks take the same path. Cells are numbered row by
 * row, and fades holds one hover fade per cell in that order.
 */
#include "ui/ModelMatrix.h"

#include "corla/Fonts.h"
#include "corla/Palette.h"
#include "thr/UnitTypes.h"
#include "ui/Colours.h"

namespace ambyui
{
namespace
{

juce::RangedAudioParameter* findParameter (juce::AudioProcessor& processor, const juce::String& id)
{
    for (auto* p : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            if (ranged->getParameterID() == id)
                return ranged;

    return nullptr;
}

// The caller's standIn owns the substitute parameter. It has to be constructed before the
// attachment that refers to the parameter, and has to outlive it.
juce::RangedAudioParameter& ampModelParameter (juce::AudioProcessor& processor,
                                              std::unique_ptr<juce::RangedAudioParameter>& standIn)
{
    if (auto* p = findParameter (processor, "ampModel"))
        return *p;

    // A processor without the amp-model parameter is a wiring fault; show a lone, inert choice
    // rather than crash.
    jassertfalse;
    juce::StringArray choices;
    // One choice per cell, so that each cell number is a valid value here too.
    for (int i = 0; i < ModelMatrix::numCells; ++i)
        choices.add (juce::String (i));
    standIn = std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "ampModel", 1 }, "Amp Model", choices, 0);
    return *standIn;
}
} // namespace

const std::array<juce::Colour, ModelMatrix::numFamilies> ModelMatrix::familyColours {
    juce::Colour (0xff75d775), juce::Colour (0xff75cfd7), juce::Colour (0xffd77575)
};

ModelMatrix::ModelMatrix (juce::AudioProcessor& processor)
    : attachment (ampModelParameter (processor, standIn), [this] (float v) { parameterChanged (v); }, nullptr)
{
    for (auto& fade : fades)
        fade.onChange = [this] { repaint(); };

    setSize (668, 170);
    // Brings in the parameter's current value, which would otherwise show only after its next
    // change.
    attachment.sendInitialUpdate();
}

juce::Rectangle<int> ModelMatrix::cellBounds (int familyIndex, int characterIndex) noexcept
{
    // The pitch of 73 by 46 leaves gaps of 6 between cells. Family 1, character 2 lies at x = 90 +
    // 146 = 236 and y = 38 + 46 = 84.
    return { 90 + 73 * characterIndex, 38 + 46 * familyIndex, 67, 40 };
}

std::optional<int> ModelMatrix::cellAt (int x, int y) noexcept
{
    for (int r = 0; r < numFamilies; ++r)
        for (int c = 0; c < numCharacters; ++c)
        {
            const auto cell = cellBounds (r, c);
            const int dx = x - cell.getX(), dy = y - cell.getY();

            // The bounds are inclusive, covering 67 by 40 pixels. The point (240, 90) is 4 and 6
            // into the cell at (236, 84); a point in a gap matches no cell.
            if (dx >= 0 && dx <= 66 && dy >= 0 && dy <= 39)
                return r * numCharacters + c;
        }

    return std::nullopt;
}

void ModelMatrix::parameterChanged (float value)
{
    // The value is the cell number itself, not a 0 to 1 fraction. The clamp keeps family and
    // character valid as array indices, and the division below reverses the numbering of cellAt().
    const int n = juce::jlimit (0, numCells - 1, juce::roundToInt (value));
    family = n / numCharacters;
    character = n % numCharacters;
    repaint();
}

void ModelMatrix::paint (juce::Graphics& g)
{
    g.setFont (corla::Fonts::regular (13.2f).withExtraKerningFactor (0.12f));

    g.setColour (corla::Palette::muted);
    g.drawText ("TYPE", juce::Rectangle<float> (90.0f, 0.0f, 578.0f, 15.0f), juce::Justification::centred, false);
    g.drawText ("MODE", juce::Rectangle<float> (0.0f, 18.0f, 86.0f, 15.0f), juce::Justification::centredLeft, false);

    for (int c = 0; c < numCharacters; ++c)
    {
        g.setColour (c == character ? corla::Palette::strong : corla::Palette::muted);
        // Each heading is 73 wide and starts 3 left of its 67 wide cell, so both share a centre.
        g.drawText (juce::String (thr::ampCharacterNames[(size_t) c]).toUpperCase(), juce::Rectangle<float> (87.0f + 73.0f * (float) c, 18.0f, 73.0f, 15.0f),
                    juce::Justification::centred, false);
    }

    for (int r = 0; r < numFamilies; ++r)
    {
        g.setColour (r == family ? corla::Palette::strong : corla::Palette::muted);
        g.drawText (juce::String (thr::ampFamilyNames[(size_t) r]).toUpperCase(),
                    juce::Rectangle<float> (0.0f, 38.0f + 46.0f * (float) r, 86.0f, 40.0f),
                    juce::Justification::centredLeft, false);

        for (int c = 0; c < numCharacters; ++c)
        {
            const bool current = (r == family && c == character);
            const auto& fade = fades[(size_t) (r * numCharacters + c)];
            // The selected cell takes its family's colour and ignores its hover fade.
            g.setColour (current ? familyColours[(size_t) r]
                                 : Colours::cell.interpolatedWith (corla::Palette::surface, fade.value));
            g.fillRoundedRectangle (cellBounds (r, c).toFloat(), 4.0f);
        }
    }
}

void ModelMatrix::mouseMove (const juce::MouseEvent& e)
{
    const auto hit = isEnabled() ? cellAt (e.x, e.y) : std::nullopt;

    // An empty hit equals no index, so over a gap, or while disabled, all cells fade out.
    for (int i = 0; i < numCells; ++i)
        fades[(size_t) i].setTarget (hit == i);
}

void ModelMatrix::mouseExit (const juce::MouseEvent&)
{
    for (auto& fade : fades)
        fade.setTarget (false);
}

void ModelMatrix::mouseDown (const juce::MouseEvent& e)
{
    // The framework delivers clicks to disabled components too.
    if (! isEnabled())
        return;

    // Tests whether a cell was hit, not its number, so cell 0 works too. The complete gesture lets
    // the host record the click as one finished edit.
    if (const auto hit = cellAt (e.x, e.y))
        attachment.setValueAsCompleteGesture ((float) *hit);
}

void ModelMatrix::enablementChanged()
{
    // The pointer may be resting on a lit cell, which would stay lit until the mouse moved.
    if (! isEnabled())
        for (auto& fade : fades)
            fade.setTarget (false);
}
} // namespace ambyui
