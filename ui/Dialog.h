#pragma once
// The window's own modal box, drawn over the whole panel: a message with OK, a confirmation with
// CANCEL and a confirm button, a list of up to five choices with CANCEL, a name to enter with
// CANCEL and a confirm button, or a progress bar while a long operation runs. While visible it darkens the panel and takes every click and key.

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

namespace ambyui
{
class Dialog : public juce::Component
{
public:
    Dialog();

    /** The general entry: shows the dialog with the given content. Empty callbacks clear the
        previous ones; the confirm button shows exactly when onConfirmToUse is set. */
    void open (const juce::String& titleText, const juce::String& messageText, const juce::StringArray& choiceTexts,
               std::function<void()> onConfirmToUse, std::function<void (int)> onChoiceToUse,
               const juce::String& cancelText);

    /** A message box with one "OK" button. */
    void showMessage (const juce::String& titleText, const juce::String& messageText);

    /** A confirmation: "CANCEL" on the left, confirmText on the right. */
    void showConfirm (const juce::String& titleText, const juce::String& messageText,
                      const juce::String& confirmText, std::function<void()> onConfirmToUse);

    /** A name to enter: the message, a text field holding initialText (all of it selected), CANCEL
        and confirmText. Confirming (the button or Enter) calls onEnteredToUse with the text
        trimmed, unless that is empty; Escape closes. */
    void showTextEntry (const juce::String& titleText, const juce::String& messageText, const juce::String& initialText,
                        const juce::String& confirmText, std::function<void (const juce::String&)> onEnteredToUse);

    /** Marks choice index (the slot the amp is on now) with a "current" tag beside its name, the
        box widening for it; -1 marks none. Opening the dialog clears the mark. */
    void markChoice (int index);

    /** The fonts of the choice list's message and of its "current" tag. */
    static juce::Font choiceMessageFont();
    static juce::Font tagFont();
    /** The tag beside the marked choice. */
    static juce::String currentTag() { return "current"; }

    /** Updates the progress display (fraction clamped to 0..1); ignored unless in progress mode. */
    void setProgress (const juce::String& text, float fraction);

    /** Hides the dialog and forgets its callbacks. */
    void close();

    /** The box within the dialog. */
    juce::Rectangle<int> boxBounds() const;

    /** Row i of the choice list, in dialog coordinates. */
    juce::Rectangle<int> choiceRow (int index) const;

    /** The choice row under a point (the last matching one), or -1. */
    int choiceAt (juce::Point<int> position) const;

    /** A message as drawn: text inside “ ” in Palette::strong, everything else (the marks
        included) in Palette::text; a left mark without a right one makes the rest strong. */
    static juce::AttributedString quotedMessage (const juce::String& text);

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;

    juce::TextButton cancelButton { "CANCEL" };
    juce::TextEditor entry;
    juce::TextButton confirmButton;
    juce::String title;
    juce::String message;
    juce::StringArray choices;
    std::function<void()> onConfirm;
    std::function<void (int)> onChoice;
    int hovered = -1;
    int markedChoice = -1;
    bool progressMode = false;
    bool entryMode = false;
    float progress = 0.0f;

private:
    /** For a moment after a name entry opens, gives the keys back to it while nothing else of the
        dialog has them (a menu that opened it may hand them back to the list after it). */
    struct EntryFocus : juce::Timer
    {
        explicit EntryFocus (Dialog& d) : dialog (d) {}
        void keepFor (int ticks);
        void timerCallback() override;
        Dialog& dialog;
        int left = 0;
    };
    EntryFocus entryFocus { *this };


    void layoutButtons();
    void fitWidth();
    void forgetHover();
    juce::Colour accentColour() const;
    void paintMessage (juce::Graphics&, juce::Rectangle<int> box) const;

    int messageExtra = 0;   // the box's height beyond its own for a long message
    int widthNow = 340;     // the box's width for the choices shown

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Dialog)
};
} // namespace ambyui
