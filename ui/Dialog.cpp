/*
 * Shows a box over the dimmed component, as a message, a confirmation, a list of numbered choices,
 * a name to enter or a progress bar. The show methods go through open(), which resets the modes,
 * stores texts and callbacks, measures the box and places the buttons; a special mode is therefore
 * switched on only after it. Layout, hit testing and painting all start from boxBounds(), which
 * depends on the mode, the choices and the sizes measured on opening, so a change to any of these
 * needs layoutButtons() and a repaint. close() hides the box and drops the callbacks, which is why
 * they are copied before they run.
 */
#include "ui/Dialog.h"

#include "corla/Fonts.h"
#include "corla/LookAndFeel.h"
#include "corla/Palette.h"
#include "ui/Colours.h"

#include <cmath>

namespace ambyui
{
namespace
{
constexpr int boxWidth = 340;
constexpr int baseBoxHeight = 170;
constexpr int messageWidth = 300;
constexpr int messageHeight = 48;   // three lines
// Used both for measuring in fitWidth() and for drawing in paint(), so the two agree.
constexpr int choiceTextLeft = 86;  // a choice's text, right of its number
constexpr float tagGap = 10.0f;     // between a choice's text and its tag

// Measures the choices in fitWidth() and draws them in paint(); a different font in either place
// would cut the texts or misplace the tag.
juce::Font choiceFont() { return corla::Fonts::regular (13.0f).withExtraKerningFactor (0.06f); }
constexpr juce::juce_wchar leftQuote = 0x201c;
constexpr juce::juce_wchar rightQuote = 0x201d;

void setTextRepainting (juce::TextButton& button, const juce::String& text)
{
    if (button.getButtonText() != text)
    {
        button.setButtonText (text);
        button.repaint();
    }
}
} // namespace

Dialog::Dialog()
{
    // Lets the box itself hold the keys, so that keyPressed() gets Escape when no name is being
    // entered.
    setWantsKeyboardFocus (true);

    for (auto* button : { &cancelButton, &confirmButton })
        button->setMouseCursor (juce::MouseCursor::PointingHandCursor);

    addAndMakeVisible (cancelButton);
    addChildComponent (confirmButton);   // shown only with a confirm callback
    addChildComponent (entry);           // shown only for a name to enter

    entry.setFont (corla::Fonts::regular (14.0f));
    entry.setIndents (8, 6);
    entry.setJustification (juce::Justification::centredLeft);
    entry.setSelectAllWhenFocused (true);
    entry.setComponentID ("dialogEntry");
    // Return takes the same path as a click on the button, and does nothing while there is nothing
    // to confirm.
    entry.onReturnKey = [this] { if (confirmButton.isVisible()) confirmButton.triggerClick(); };
    entry.onEscapeKey = [this] { close(); };

    cancelButton.onClick = [this] { close(); };
    confirmButton.onClick = [this]
    {
        // Closed first, so that the callback may open the dialog again.
        auto callback = onConfirm;
        // close() clears onConfirm, hence the copy. It only hides the entry and leaves its text,
        // so the callback of showTextEntry() can still read it.
        close();
        if (callback != nullptr)
            callback();
    };
}

void Dialog::open (const juce::String& titleText, const juce::String& messageText, const juce::StringArray& choiceTexts,
                   std::function<void()> onConfirmToUse, std::function<void (int)> onChoiceToUse,
                   const juce::String& cancelText)
{
    // Clears what an earlier opening left behind; showTextEntry() sets entryMode again after this
    // call.
    progressMode = false;
    entryMode = false;
    entry.setVisible (false);
    cancelButton.setVisible (true);

    title = titleText;
    message = messageText;
    choices = choiceTexts;

    // A message longer than the box's three lines (a list of what a restore puts where) makes the
    // box taller, as far as the panel allows, instead of being cut.
    {
        // Laid out with the same text, fonts and width as paintMessage() uses. A layout 80 high in
        // a parent 400 high gives room 400 - 40 - 170 = 190 and an extra of 80 - 48 = 32, so the
        // box becomes 202 high.
        juce::TextLayout layout;
        layout.createLayout (quotedMessage (message), (float) messageWidth);
        const auto room = juce::jmax (0, getParentHeight() - 40 - baseBoxHeight);
        messageExtra = juce::jlimit (0, room, (int) std::ceil (layout.getHeight()) - messageHeight);
    }

    // Reset before fitWidth(), which adds the tag's width to the marked row. A mark therefore has
    // to be set after opening, through markChoice().
    markedChoice = -1;
    fitWidth();
    onConfirm = std::move (onConfirmToUse);
    onChoice = std::move (onChoiceToUse);

    setTextRepainting (cancelButton, cancelText);

    // Decided before layoutButtons(), which centres a lone cancel button or sets the two side by
    // side according to this visibility.
    confirmButton.setVisible (onConfirm != nullptr);
    setVisible (true);

    // Opening does not change the component's size, so resized() would not place the buttons for
    // the new box.
    layoutButtons();

    // Focus can only be taken by a component that is on screen.
    if (isShowing())
        grabKeyboardFocus();

    repaint();
}

void Dialog::fitWidth()
{
    // Choices are shown whole: a slot's name of up to 63 characters widens the box, as does the
    // question above them (it names the sound in full) and the tag of the marked slot.
    float widest = 0.0f;
    for (int i = 0; i < choices.size(); ++i)
    {
        auto width = choiceFont().getStringWidthFloat (choices[i]);
        // In paint() the pill ends 5 pixels beyond the tag's text; the 6 here covers that with one
        // to spare.
        if (i == markedChoice)
            width += tagGap + tagFont().getStringWidthFloat (currentTag()) + 6.0f;   // the pill's padding
        widest = juce::jmax (widest, width);
    }
    // Never below boxWidth, so that the limits passed to jlimit stay in order even in a narrow
    // parent.
    const auto room = juce::jmax (boxWidth, getParentWidth() - 40);
    const auto forChoices = (int) std::ceil (widest) + choiceTextLeft + 60;
    const auto forMessage = choices.isEmpty() ? 0 : (int) std::ceil (choiceMessageFont().getStringWidthFloat (message)) + 40;
    widthNow = juce::jlimit (boxWidth, room, juce::jmax (forChoices, forMessage));
}

void Dialog::markChoice (int index)
{
    // An index outside the choices removes the mark.
    markedChoice = juce::isPositiveAndBelow (index, choices.size()) ? index : -1;
    fitWidth();
    layoutButtons();
    repaint();
}

juce::Font Dialog::choiceMessageFont() { return corla::Fonts::regular (13.2f).withExtraKerningFactor (0.12f); }
juce::Font Dialog::tagFont() { return corla::Fonts::regular (11.0f).withExtraKerningFactor (0.08f); }

void Dialog::showMessage (const juce::String& titleText, const juce::String& messageText)
{
    // Without a confirm callback only the cancel button is shown; labelled OK, it just closes the
    // box.
    open (titleText, messageText, {}, nullptr, nullptr, "OK");
}

void Dialog::showConfirm (const juce::String& titleText, const juce::String& messageText,
                          const juce::String& confirmText, std::function<void()> onConfirmToUse)
{
    setTextRepainting (confirmButton, confirmText);
    open (titleText, messageText, {}, std::move (onConfirmToUse), nullptr, "CANCEL");
}

void Dialog::showTextEntry (const juce::String& titleText, const juce::String& messageText, const juce::String& initialText,
                            const juce::String& confirmText, std::function<void (const juce::String&)> onEnteredToUse)
{
    setTextRepainting (confirmButton, confirmText);
    // Runs after the dialog has closed. The name arrives trimmed, so "  Lead 2 " is reported as
    // "Lead 2"; a blank one closes the dialog without calling onEntered.
    open (titleText, messageText, {}, [this, onEntered = std::move (onEnteredToUse)]
          {
              const auto text = entry.getText().trim();
              if (text.isNotEmpty() && onEntered != nullptr)
                  onEntered (text);
          },
          nullptr, "CANCEL");

    // Has to follow open(), which clears it.
    entryMode = true;
    entry.setText (initialText, juce::dontSendNotification);
    entry.setVisible (true);
    // Needed again although open() has just done it: in entry mode the box drops messageExtra, so
    // its top and bottom, and with them the entry and the buttons, may have moved.
    layoutButtons();
    if (isShowing())
        entry.grabKeyboardFocus();
    entry.selectAll();

    // A menu that asked for this dialog hands the keys back to what had them before it once its
    // window is gone, which can come a moment after the dialog opened: the name takes them again,
    // so that typing goes into it at once. Only while nothing else of the dialog has them.
    entryFocus.keepFor (8);
}

void Dialog::EntryFocus::keepFor (int ticks)
{
    // A further call starts the count afresh.
    left = ticks;
    startTimer (50);
}

void Dialog::EntryFocus::timerCallback()
{
    // Counted down before the test, so keepFor (8) gives seven checks 50 ms apart and stops on the
    // eighth tick, after about 0.4 seconds. Closing the dialog clears entryMode, which ends it at
    // the next tick.
    if (--left <= 0 || ! dialog.entryMode)
        stopTimer();
    else if (dialog.isShowing() && ! dialog.hasKeyboardFocus (true))
        dialog.entry.grabKeyboardFocus();
}

// Does nothing outside progress mode, so a report that arrives after closing cannot overwrite the
// text of another dialog.
void Dialog::setProgress (const juce::String& text, float fraction)
{
    if (! progressMode)
        return;

    const auto clamped = juce::jlimit (0.0f, 1.0f, fraction);

    // Compared after clamping: a repeated 1.2 equals the stored 1.0 and causes no repaint.
    if (text == message && juce::approximatelyEqual (clamped, progress))
        return;

    message = text;
    progress = clamped;
    repaint();
}

void Dialog::close()
{
    // Ends progress mode too, so later calls of setProgress() are ignored.
    progressMode = false;
    entryMode = false;
    entry.setVisible (false);
    setVisible (false);
    // Releases whatever the callbacks captured; one that is running is unaffected, as it runs from
    // a copy.
    onConfirm = nullptr;
    onChoice = nullptr;
    forgetHover();
}

void Dialog::forgetHover()
{
    // The cursor goes with the highlight: left as the hand, it would stay over the whole box, as
    // no later move changes the (already forgotten) row.
    hovered = -1;
    setMouseCursor (juce::MouseCursor::NormalCursor);
}

//==============================================================================
juce::Rectangle<int> Dialog::boxBounds() const
{
    // With choices the height is fixed, whatever their number. The buttons start at 290 - 46 = 244
    // and the fifth row ends at 76 + 120 + 26 = 222, while a sixth would end at 252, so five rows
    // fit above the buttons.
    const auto boxHeight = ! choices.isEmpty() ? 290 : progressMode || entryMode ? baseBoxHeight : baseBoxHeight + messageExtra;
    const auto width = choices.isEmpty() ? boxWidth : widthNow;
    return { (getWidth() - width) / 2, (getHeight() - boxHeight) / 2, width, boxHeight };
}

juce::Rectangle<int> Dialog::choiceRow (int index) const
{
    const auto box = boxBounds();
    // Rows are 26 high at steps of 30, so the 4 pixels between two rows belong to neither. paint()
    // works out the same positions by itself and must change along with this.
    return { box.getX() + 60, box.getY() + 76 + 30 * index, box.getWidth() - 120, 26 };
}

int Dialog::choiceAt (juce::Point<int> position) const
{
    // Nothing can be hovered or picked while progress is shown, even if choices remain from
    // before.
    if (progressMode)
        return -1;

    int found = -1;

    for (int i = 0; i < choices.size(); ++i)
        if (choiceRow (i).contains (position))
            found = i;

    return found;
}

void Dialog::layoutButtons()
{
    const auto box = boxBounds();
    const auto y = box.getBottom() - 46;
    // Placed even while hidden. The fixed width of 260 leaves 40 on either side of a box of
    // boxWidth, the width used whenever there are no choices.
    entry.setBounds (box.getX() + 40, box.getY() + 70, 260, 28);

    if (confirmButton.isVisible())
    {
        // Two buttons of 80 with a gap of 8 around the centre: from -84 to -4 and from 4 to 84.
        cancelButton.setBounds (box.getCentreX() - 84, y, 80, 26);
        confirmButton.setBounds (box.getCentreX() + 4, y, 80, 26);
    }
    else
    {
        cancelButton.setBounds (box.getCentreX() - 40, y, 80, 26);
    }
}

void Dialog::resized()
{
    // The box is centred in the component, so its children have to follow every change of size.
    layoutButtons();
}

//==============================================================================
void Dialog::mouseMove (const juce::MouseEvent& e)
{
    const auto row = choiceAt (e.getPosition());

    // Moves within one row change nothing, which spares a repaint for each of them.
    if (row == hovered)
        return;

    hovered = row;
    setMouseCursor (row >= 0 ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    repaint();
}

void Dialog::mouseExit (const juce::MouseEvent&)
{
    forgetHover();
    repaint();
}

void Dialog::mouseDown (const juce::MouseEvent& e)
{
    const auto row = choiceAt (e.getPosition());

    if (row < 0)
        return;

    // Copied because the callback may close or reopen the dialog, which replaces onChoice while it
    // runs. The dialog does not close by itself after a choice; that is up to the callback. It
    // receives the index from 0, so a click on the row numbered 3 passes 2.
    auto callback = onChoice;
    if (callback != nullptr)
        callback (row);
}

bool Dialog::keyPressed (const juce::KeyPress& key)
{
    // Progress cannot be dismissed with Escape. While the entry has the focus, its own onEscapeKey
    // closes the dialog instead.
    if (key.getKeyCode() == juce::KeyPress::escapeKey
        && ! key.getModifiers().isAnyModifierKeyDown()
        && ! progressMode)
    {
        close();
    }

    // Every key counts as used, so none is passed on to the components behind the dialog.
    return true;
}

//==============================================================================
juce::Colour Dialog::accentColour() const
{
    // Follows the accent of the plug-in's look and feel when that is the default one; with any
    // other, a fixed palette colour stands in.
    if (auto* lf = dynamic_cast<corla::LookAndFeel*> (&juce::Desktop::getInstance().getDefaultLookAndFeel()))
        return lf->accent (0.85f);

    return corla::Palette::iconHover;
}

void Dialog::paint (juce::Graphics& g)
{
    g.fillAll (corla::Palette::background.withAlpha ((juce::uint8) 0xb8));

    const auto box = boxBounds();
    const auto x = box.getX();
    const auto y = box.getY();

    g.setColour (Colours::zone);
    g.fillRoundedRectangle (box.toFloat(), 8.0f);

    g.setColour (corla::Palette::strong);
    g.setFont (corla::Fonts::medium (14.5f).withExtraKerningFactor (0.16f));
    g.drawText (title, x, y + 18, box.getWidth(), 18, juce::Justification::centred, true);

    const auto accent = accentColour();

    // Each mode paints its own content and returns; the plain message is what remains at the end.
    if (progressMode)
    {
        g.setColour (corla::Palette::text);
        g.setFont (corla::Fonts::regular (13.0f));
        g.drawText (message, x + 20, y + 62, 300, 18, juce::Justification::centred, true);

        g.setColour (corla::Palette::background);
        g.fillRoundedRectangle ((float) (x + 40), (float) (y + 104), 260.0f, 6.0f, 3.0f);
        g.setColour (accent);
        // The fill grows with the fraction over the track's 260 pixels: 0.25 gives 65.
        g.fillRoundedRectangle ((float) (x + 40), (float) (y + 104), juce::jmax (0.0f, progress * 260.0f), 6.0f, 3.0f);
        return;
    }

    if (entryMode)
    {
        g.setColour (corla::Palette::text);
        g.setFont (corla::Fonts::regular (13.0f));
        g.drawText (message, x + 20, y + 46, 300, 16, juce::Justification::centred, true);
        return;
    }

    if (! choices.isEmpty())
    {
        g.setColour (corla::Palette::text);
        g.setFont (choiceMessageFont());
        g.drawText (message, x + 20, y + 46, box.getWidth() - 40, 15, juce::Justification::centred, true);

        for (int i = 0; i < choices.size(); ++i)
        {
            // The same geometry as choiceRow(), so that the lit row is the one under the mouse.
            const auto rowY = y + 76 + 30 * i;
            const auto lit = i == hovered;

            g.setFont (choiceFont());
            g.setColour (lit ? accent : corla::Palette::muted);
            g.drawText (juce::String (i + 1), x + 60, rowY, 12, 26, juce::Justification::centredLeft, true);
            g.setColour (lit ? accent : corla::Palette::strong);
            g.drawText (choices[i], x + choiceTextLeft, rowY, box.getWidth() - choiceTextLeft - 60, 26,
                        juce::Justification::centredLeft, true);

            if (i == markedChoice)
            {
                // The slot the amp is on now: a tag after its name, on a dark pill as the strip's slots.
                const auto nameWidth = choiceFont().getStringWidthFloat (choices[i]);
                const auto tagWidth = tagFont().getStringWidthFloat (currentTag());
                // The pill reaches 5 pixels beyond the tag's text on both sides. For a name 100
                // wide it starts at 105 from the name's left edge, and the tag's text at 110,
                // which is tagGap after the name.
                const juce::Rectangle<float> pill ((float) (x + choiceTextLeft) + nameWidth + tagGap - 5.0f, (float) rowY + 6.0f,
                                                   tagWidth + 10.0f, 14.0f);
                g.setColour (corla::Palette::background);
                g.fillRoundedRectangle (pill, 7.0f);
                g.setColour (lit ? accent : corla::Palette::text);
                g.setFont (tagFont());
                g.drawText (currentTag(), pill, juce::Justification::centred, false);
            }
        }
        return;
    }

    paintMessage (g, box);
}

// Splits the message at its curly quotes so that quoted names stand out in the stronger colour;
// the quotes themselves keep the ordinary one. open() measures this same text, so both must use
// its fonts.
juce::AttributedString Dialog::quotedMessage (const juce::String& message)
{
    juce::AttributedString text;
    text.setJustification (juce::Justification::centred);
    text.setWordWrap (juce::AttributedString::byWord);

    const auto font = corla::Fonts::regular (13.0f);
    auto rest = message;

    while (rest.isNotEmpty())
    {
        const auto open = rest.indexOfChar (leftQuote);

        if (open < 0)
        {
            text.append (rest, font, corla::Palette::text);
            break;
        }

        // Up to and including the opening quote.
        text.append (rest.substring (0, open + 1), font, corla::Palette::text);
        rest = rest.substring (open + 1);

        const auto close = rest.indexOfChar (rightQuote);
        // Without a closing quote, everything that is left counts as the name.
        const auto name = close < 0 ? rest : rest.substring (0, close);

        if (name.isNotEmpty())
            text.append (name, font, corla::Palette::strong);

        // The closing quote stays in rest and is drawn with the ordinary text that follows. For
        // “A” to “B” the second round therefore starts at the quote after A.
        rest = close < 0 ? juce::String() : rest.substring (close);
    }

    return text;
}

void Dialog::paintMessage (juce::Graphics& g, juce::Rectangle<int> box) const
{
    auto text = quotedMessage (message);

    // As high as the text measured by open(), unless the parent's height limited messageExtra. In
    // a box of the base height it ends at 56 + 48 = 104, which is 20 above the buttons;
    // messageExtra moves both ends down alike.
    const juce::Rectangle<float> area ((float) box.getX() + 20.0f, (float) box.getY() + 56.0f, (float) messageWidth,
                                       (float) (messageHeight + messageExtra));
    juce::TextLayout layout;
    layout.createLayout (text, area.getWidth());

    // Lines beyond the area are not shown; a message that overflows starts at the top.
    juce::Graphics::ScopedSaveState state (g);
    // The saved state above restores the clip region when the method returns.
    g.reduceClipRegion (area.getSmallestIntegerContainer());

    if (layout.getHeight() > area.getHeight())
    {
        // Centred vertically, an overflowing text would lose its first lines as well as its last.
        // The layout is created again because it took over the justification when it was made.
        text.setJustification (juce::Justification::centredTop);
        layout.createLayout (text, area.getWidth());
    }

    layout.draw (g, area);
}
} // namespace ambyui
