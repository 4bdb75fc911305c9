/*
 * Turns the processor's recent audio into a note and a smoothed needle, and paints both. Each
 * timer tick runs analyseNow, which updates note and needle and asks for a repaint; paint only
 * reads them. The two buttons write the reference pitch into the processor, where the next
 * analysis and the next paint load it again, so the view keeps no copy. Nothing is analysed before
 * start, and stop clears the reading so that a reopened view begins empty.
 */
#include "editor/TunerView.h"

#include "corla/Fonts.h"
#include "corla/Palette.h"
#include "editor/SectionStyle.h"
#include "plugin/AmbyControlProcessor.h"
#include "ui/Colours.h"

#include <cmath>

namespace
{
const juce::Colour inTune { 0xff75d775 };
const juce::Colour offTune { 0xffd7a675 };

/** The share of the way the needle goes towards a new reading in one analysis: it settles within
    a few tenths of a second instead of following every wobble of a string. */
constexpr double needleStep = 0.35;

juce::String centsText (double cents)
{
    // Rounding comes before the choice of sign, so the sign fits the number shown: -12.6 becomes
    // -13 and is written as a minus and 13, while -0.4 becomes 0 and gets no sign.
    const auto rounded = (int) std::lround (cents);
    return (rounded > 0 ? "+" : rounded < 0 ? juce::String (juce::CharPointer_UTF8 ("\xe2\x88\x92")) : juce::String())
           + juce::String (std::abs (rounded)) + " cents";
}
} // namespace

TunerView::TunerView (AmbyControlProcessor& p) : processor (p)
{
    lowerButton.setComponentID ("tunerLower");
    higherButton.setComponentID ("tunerHigher");
    lowerButton.setTooltip ("Lower the reference pitch");
    higherButton.setTooltip ("Raise the reference pitch");
    lowerButton.onClick = [this] { changeReference (-1.0); };
    higherButton.onClick = [this] { changeReference (1.0); };
    addAndMakeVisible (lowerButton);
    addAndMakeVisible (higherButton);
}

TunerView::~TunerView()
{
    // The Timer base would stop itself only after this class's members are gone, so the timer is
    // stopped while they still exist.
    stopTimer();
}

void TunerView::start()
{
    startTimerHz (analysesPerSecond);
}

void TunerView::stop()
{
    stopTimer();
    note.reset();
    needle = 0.0;
    repaint();
}

void TunerView::timerCallback()
{
    // The holding time is measured on this clock, so every call to analyseNow has to pass times
    // from the same one.
    analyseNow (juce::Time::getMillisecondCounterHiRes());
}

void TunerView::analyseNow (double nowMs)
{
    const auto found = detector.analyse (processor.getScopeTap());
    if (found)
    {
        const auto reading = TunerNote::of (found->frequency, processor.tunerReference.load());
        const bool sameNote = note && note->name == reading.name && note->octave == reading.octave;
        // Smoothing applies only within one note and octave: from 0 towards a steady 10 cents the
        // needle goes to 3.5, then 5.775. Another note makes it jump, since cents measured from a
        // different pitch can't be blended with the old ones.
        needle = sameNote ? needle + needleStep * (reading.cents - needle) : reading.cents;
        note = reading;
        lastHeardMs = nowMs;
    }
    else if (note && nowMs - lastHeardMs > holdMs)
    {
        // Reached only once more than holdMs has passed since the last detection; until then note
        // and needle stay as they were, so a short gap doesn't blank the display.
        note.reset();
        needle = 0.0;
    }
    repaint();
}

void TunerView::changeReference (double delta)
{
    // Rounding first brings a fractional reference onto whole steps: 440.4 raised gives 441. The
    // limit then holds at the ends, where the button that would go further is disabled.
    const auto now = std::round (processor.tunerReference.load());
    processor.tunerReference.store (juce::jlimit (TunerNote::lowestReference, TunerNote::highestReference, now + delta));
    lowerButton.setEnabled (processor.tunerReference.load() > TunerNote::lowestReference);
    higherButton.setEnabled (processor.tunerReference.load() < TunerNote::highestReference);
    repaint();
}

void TunerView::resized()
{
    const auto centre = getWidth() / 2;
    // The 62 and 26 match the reference text in paint, which is 140 wide and so leaves 6 pixels to
    // each button.
    lowerButton.setBounds (centre - 110, getHeight() - 62, 34, 26);
    higherButton.setBounds (centre + 76, getHeight() - 62, 34, 26);
}

