// The name field: a single click opens the editor, commits are trimmed and never empty, and the
// editor only takes up to 63 printable ASCII characters, typed or pasted, and says what it left out.
#include "corla/Palette.h"
#include "ui/Colours.h"
#include "ui/LookAndFeel.h"
#include "ui/NameField.h"
#include "tests/gui/WidgetHarness.h"

#include <gmock/gmock.h>

using namespace lookprobe;
using namespace widgettest;
using ambyui::NameField;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace
{
// The callbacks record into vectors, so a test can check how often and in what order the field
// reported, not just its last state. Members are destroyed in reverse order: the screen goes
// before the field it shows, and the field before its look and feel.
struct NameFieldFixture : ::testing::Test
{
    NameFieldFixture()
    {
        field.setLookAndFeel (&lookAndFeel);
        field.setText ("Clean Lead", juce::dontSendNotification);
        field.setSize (200, 26);
        field.onCommit = [this] (const juce::String& name) { commits.push_back (name.toStdString()); };
        // The width is read inside the callback, so the recorded values show that getIdealWidth()
        // has already switched by the time listeners hear of the change.
        field.onEditingChanged = [this] { widthsSeen.push_back (field.getIdealWidth()); };
        screen = std::make_unique<OnScreen> (field);
    }

    // Detached here because JUCE expects no component to be using a look and feel when that object
    // is deleted.
    ~NameFieldFixture() override { field.setLookAndFeel (nullptr); }

    // Opens the editor with a real click. If that fails, the failure is recorded and the editor is
    // opened directly, so the rest of the test still has something to work on. The reference is
    // good only while the editor is open: after press() with Return or Escape the field has
    // dropped it.
    juce::TextEditor& openEditor()
    {
        screen->click ({ 20, 13 });
        auto* editor = field.getCurrentTextEditor();
        if (editor == nullptr)
        {
            ADD_FAILURE() << "a single click did not open the editor";
            field.showEditor();
            editor = field.getCurrentTextEditor();
        }
        return *editor;
    }

    /** Return and Escape reach the label through the editor's posted command messages. */
    static void press (juce::TextEditor& editor, int keyCode)
    {
        editor.keyPressed (juce::KeyPress (keyCode));
        pump (20);
    }

    // Sends one key press per character, so the input filter sees each character by itself, unlike
    // a paste, which arrives as one string. The loop walks whole code points, so an accented
    // letter is one press.
    static void type (juce::TextEditor& editor, const juce::String& text)
    {
        for (auto c : text)
            editor.keyPressed (juce::KeyPress (c, {}, c));
    }

    FixedHue<ambyui::LookAndFeel> lookAndFeel;
    NameField field;
    std::unique_ptr<OnScreen> screen;
    std::vector<std::string> commits;
    std::vector<int> widthsSeen;   // the ideal width at each onEditingChanged
};
} // namespace

TEST_F (NameFieldFixture, SingleClickOpensASelectedEditorAndWidens)
{
    const int closedWidth = field.getIdealWidth();
    // The closed width is the text width rounded up, plus 2 pixels; with the editor open it is a
    // fixed 150, whatever the text.
    EXPECT_EQ (closedWidth, (int) std::ceil (field.getFont().getStringWidthFloat ("Clean Lead")) + 2);

    auto& editor = openEditor();
    EXPECT_THAT (widthsSeen, ElementsAre (150));
    EXPECT_EQ (field.getIdealWidth(), 150);
    // "Clean Lead" has 10 characters, so the range 0 to 10 is the whole name.
    EXPECT_EQ (editor.getHighlightedRegion(), juce::Range<int> (0, 10));
    EXPECT_EQ (editor.findColour (juce::TextEditor::backgroundColourId), corla::Palette::surface);
    EXPECT_EQ (editor.findColour (juce::TextEditor::focusedOutlineColourId), juce::Colours::transparentBlack);
    EXPECT_EQ (editor.findColour (juce::CaretComponent::caretColourId), lookAndFeel.accent (0.85f));
    EXPECT_EQ (editor.getJustificationType(), juce::Justification::centredLeft);
    EXPECT_EQ (editor.getLeftIndent(), 8);

    type (editor, "Blues");          // typing replaces the selected name
    EXPECT_EQ (editor.getText(), "Blues");

    press (editor, juce::KeyPress::returnKey);
    EXPECT_EQ (field.getCurrentTextEditor(), nullptr);
    EXPECT_THAT (commits, ElementsAre ("Blues"));
    const int bluesWidth = (int) std::ceil (field.getFont().getStringWidthFloat ("Blues")) + 2;
    EXPECT_THAT (widthsSeen, ElementsAre (150, bluesWidth));   // reported once the editor is gone
    EXPECT_EQ (field.getIdealWidth(), bluesWidth);
}

TEST_F (NameFieldFixture, CommitTrimsAndNeverStoresAnEmptyName)
{
    // What goes into the editor, the name the field shows after Return, and the names passed to
    // onCommit, where an empty list means no call.
    struct Case { const char* typed; const char* shown; std::vector<std::string> reported; };
    const Case cases[] = {
        { "  Crunch Box  ", "Crunch Box", { "Crunch Box" } },
        { "Clean Lead", "Clean Lead", {} },          // unchanged: nothing to commit
        { "   ", "Clean Lead", {} },                 // only blanks: the old name comes back
        { " Clean Lead", "Clean Lead", { "Clean Lead" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        // Each case starts from the same name, because the first one leaves "Crunch Box" behind
        // and the later rows compare against "Clean Lead".
        field.setText ("Clean Lead", juce::dontSendNotification);
        commits.clear();

        auto& editor = openEditor();
        editor.setText (c.typed);
        press (editor, juce::KeyPress::returnKey);

        EXPECT_EQ (field.getCurrentTextEditor(), nullptr);
        EXPECT_EQ (field.getText(), c.shown);
        // The comparison with the old name is made before trimming: " Clean Lead" differs from it
        // and is reported, though the stored name ends up the same.
        EXPECT_EQ (commits, c.reported);
    }
}

TEST_F (NameFieldFixture, EscapeCancels)
{
    auto& editor = openEditor();
    type (editor, "Other");
    press (editor, juce::KeyPress::escapeKey);

    EXPECT_EQ (field.getCurrentTextEditor(), nullptr);
    EXPECT_EQ (field.getText(), "Clean Lead");
    EXPECT_THAT (commits, IsEmpty());
}

TEST_F (NameFieldFixture, InputFilterTakes63PrintableCharactersAndSaysWhatItLeftOut)
{
    const auto allowed = NameField::allowedCharacters();
    // Space (32) to tilde (126) inclusive: 126 - 32 + 1 = 95 characters.
    EXPECT_EQ (allowed.length(), 95);
    EXPECT_EQ (allowed[0], ' ');
    EXPECT_EQ (allowed.getLastCharacter(), '~');

    // A juce::String built straight from a char pointer expects plain ASCII, so text with
    // multi-byte characters has to be wrapped as UTF-8.
    const auto utf8 = [] (const char* s) { return juce::String (juce::CharPointer_UTF8 (s)); };
    std::vector<juce::String> notes;
    field.onRefused = [&] (const juce::String& note) { notes.push_back (note); };

    struct Case
    {
        const char* what;
        juce::String input;
        bool typed;             // key by key, else pasted
        juce::String expected;  // the editor's text
        juce::String note;      // what the field says it left out, or nothing
    };
    const Case cases[] {
        { "plain letters typed", "Texas Crunch", true, "Texas Crunch", {} },
        { "an accent typed", utf8 ("Caf\xc3\xa9"), true, "Caf", utf8 ("THR30II names take no \xe2\x80\x9c\xc3\xa9\xe2\x80\x9d") },
        { "a paste with a tab, a line end and a guitar", utf8 ("Caf\xc3\xa9\tNoir\n\xf0\x9f\x8e\xb8!"), false, "CafNoir!",
          utf8 ("THR30II names take no \xe2\x80\x9c\xc3\xa9\xf0\x9f\x8e\xb8\xe2\x80\x9d") },
        { "a tab and a line end alone", "Funk\tRhythm\n", false, "FunkRhythm", {} },
        { "64 letters typed", juce::String::repeatedString ("x", 64), true, juce::String::repeatedString ("x", 63), "63 characters at most" },
        { "a long paste", juce::String::repeatedString ("ab", 40), false, juce::String::repeatedString ("ab", 40).substring (0, 63),
          "63 characters at most" },
    };

    // One editor serves all the cases. The tab and line end row follows a row that leaves a note,
    // so it also checks that an old refusal does not linger. It shows too that those control
    // characters are dropped without a word.
    auto& editor = openEditor();
    for (auto const& c : cases)
    {
        SCOPED_TRACE (c.what);
        notes.clear();
        // Emptied so that each case has the full 63 characters to fill; false keeps the change
        // from being announced.
        editor.setText ({}, false);
        if (c.typed)
            type (editor, c.input);
        else
        {
            juce::SystemClipboard::copyTextToClipboard (c.input);
            editor.paste();
        }
        EXPECT_EQ (editor.getText(), c.expected);
        EXPECT_EQ (field.getRefusal(), c.note);
        // Typing can raise a note per key, so just the latest counts; no note at all is compared
        // as an empty string.
        EXPECT_EQ (notes.empty() ? juce::String() : notes.back(), c.note);
        EXPECT_EQ (editor.getTooltip(), c.note) << "the field's tip says it too";
    }

    press (editor, juce::KeyPress::returnKey);
    ASSERT_EQ (commits.size(), 1u);
    // The last case pasted 80 characters (40 times "ab") and kept 63; the commit must hand on all
    // of those.
    EXPECT_EQ (commits[0].size(), 63u);
}

TEST_F (NameFieldFixture, DrawsNothingWhileEditingAndHoverGoesOffAtOnce)
{
    screen->move ({ 20, 13 });
    EXPECT_TRUE (settlesAt (field.getHover(), 1.0f));
    saveArtefact (snapshot (field, 2.0f, ambyui::Colours::zone), "NameField-hovered");

    auto& editor = openEditor();
    // Checked without waiting for the animation: the hover value must already be 0 and its timer
    // stopped, rather than fading out behind the editor.
    EXPECT_FLOAT_EQ (field.getHover().value, 0.0f);
    EXPECT_FALSE (field.getHover().isTimerRunning());
    juce::ignoreUnused (editor);
    saveArtefact (snapshot (field, 2.0f, ambyui::Colours::zone), "NameField-editing");

    // The label itself paints nothing while the editor is open; the editor's surface shows instead.
    juce::Image own (juce::Image::ARGB, field.getWidth(), field.getHeight(), true);
    {
        juce::Graphics g (own);
        // Calling paint() directly leaves out the child components, so the open editor is not
        // drawn and whatever lands in the cleared image comes from the label itself.
        field.paint (g);
    }
    for (int y = 0; y < own.getHeight(); ++y)
        for (int x = 0; x < own.getWidth(); ++x)
            ASSERT_EQ (own.getPixelAt (x, y).getAlpha(), 0) << x << ", " << y;
}