void TunerView::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    g.setColour (ambyui::Colours::zone);
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 8.0f);
    paintSectionTitle (g, "TUNER", w / 2.0f, 18.0f);

    // Judged by the smoothed needle, not the latest raw reading, so that colour, words and needle
    // agree.
    const bool tuned = note && std::abs (needle) <= inTuneCents;
    const auto colour = ! note ? corla::Palette::muted : tuned ? inTune : offTune;

    // The note and its octave.
    const juce::Rectangle<float> noteArea (0.0f, 70.0f, w, 150.0f);
    if (note)
    {
        const auto big = corla::Fonts::medium (120.0f);
        const auto small = corla::Fonts::medium (36.0f);
        const auto nameWidth = big.getStringWidthFloat (note->name);
        const auto octave = juce::String (note->octave);
        const auto octaveWidth = small.getStringWidthFloat (octave);
        // Centres name and octave as one group with a gap of 4: widths of 80 and 20 in a view 400
        // wide start at 148.
        const auto left = (w - nameWidth - octaveWidth - 4.0f) / 2.0f;
        g.setColour (colour);
        g.setFont (big);
        g.drawText (note->name, juce::Rectangle<float> (left, noteArea.getY(), nameWidth + 2.0f, noteArea.getHeight()),
                    juce::Justification::centredLeft, false);
        g.setFont (small);
        g.drawText (octave, juce::Rectangle<float> (left + nameWidth + 4.0f, noteArea.getY() + 78.0f, octaveWidth + 4.0f, 44.0f),
                    juce::Justification::centredLeft, false);
    }
    else
    {
        g.setColour (corla::Palette::muted);
        g.setFont (corla::Fonts::medium (120.0f));
        g.drawText (juce::String (juce::CharPointer_UTF8 ("\xe2\x80\x93")), noteArea, juce::Justification::centred, false);
    }

    // The scale from -50 to +50 cents, an arc with ticks, and the needle.
    const juce::Point<float> pivot (w / 2.0f, 430.0f);
    const float radius = 170.0f;
    const float span = juce::MathConstants<float>::pi / 3.0f;   // ±60 degrees for ±50 cents
    // Readings beyond the scale rest at its end; 25 cents give 30 degrees.
    auto angleOf = [span] (double cents) { return (float) juce::jlimit (-50.0, 50.0, cents) / 50.0f * span; };
    // Angle 0 points straight up and grows clockwise, as in addCentredArc; the cosine is negated
    // because y grows downwards.
    auto pointAt = [&] (float angle, float r) { return pivot + juce::Point<float> (std::sin (angle) * r, -std::cos (angle) * r); };

    juce::Path arc;
    arc.addCentredArc (pivot.x, pivot.y, radius, radius, 0.0f, -span, span, true);
    g.setColour (corla::Palette::surface.brighter (0.25f));
    g.strokePath (arc, juce::PathStrokeType (2.0f));

    // The green zone around 0.
    juce::Path zone;
    zone.addCentredArc (pivot.x, pivot.y, radius, radius, 0.0f, angleOf (-inTuneCents), angleOf (inTuneCents), true);
    g.setColour (inTune.withAlpha (0.8f));
    g.strokePath (zone, juce::PathStrokeType (6.0f));

    g.setFont (corla::Fonts::regular (12.0f));
    for (int cents = -50; cents <= 50; cents += 10)
    {
        const auto angle = angleOf (cents);
        // In steps of 10 only -50, 0 and 50 divide by 25, so these three get the long tick and a
        // label.
        const bool major = cents % 25 == 0;
        g.setColour (major ? corla::Palette::text : corla::Palette::muted);
        g.drawLine (juce::Line<float> (pointAt (angle, radius + 4.0f), pointAt (angle, radius + (major ? 16.0f : 10.0f))), major ? 2.0f : 1.0f);
        if (major)
        {
            const auto at = pointAt (angle, radius + 30.0f);
            const auto label = cents == 0 ? juce::String ("0") : (cents > 0 ? "+" : juce::String (juce::CharPointer_UTF8 ("\xe2\x88\x92"))) + juce::String (std::abs (cents));
            g.drawText (label, juce::Rectangle<float> (at.x - 20.0f, at.y - 8.0f, 40.0f, 16.0f), juce::Justification::centred, false);
        }
    }

    if (note)
    {
        const auto angle = angleOf (needle);
        g.setColour (colour);
        g.drawLine (juce::Line<float> (pointAt (angle, 24.0f), pointAt (angle, radius - 6.0f)), 3.0f);
    }
    g.setColour (note ? colour : corla::Palette::muted);
    g.fillEllipse (pivot.x - 7.0f, pivot.y - 7.0f, 14.0f, 14.0f);

    // The reading in words, and the reference pitch between its buttons.
    g.setFont (corla::Fonts::regular (16.0f));
    g.setColour (note ? corla::Palette::strong : corla::Palette::muted);
    g.drawText (note ? (tuned ? juce::String ("In tune") : centsText (needle)) : juce::String ("Play a single note"),
                juce::Rectangle<float> (0.0f, 460.0f, w, 22.0f), juce::Justification::centred, false);

    g.setFont (corla::Fonts::regular (14.0f));
    g.setColour (corla::Palette::text);
    const auto reference = processor.tunerReference.load();
    g.drawText ("A4 = " + juce::String (reference, reference == std::round (reference) ? 0 : 1) + " Hz",
                juce::Rectangle<float> (w / 2.0f - 70.0f, h - 62.0f, 140.0f, 26.0f), juce::Justification::centred, false);
}
