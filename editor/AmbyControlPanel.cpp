/*
 * Builds the main panel, wires its buttons to the sync engine and the recorder, and keeps what it
 * shows in step with them. A timer calls updateState() ten times a second; it polls the engine's
 * state and touches only what changed, and commands call it too so that their effect shows at
 * once. Names, progress and the stored sound are copied out under sync.lock before any component
 * uses them. The scopes, the library and the tuner share one place on the right, so showing one
 * hides the others. Work that ends later, such as file choosing and amp operations, comes back
 * through callbacks that check whether the panel still exists.
 */
#include "editor/AmbyControlPanel.h"

#include "corla/Fonts.h"
#include "corla/Palette.h"
#include "plugin/AmbyControlProcessor.h"
#include "plugin/ProductInfo.h"
#include "sync/AmpSync.h"
#include "sync/SoundRecorder.h"
#include "thr/BackupFile.h"
#include "thr/PresetFile.h"
#include "thr/Slots.h"
#include "ui/Colours.h"
#include "ui/Quoted.h"

#include <array>
#include <cmath>

namespace
{
constexpr int baseHeight = 680;
constexpr int dimmedAlpha = 97;   // of 255: sections and presets while another instance has the amp

constexpr int stateConnected = (int) thr::ThrLink::State::Connected;
constexpr int stateInUseElsewhere = (int) thr::ThrLink::State::InUseElsewhere;

// Measuring and painting the status line both take the font from here; with two different fonts
// the measured widths would no longer fit the drawn text.
juce::Font statusFont() { return corla::Fonts::regular (15.0f); }

// Rounded up, so that a text of 120.2 pixels gets 121 and its last letter isn't cut.
int textWidth (const juce::Font& font, const juce::String& text)
{
    return (int) std::ceil (font.getStringWidthFloat (text));
}

/** The small USB symbol drawn after "THR30II connected", in a 16-unit box. */
void paintUsbSymbol (juce::Graphics& g, juce::AffineTransform const& t)
{
    const juce::PathStrokeType stroke (1.2f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

    for (auto* d : { "M8 3.4V12.4", "M8 10.2 L4.2 8 V6.4", "M8 8.6 L11.8 6.6 V5.2" })
        g.strokePath (juce::Drawable::parseSVGPath (d), stroke, t);

    const auto head = juce::Drawable::parseSVGPath ("M8 1 L6.4 3.6 H9.6 Z");
    g.fillPath (head, t);
    g.strokePath (head, stroke, t);

    juce::Path dots;
    dots.addEllipse (6.4f, 11.8f, 3.2f, 3.2f);
    dots.addEllipse (3.0f, 4.3f, 2.4f, 2.4f);
    dots.addRectangle (10.8f, 3.4f, 2.0f, 2.0f);
    g.fillPath (dots, t);
}
} // namespace

//==============================================================================
std::function<void (const AmbyControlPanel::FileRequest&, AmbyControlPanel::FileCompletion)>&
AmbyControlPanel::fileDialogOverride()
{
    // One function for all panels of the process. While it is empty, chooseFile() opens the
    // system's file chooser; once set, it gets the request instead.
    static std::function<void (const FileRequest&, FileCompletion)> chooser;
    return chooser;
}

juce::File& AmbyControlPanel::startFolder()
{
    // Shared by all panels and kept until the process ends; chooseFile() moves it to the folder of
    // the last chosen file.
    static juce::File folder = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    return folder;
}

// States other than the two tested here read as connecting, so a new link state would show that
// text until it gets a case of its own.
juce::String AmbyControlPanel::statusText (int state)
{
    if (state == stateInUseElsewhere)
        return "Used by another Amby Control";
    if (state == stateConnected)
        return "THR30II connected";
    return juce::String ("Connecting to THR30II") + juce::String::charToString ((juce::juce_wchar) 0x2026);
}

juce::Colour AmbyControlPanel::statusColour (int state)
{
    if (state == stateInUseElsewhere)
        return corla::Palette::text;
    if (state == stateConnected)
        return juce::Colour (0xff75d775);
    return juce::Colour (0xffd7a675);
}

//==============================================================================
AmbyControlPanel::AmbyControlPanel (AmbyControlProcessor& p)
    : processor (p),
      sync (p.getSync()),
      recorder (p.getRecorder()),
      logo (corla::Palette::text),
      presetGroup (p),
      readButton (ambyui::IconButton::Icon::read, "Read the amp"),
      systemButton (ambyui::IconButton::Icon::system, "System settings"),
      scopeButton (ambyui::IconButton::Icon::scope, "Scope"),
      libraryButton (ambyui::IconButton::Icon::library, "Sound library"),
      undoButton (ambyui::IconButton::Icon::undo, "Undo"),
      redoButton (ambyui::IconButton::Icon::redo, "Redo"),
      ampZone (p),
      scopeArea (p),
      libraryDrawer (*this),
      tunerView (p),
      setListStrip (p.getSetListPlayer()),
      ampAlerts (p.getSync()),
      systemOverlay (p),
      about (ProductInfo::aboutInfo()),
      tooltipWindow (*this, 500)
{
    // The look and feel gets a function and not a value, so it finds a hue that the processor
    // changed later.
    lookAndFeel.hueSource = [&p] { return p.accentHue.load(); };

    // Header and preset strip.
    logo.setComponentID ("logo");
    infoButton.setComponentID ("infoButton");
    infoButton.setTitle ("About");
    infoButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);

    auto& selector = presetGroup.selector;
    selector.setComponentID ("presetSelector");
    selector.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    selector.setBounds (selector.getX(), selector.getY(), 170, 31);

    auto& nameField = presetGroup.nameField;
    nameField.setComponentID ("soundName");
    nameField.setMouseCursor (juce::MouseCursor::IBeamCursor);
    nameField.setFont (corla::Fonts::regular (13.0f).withExtraKerningFactor (0.06f));

    presetGroup.saveFileButton.setComponentID ("saveFileButton");
    presetGroup.openFileButton.setComponentID ("openFileButton");
    presetGroup.saveToAmpButton.setComponentID ("saveToAmpButton");
    readButton.setComponentID ("readButton");
    systemButton.setComponentID ("systemButton");
    scopeButton.setComponentID ("scopeButton");
    libraryButton.setComponentID ("libraryButton");
    undoButton.setComponentID ("undoButton");
    redoButton.setComponentID ("redoButton");
    tooltipWindow.setComponentID ("tooltip");

    // Sections.
    ampZone.setComponentID ("ampZone");
    sections.addAndMakeVisible (ampZone);
    // The order of the definitions is the order on screen: resized() places the zones from left to
    // right by their index.
    for (auto const& definition : EffectZone::definitions())
    {
        effectZones.push_back (EffectZone::create (p, definition));
        sections.addAndMakeVisible (*effectZones.back());
    }
    // The container itself lets clicks through and only the zones in it take them; it covers the
    // whole 1100 × 680 area, gaps included.
    sections.setInterceptsMouseClicks (false, true);

    scopeArea.setComponentID ("scopeArea");
    libraryDrawer.setComponentID ("libraryDrawer");
    systemOverlay.setComponentID ("systemOverlay");
    dialog.setComponentID ("dialog");
    about.setComponentID ("aboutPanel");

    // Children, bottom to top (the tooltip window added itself first).
    setLookAndFeel (&lookAndFeel);
    addAndMakeVisible (sections);
    statusTip.setComponentID ("statusTip");
    addAndMakeVisible (statusTip);
    // The drawers, like the overlay, the dialog and the about panel below, are added without being
    // made visible; each is shown when it is opened.
    addChildComponent (scopeArea);
    addChildComponent (libraryDrawer);
    for (auto* c : std::initializer_list<juce::Component*> { &logo, &infoButton, &presetGroup, &readButton,
                                                             &systemButton, &scopeButton, &libraryButton,
                                                             &undoButton, &redoButton })
        addAndMakeVisible (c);
    addChildComponent (systemOverlay);
    addChildComponent (dialog);
    addChildComponent (about);

    logo.placement = juce::RectanglePlacement (juce::RectanglePlacement::xLeft | juce::RectanglePlacement::yMid);

    // Commands.
    logo.onDoubleClick = [this] { if (onResetScale != nullptr) onResetScale(); };
    infoButton.onClick = [this] { openAbout(); };
    // The click only raises a flag for the sync engine and returns, so the window doesn't wait for
    // the amp.
    readButton.onClick = [this]
    {
        readButton.startSpin();
        sync.readNamesRequested = true;
    };
    systemButton.onClick = [this] { toggleSystem(); };
    scopeButton.onClick = [this] { setScopesShown (! scopesShown); };
    selector.onReselect = [this] { reselectPreset(); };
    nameField.onCommit = [this] (const juce::String& name)
    {
        recorder.rename (name);   // one step; a renamed sound counts as edited
        layoutPresetGroup();
    };
    // The name field has another width while it is edited, so the group is laid out again when
    // editing starts or ends.
    nameField.onEditingChanged = [this] { layoutPresetGroup(); };
    nameField.onRefused = [this] (const juce::String& note)
    {
        // What the name field left out is said on the status line for a while, as a refusal is.
        statusNote = note;
        refusalShownUntil = juce::Time::getMillisecondCounterHiRes() + 3000.0;
        // Forgets what was painted last, so that updateState() repaints the strip even when an
        // earlier note is still showing and neither the state nor refusalShown changes.
        paintedState = -1;
        updateState();
    };
    presetGroup.saveFileButton.onClick = [this] { saveFile(); };
    presetGroup.openFileButton.onClick = [this] { openFile(); };
    presetGroup.saveToAmpButton.onClick = [this] { askSaveToAmp(); };
    libraryButton.onClick = [this] { showLibrary (! libraryShown); };
    // Updated at once and not at the next timer tick, which may be a tenth of a second away.
    undoButton.onClick = [this] { recorder.undo(); updateState(); };
    redoButton.onClick = [this] { recorder.redo(); updateState(); };
    presetGroup.compareButton.onClick = [this] { recorder.setComparing (! recorder.isComparing()); updateState(); };
    setWantsKeyboardFocus (true);   // the undo keys, wherever the user clicked
    libraryDrawer.onClose = [this] { showLibrary (false); };

    // The overlay can close itself, so the button's state is set back here, without a notification
    // that would act as another click.
    systemOverlay.onClose = [this] { systemButton.setToggleState (false, juce::dontSendNotification); };
    systemOverlay.onBackUp = [this]
    {
        chooseFile (true, "Back up the amp", "*.thrl6a", "THR30II backup.thrl6a",
                    [this] (const juce::File& f) { backUp (f); });
    };
    systemOverlay.onRestore = [this]
    {
        chooseFile (false, "Restore the amp", "*.thrl6a", {}, [this] (const juce::File& f) { askRestore (f); });
    };

    const auto font = statusFont();
    // The width of the widest status text, the refusal included, is reserved once; the preset
    // group is placed after it and so doesn't move when the text changes.
    for (auto state : { stateConnected, 1, stateInUseElsewhere })
        statusWidth = juce::jmax (statusWidth, textWidth (font, statusText (state)));
    statusWidth = juce::jmax (statusWidth, textWidth (font, refusedText()));

    {
        // The name is copied under the lock and the lock is released before the field is touched,
        // so no component code runs while the engine's lock is held.
        juce::String name;
        {
            const std::lock_guard<std::mutex> guard (sync.lock);
            name = sync.currentPresetName;
        }
        nameField.setText (name, juce::dontSendNotification);
    }

    addTuner();
    updateState();
    // The first setSize() runs resized(), so it comes after all children exist and statusWidth is
    // measured.
    setSize (1100, baseHeight);
    startTimerHz (10);
}

AmbyControlPanel::~AmbyControlPanel()
{
    // The key listener and the look and feel are members of this panel. Both are detached here,
    // before the members are destroyed, so that no component is left pointing at them.
    removeKeyListener (&setListStrip);
    // Tells the processor that nobody reads the scope data any more, whether the scopes or the
    // tuner had asked for it.
    processor.scopeEnabled.store (false, std::memory_order_release);
    stopTimer();
    libraryDrawer.closed();
    setLookAndFeel (nullptr);
    fileChooser.reset();
}

int AmbyControlPanel::linkState() const
{
    return (int) sync.getLink().state.load();
}

//==============================================================================
void AmbyControlPanel::resized()
{
    const auto w = baseWidth();

    infoButton.setBounds (w - 37, 24, 17, 17);
    const auto natural = logo.bounds;
    // The width follows from the drawing's proportions at a height of 31.68: a drawing of 200 × 50
    // gets 127. A drawing without height gets 0, which avoids a division by zero.
    const auto logoWidth = natural.getHeight() > 0.0f
                               ? juce::roundToInt (natural.getWidth() / natural.getHeight() * 31.68f) : 0;
    logo.setBounds (20, 17, logoWidth, 32);
    titleArea = { 20, 18, w - 71, 30 };
    statusTip.setBounds (40, 64, statusWidth, 26);
    // Places are counted from the right edge, so the buttons move outwards when a drawer widens
    // the panel. They stand 40 apart, with a wider step of 52 between the library and redo.
    scopeButton.setBounds (w - 74, 64, 34, 26);
    systemButton.setBounds (w - 114, 64, 34, 26);
    readButton.setBounds (w - 154, 64, 34, 26);
    libraryButton.setBounds (w - 194, 64, 34, 26);
    redoButton.setBounds (w - 246, 64, 34, 26);
    undoButton.setBounds (w - 286, 64, 34, 26);
    layoutTuner();
    // Has to come after the undo button is placed, because the group's right limit is taken from
    // that button.
    layoutPresetGroup();

    sections.setBounds (0, 0, 1100, baseHeight);
    ampZone.setBounds (20, 112, 1060, 238);
    for (size_t i = 0; i < effectZones.size(); ++i)
    {
        // Both edges are rounded, not the width, so rounding errors don't add up. Zone 0 runs from
        // 20 to 222 (222.4) and zone 1 from 234 (234.4) to 437 (436.8): the widths are 202 and
        // 203, the gap stays 12.
        const auto left = 20.0f + 214.4f * (float) i;
        const auto x = juce::roundToInt (left);
        effectZones[i]->setBounds (x, 362, juce::roundToInt (left + 202.4f) - x, 298);
    }

    // The scopes take whatever the base width leaves, with a margin of 20: 1092 + (w - 1112) = w -
    // 20. The library beside them has a fixed width.
    scopeArea.setBounds (1092, 112, w - 1112, 548);
    libraryDrawer.setBounds (1092, 112, 398, 548);
    systemOverlay.setBounds (0, 54, 1100, 626);
    dialog.setBounds (0, 0, w, baseHeight);
    about.setBounds (0, 0, w, baseHeight);
}

void AmbyControlPanel::layoutPresetGroup()
{
    // The group stands where it would centre a name of the field's editing width without the
    // mark, whatever the name is now: the preset numbers keep their place under the mouse while
    // the name changes. What follows the name moves with it; a name too long for the room left
    // before the undo buttons ends in an ellipsis.
    const auto left = statusWidth + 40;
    const auto right = undoButton.getX() - 16;
    const auto reference = presetGroup.fixedWidth (false) + ambyui::NameField::editingWidth;
    // With a status width of 200, left is 240; at a base width of 1100 the undo button starts at
    // 814, so right is 798. A reference width of 400 then leaves 158, half of it on each side, and
    // x is 319. When room is short, the group keeps at least 16 from the status text.
    const auto x = left + juce::jmax (16, (right - left - reference) / 2);
    presetGroup.setNameRoom (right - x - presetGroup.fixedWidth (presetGroup.isMarkShown()));
    presetGroup.setBounds (x, 64, presetGroup.idealWidth(), 31);
    presetGroup.resized();   // the name field's width may have changed without the group's
}

void AmbyControlPanel::paint (juce::Graphics& g)
{
    const auto w = baseWidth();
    g.fillAll (corla::Palette::background);

    g.setFont (corla::Fonts::regular (14.625f).withExtraKerningFactor (0.12f));
    g.setColour (corla::Palette::text);
    g.drawText ("AMBY CONTROL", titleArea, juce::Justification::centredRight, false);

    g.setColour (ambyui::Colours::zone);
    g.fillRoundedRectangle (juce::Rectangle<float> (20.0f, 54.0f, (float) (w - 40), 46.0f), 8.0f);

    const auto state = linkState();
    // Three cases: a note from the name field is shown as it is, a refusal without a note gets the
    // standard text, and otherwise the link state is told.
    const bool noted = refusalShown && statusNote.isNotEmpty();
    const auto text = noted ? statusNote : refusalShown ? refusedText() : statusText (state);
    const auto colour = refusalShown ? statusColour (1) : statusColour (state);
    const auto font = statusFont();
    g.setFont (font);
    g.setColour (colour);
    // A note can be longer than the reserved width, so the box reaches to 8 pixels before the
    // preset group: 40 + (x - 48) = x - 8.
    g.drawText (text, juce::Rectangle<int> (40, 64, juce::jmax (statusWidth + 40, presetGroup.getX() - 48), 26),
                juce::Justification::centredLeft, false);

    // The symbol belongs to the connection and is left out beside a note. Scaled by 1.1875 its
    // 16-unit box is 19 pixels wide, and it starts 8 pixels after the text.
    if (connected && ! noted)
    {
        const auto tw = font.getStringWidthFloat (text);
        paintUsbSymbol (g, juce::AffineTransform::scale (1.1875f).translated (40.0f + tw + 8.0f, 67.5f));
    }
}

//==============================================================================
void AmbyControlPanel::updateState()
{
    // Read once, so that every decision in this call rests on the same state even if the link
    // changes meanwhile.
    const auto state = linkState();

    // The port's problem is only asked for while there is no connection to explain it away; in the
    // two other states the tip is emptied.
    if (const auto tip = state == stateConnected || state == stateInUseElsewhere ? juce::String()
                                                                                  : sync.getLink().portProblem();
        tip != statusTip.getTooltip())
        statusTip.setTooltip (tip);

    if (const auto now = state == stateConnected; now != connected)
    {
        connected = now;
        repaint();
    }

    if (const auto now = state == stateInUseElsewhere; now != usedElsewhere)
    {
        usedElsewhere = now;
        // While another instance has the amp, the sections and the presets are dimmed to 97 / 255,
        // about 38 percent, disabled, and closed to the mouse, their children included. The
        // containers themselves never take clicks in either state.
        for (auto* c : std::initializer_list<juce::Component*> { &sections, &presetGroup })
        {
            c->setAlpha (usedElsewhere ? (float) dimmedAlpha / 255.0f : 1.0f);
            c->setEnabled (! usedElsewhere);
            c->setInterceptsMouseClicks (false, ! usedElsewhere);
        }
        repaint();
    }

    const auto busy = sync.operationInProgress();
    // Saving needs the connection, since the sound is read from the amp or stored in it. Opening a
    // file is held back only by a running or settling operation.
    presetGroup.saveFileButton.setEnabled (! busy && connected);
    presetGroup.saveToAmpButton.setEnabled (! busy && connected);
    presetGroup.openFileButton.setEnabled (! busy);
    // A settling operation waits for a full read, which a read or a reselection starts: only an
    // operation that runs holds them back.
    readButton.setEnabled (! sync.busy && connected);

    auto& selector = presetGroup.selector;
    if (const auto marked = sync.modified.load(); marked != selector.isMarked())
        selector.setMarked (marked);   // repaints itself
    showHistory();

    auto& nameField = presetGroup.nameField;
    // A name being typed is left alone; otherwise the next tick would replace it with the engine's
    // name.
    if (! nameField.isBeingEdited())
    {
        juce::String name;
        {
            const std::lock_guard<std::mutex> guard (sync.lock);
            name = sync.currentPresetName;
        }
        if (nameField.getText() != name)
        {
            nameField.setText (name, juce::dontSendNotification);
            layoutPresetGroup();
        }
        // The full name is offered as a tip only when the field is too narrow to show it.
        nameField.setTooltip (nameField.getWidth() < nameField.getIdealWidth() ? name : juce::String());
    }

    // The status line shows the link state: the strip is redrawn when that changes (a repaint ten
    // times a second of an unchanged strip would cost an idle editor more than everything else).
    // For three seconds after the amplifier refused a change, the status line says so; the
    // engine has meanwhile read back what the amplifier kept.
    const auto now = juce::Time::getMillisecondCounterHiRes();
    // The engine counts refusals and this panel remembers the count it last saw. If the count is 2
    // when the editor opens, it is only noted; when it becomes 3, the message starts. Several
    // refusals between two ticks give one message.
    if (const int refused = sync.refusals.load(); refused != seenRefusals)
    {
        if (seenRefusals >= 0)   // not those from before the editor opened
        {
            refusalShownUntil = now + 3000.0;
            statusNote.clear();   // the amp's refusal is the newer news
        }
        seenRefusals = refused;
    }
    // A note from the name field shows without a connection too, while the amp's refusal is shown
    // only as long as the link is up.
    const bool refusal = (connected || statusNote.isNotEmpty()) && now < refusalShownUntil;
    // Cleared when its time is over, so that a later refusal by the amp doesn't bring up the old
    // note.
    if (! refusal && now >= refusalShownUntil)
        statusNote.clear();
    // While the panel has no size, as at the constructor's first call, nothing is marked as
    // painted, so a later tick still draws the strip.
    if ((state != paintedState || refusal != refusalShown) && getHeight() > 54 && ! getLocalBounds().isEmpty())
    {
        paintedState = state;
        refusalShown = refusal;
        repaint (0, 54, juce::jmin (getWidth(), baseWidth()), juce::jmin (getHeight() - 54, 46));
    }
}

// Runs with every updateState(), so each tip is compared with the one shown and set only when it
// differs.
void AmbyControlPanel::showHistory()
{
    undoButton.setEnabled (recorder.canUndo());
    redoButton.setEnabled (recorder.canRedo());

    auto title = [this] (const char* verb, SoundHistory::Step const* step)
    {
        // Without a step the tip is the bare verb. A step that replaced the whole sound has its
        // description quoted, as a name; other descriptions follow the verb as they are.
        if (step == nullptr)
            return juce::String (verb);
        const auto what = recorder.describe (*step);
        return juce::String (verb) + " " + (step->kind == SoundHistory::Kind::whole ? ambyui::quoted (what) : what);
    };
    if (const auto t = title ("Undo", recorder.nextUndo()); t != undoButton.getTooltip())
        undoButton.setTooltip (t);
    if (const auto t = title ("Redo", recorder.nextRedo()); t != redoButton.getTooltip())
        redoButton.setTooltip (t);

    // The mark and the compare beside it, while the sound is edited or being compared.
    const auto comparing = recorder.isComparing();
    // Comparing counts as well as modified: the compare button is the way back to the edited sound
    // and must not vanish while the stored one plays.
    const auto shown = sync.modified.load() || comparing;
    if (shown != presetGroup.isMarkShown())
    {
        presetGroup.setMarkShown (shown);
        layoutPresetGroup();
    }
    // The tips below belong to hidden components from here on, and are brought up to date when the
    // mark shows again.
    if (! shown)
        return;

    StoredSound stored;
    {
        const std::lock_guard<std::mutex> guard (sync.lock);
        stored = sync.storedSound;
    }
    // Gives the file's quoted name for a sound that came from a file, else for example "preset 3
    // as stored"; both tips below are built from it.
    const auto what = stored.fromFile() ? ambyui::quoted (stored.file.getFileName())
                                        : "preset " + juce::String (stored.preset) + " as stored";
    const auto markTip = "Edited: differs from " + what;
    if (markTip != presetGroup.editedMark.getTooltip())
        presetGroup.editedMark.setTooltip (markTip);

    auto& compare = presetGroup.compareButton;
    compare.setEnabled (recorder.canCompare());
    compare.setToggleState (comparing, juce::dontSendNotification);
    const auto compareTip = comparing ? juce::String ("Back to the edited sound") : "Compare: play " + what;
    if (compareTip != compare.getTooltip())
        compare.setTooltip (compareTip);
}

bool AmbyControlPanel::keyPressed (const juce::KeyPress& key)
{
    using juce::ModifierKeys;
    // Command on macOS and Ctrl elsewhere. Redo has two keys, with shift and Z or with Y.
    const auto command = ModifierKeys::commandModifier;

    if (key == juce::KeyPress ('z', command, 0))
        recorder.undo();
    else if (key == juce::KeyPress ('z', command | ModifierKeys::shiftModifier, 0) || key == juce::KeyPress ('y', command, 0))
        recorder.redo();
    else
        return false;

    updateState();
    return true;
}

void AmbyControlPanel::timerCallback()
{
    updateState();

    // The rest is needed only while the dialog serves as a progress box; a question or a message
    // in it must not be overwritten by progress text.
    if (! (dialog.isVisible() && dialog.progressMode))
        return;

    std::optional<AmpSync::Progress> report;
    {
        const std::lock_guard<std::mutex> guard (sync.lock);
        report = sync.progress;
    }
    // Before the engine has made a report, the text and the bar stay as they were set when the box
    // opened.
    if (report)
        dialog.setProgress (report->text, report->fraction);
}

//==============================================================================
void AmbyControlPanel::chooseFile (bool save, const juce::String& title, const juce::String& patterns,
                                   const juce::String& defaultName, FileCompletion onChosen)
{
    auto& folder = startFolder();
    // A sound's name may hold characters that a file name can't, so they are removed from the
    // proposal.
    const auto initial = defaultName.isEmpty() ? folder
                                               : folder.getChildFile (juce::File::createLegalFileName (defaultName));
    const auto filePatterns = patterns.trim().isEmpty() ? juce::String ("*") : patterns;

    juce::Component::SafePointer<AmbyControlPanel> safe (this);
    // Both ways of choosing end here. An empty file stands for cancelling and leaves the start
    // folder and the caller untouched; onChosen runs only while the panel exists, so callers may
    // capture this in it.
    auto finish = [safe, onChosen = std::move (onChosen)] (const juce::File& file)
    {
        if (safe == nullptr || file == juce::File())
            return;   // the window closed meanwhile, or the user cancelled
        startFolder() = file.getParentDirectory();
        if (onChosen != nullptr)
            onChosen (file);
    };

    if (auto& override = fileDialogOverride())
    {
        override ({ save, title, filePatterns, initial }, std::move (finish));
        return;
    }

    // Kept in a member because launchAsync() returns at once and the chooser has to live until the
    // user answers. A new chooser replaces the one before.
    fileChooser = std::make_unique<juce::FileChooser> (title, initial, filePatterns, true);
    const auto chooserFlags = save ? juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                                  | juce::FileBrowserComponent::warnAboutOverwriting
                            : juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;

    fileChooser->launchAsync (chooserFlags, [finish] (const juce::FileChooser& chooser)
    {
        for (auto const& url : chooser.getURLResults())
            if (url.isLocalFile())
            {
                finish (url.getLocalFile());
                return;
            }
        // Reached when there is no local file among the results, as after a cancel; finish() then
        // does nothing.
        finish ({});
    });
}

AmbyControlPanel::Completion AmbyControlPanel::reportFailure (const juce::String& title)
{
    juce::Component::SafePointer<AmbyControlPanel> safe (this);
    // The callback may come after the window has closed. A successful result has an empty message,
    // so the dialog appears only for failures.
    return [safe, title] (juce::Result const& result)
    {
        if (safe != nullptr && result.getErrorMessage().isNotEmpty())
            safe->dialog.showMessage (title, result.getErrorMessage());
    };
}

// Opens the box, then calls start with the callback that ends it. start returns whether the
// operation began; if it did not, no callback will come to close the box, so it is closed here.
void AmbyControlPanel::runWithProgress (const juce::String& title, std::function<bool (Completion)> start)
{
    dialog.open (title, {}, {}, nullptr, nullptr, "CANCEL");
    dialog.progressMode = true;
    dialog.progress = 0.0f;
    // The box offers no way to stop, so it stays until done is called.
    dialog.cancelButton.setVisible (false);
    dialog.repaint();

    juce::Component::SafePointer<AmbyControlPanel> safe (this);
    auto done = [safe, title] (juce::Result const& result)
    {
        if (safe == nullptr)
            return;
        // A failure turns the progress box into a message that the user closes; success closes it
        // without a word.
        if (result.getErrorMessage().isNotEmpty())
            safe->dialog.showMessage (title, result.getErrorMessage());
        else
            safe->dialog.close();
    };

    if (! start (done))
        dialog.close();
}

//==============================================================================
void AmbyControlPanel::openAbout()
{
    about.open();   // on its first page, in front, with the keyboard focus
}

void AmbyControlPanel::toggleSystem()
{
    // The overlay's visibility decides, not the button's state, so the two agree again after the
    // overlay has closed itself.
    const auto opening = ! systemOverlay.isVisible();
    systemButton.setToggleState (opening, juce::dontSendNotification);

    if (opening)
    {
        systemOverlay.setVisible (true);
        // Asks for the amp's settings first and then shows what is known; the overlay's timer,
        // four times a second, goes on from a count of zero.
        sync.readSystem();
        systemOverlay.refresh();
        systemOverlay.ticks = 0;
        systemOverlay.startTimerHz (4);
        // JUCE expects a component to be on screen before it takes the keyboard focus, which isn't
        // so while the editor has no window.
        if (systemOverlay.isShowing())
            systemOverlay.grabKeyboardFocus();
    }
    else
    {
        systemOverlay.close();
    }
}

void AmbyControlPanel::setScopesShown (bool shown)
{
    // Asking for what is already so must change nothing, or the window would be resized and the
    // scopes started again.
    if (shown == scopesShown)
        return;

    // hideTuner() leaves the width alone; the one call of baseWidthChanged() at the end covers
    // both changes. It also stores scopeEnabled as false here, which the store below then turns
    // on.
    if (shown)
        hideTuner();
    scopesShown = shown;
    scopeButton.setToggleState (scopesShown, juce::dontSendNotification);
    processor.scopeEnabled.store (scopesShown, std::memory_order_release);
    scopeArea.setVisible (scopesShown);

    if (scopesShown)
    {
        scopeArea.startScopes();
        if (libraryShown)
        {
            // One drawer at a time: the scopes take the library's place.
            libraryShown = false;
            // Done by hand and not through showLibrary (false), which would resize the window once
            // more in between.
            libraryButton.setToggleState (false, juce::dontSendNotification);
            libraryDrawer.setVisible (false);
            libraryDrawer.closed();
        }
    }
    else
    {
        scopeArea.stopScopes();
    }

    baseWidthChanged();
}

void AmbyControlPanel::showLibrary (bool shouldShow)
{
    if (shouldShow == libraryShown)
        return;

    // As with the scopes, the tuner goes first without a resize, so the window takes its new width
    // in one step.
    if (shouldShow)
        hideTuner();
    if (shouldShow && scopesShown)
    {
        // The library takes the scopes' place.
        scopesShown = false;
        scopeButton.setToggleState (false, juce::dontSendNotification);
        processor.scopeEnabled.store (false, std::memory_order_release);
        scopeArea.setVisible (false);
        scopeArea.stopScopes();
    }

    libraryShown = shouldShow;
    libraryButton.setToggleState (libraryShown, juce::dontSendNotification);
    libraryDrawer.setVisible (libraryShown);
    baseWidthChanged();

    // The drawer is told last, when it is already visible and the panel has its new width.
    if (libraryShown)
        libraryDrawer.opened();
    else
        libraryDrawer.closed();
}

void AmbyControlPanel::addTuner()
{
    tunerButton.setComponentID ("tunerButton");
    tunerView.setComponentID ("tunerView");
    // An index one above another child's places the component directly in front of it. The tuner
    // view thus stays beneath the system overlay and the dialog, which were added later.
    addAndMakeVisible (tunerButton, getIndexOfChildComponent (&libraryButton) + 1);
    addChildComponent (tunerView, getIndexOfChildComponent (&libraryDrawer) + 1);
    tunerButton.onClick = [this] { showTuner (! tunerShown); };

    // The set list's entry in the header; its keys wherever the panel hears them.
    setListStrip.setComponentID ("setListStrip");
    addChildComponent (setListStrip, getIndexOfChildComponent (&tunerButton) + 1);
    setListStrip.setVisible (false);
    setListStrip.update();
    // The destructor removes this listener again; the two calls belong together.
    addKeyListener (&setListStrip);

    // The amp's alerts beside the status, after the USB symbol of "connected".
    ampAlerts.setComponentID ("ampAlerts");
    addChildComponent (ampAlerts, getIndexOfChildComponent (&setListStrip) + 1);
}

SetListPlayer& AmbyControlPanel::setListPlayer()
{
    return processor.getSetListPlayer();
}

void AmbyControlPanel::layoutTuner()
{
    // The things for playing live stand in the header: the set list's steps in its middle, the
    // tuner's button before the title (the preset strip is full).
    const auto titleWidth = juce::roundToInt (corla::Fonts::regular (14.625f).withExtraKerningFactor (0.12f).getStringWidthFloat ("AMBY CONTROL"));
    // The title ends at w - 51. Left of it come a gap of 16 and the button's own 34: with a base
    // width of 1100 and a title of 140, the button starts at 859.
    tunerButton.setBounds (baseWidth() - 51 - titleWidth - 16 - 34, 20, 34, 26);
    setListStrip.setBounds ((baseWidth() - 360) / 2, 20, 360, 26);   // the header's middle, free of the strip's controls
    const auto connectedWidth = juce::roundToInt (statusFont().getStringWidthFloat (statusText (stateConnected)));
    // The USB symbol takes 8 + 19 = 27 pixels after the text, so an offset of 30 leaves 3 between
    // it and the alerts.
    ampAlerts.setBounds (40 + connectedWidth + 30, 66, AmpAlerts::width, 22);   // after the USB symbol
    tunerView.setBounds (1092, 112, 398, 548);
}

// Doesn't resize the panel: the caller does, after it has decided what takes the tuner's place.
void AmbyControlPanel::hideTuner()
{
    if (! tunerShown)
        return;
    tunerShown = false;
    tunerButton.setToggleState (false, juce::dontSendNotification);
    tunerView.stop();
    tunerView.setVisible (false);
    // The scopes and the tuner share this switch, so it falls back to what the scopes need and
    // isn't simply turned off.
    processor.scopeEnabled.store (scopesShown, std::memory_order_release);
}

void AmbyControlPanel::showTuner (bool shouldShow)
{
    if (shouldShow == tunerShown)
        return;
    if (! shouldShow)
    {
        hideTuner();
        baseWidthChanged();
        return;
    }

    // The tuner takes the drawer's place; it reads the ring the scopes read.
    if (scopesShown)
    {
        scopesShown = false;
        scopeButton.setToggleState (false, juce::dontSendNotification);
        scopeArea.setVisible (false);
        scopeArea.stopScopes();
    }
    if (libraryShown)
    {
        libraryShown = false;
        libraryButton.setToggleState (false, juce::dontSendNotification);
        libraryDrawer.setVisible (false);
        libraryDrawer.closed();
    }
    tunerShown = true;
    tunerButton.setToggleState (true, juce::dontSendNotification);
    // The data is switched on before the tuner starts to read it.
    processor.scopeEnabled.store (true, std::memory_order_release);
    tunerView.setVisible (true);
    tunerView.start();
    baseWidthChanged();
}

void AmbyControlPanel::baseWidthChanged()
{
    // The panel takes its new width first, which lays out its children, and then tells its owner,
    // whose handler finds the panel already at that size.
    setSize (baseWidth(), baseHeight);
    if (onBaseWidthChanged != nullptr)
        onBaseWidthChanged();
}

void AmbyControlPanel::reselectPreset()
{
    // The entry for the preset may be null, in which case there is nothing to reload.
    auto* preset = sync.slotParameters[ambyc::preset];
    if (preset == nullptr)
        return;

    // The parameter holds a value from 0 to 1, converted here to the preset number; a number below
    // 1 means that no preset is chosen.
    const auto slot = juce::roundToInt (preset->convertFrom0to1 (preset->getValue()));
    if (slot >= 1 && ! sync.busy && linkState() == stateConnected)
    {
        // Announced before the reload, so that the settings that then come in are taken together
        // and not as separate steps.
        recorder.wholeSoundComing();   // the preset as stored is one step
        sync.reloadPreset();
    }
}

void AmbyControlPanel::saveFile()
{
    // The name and the sound are both taken at the click; the file is chosen after. A preset change
    // on the amp while the chooser is open changes neither.
    juce::Component::SafePointer<AmbyControlPanel> safe (this);
    // Three stages, each started by the one before: read the sound, choose the file, write it. The
    // values are captured by copy because this method has long returned when the later ones run.
    sync.readCurrentSound ([safe] (juce::Result const& read, AmpSync::NamedSound const& sound)
    {
        if (safe == nullptr)
            return;
        if (read.failed())
        {
            safe->reportFailure ("SAVE PRESET") (read);
            return;
        }

        safe->chooseFile (true, "Save preset to file", "*.thrl6p", sound.name + ".thrl6p",
                          [safe, sound] (const juce::File& chosen)
        {
            // A sound without a name is called after the chosen file.
            const auto name = sound.name.isNotEmpty() ? sound.name : chosen.getFileNameWithoutExtension();
            // The extension is set whatever was typed, so "Lead" is written as Lead.thrl6p.
            const auto written = thr::writePresetFile (chosen.withFileExtension ("thrl6p"), name, sound.tone);
            if (safe != nullptr)
                safe->reportFailure ("SAVE PRESET") (written);
        });
    });
}

void AmbyControlPanel::openFile()
{
    chooseFile (false, "Open preset file", "*.thrl6p", {}, [this] (const juce::File& chosen)
    {
        const auto result = sync.openPresetFile (chosen);
        if (result.failed())
        {
            const auto text = result.getErrorMessage().isNotEmpty() ? result.getErrorMessage()
                                                                    : juce::String ("Unknown Error");
            dialog.showMessage ("OPEN PRESET", text);
        }
    });
}

void AmbyControlPanel::askSaveToAmp()
{
    juce::String current;
    {
        const std::lock_guard<std::mutex> guard (sync.lock);
        current = sync.currentPresetName;
    }
    // The empty var says that the sound to store is the one now on the amp; a sound from the
    // library comes with its tone.
    askSaveToAmp (current, juce::var());
}

void AmbyControlPanel::askSaveToAmp (const juce::String& name, const juce::var& tone)
{
    juce::StringArray names;
    {
        const std::lock_guard<std::mutex> guard (sync.lock);
        for (auto const& n : sync.presetNames)
            names.add (n);
    }
    // The selector counts from 1 and the dialog's choices from 0, hence the i + 1 and current - 1
    // below.
    const int current = presetGroup.selector.getSelected();   // 1…5, or 0 for none
    const bool edited = sync.modified.load();

    // Where the sound comes from, said when a slot carries its name: "Lead" from the library and
    // the "Lead" of preset 3 are not the same sound.
    auto source = ambyui::quoted (name);
    // Case is ignored, so "lead" and "Lead" count as the same name and the question says where the
    // sound comes from.
    if (names.contains (name, true))
    {
        if (! tone.isVoid())
            source << " from the library";
        else if (current > 0)
            source << " from preset " << current << (edited ? ", as edited" : "");
    }

    juce::Component::SafePointer<AmbyControlPanel> safe (this);
    // Choosing a slot leads to a confirmation, and only that one writes. The callbacks hold copies
    // of the name, the tone and the source, so the question and the stored sound stay those of the
    // click even if the amp's preset changes meanwhile.
    dialog.open ("SAVE TO AMP", "Choose a slot for " + ambyui::quoted (name), names, nullptr,
                 [safe, name, names, tone, source] (int i)
                 {
                     if (safe == nullptr)
                         return;
                     const auto slotName = juce::isPositiveAndBelow (i, names.size()) ? names[i] : juce::String();
                     safe->dialog.showConfirm ("SAVE TO AMP",
                                               "Replace preset " + juce::String (i + 1) + " " + ambyui::quoted (slotName)
                                                   + "\nwith " + source + "?",
                                               "REPLACE",
                                               [safe, i, name, tone]
                                               {
                                                   if (safe == nullptr)
                                                       return;
                                                   // The sound on the amp only needs storing, so this
                                                   // way goes without a progress box and reports just a
                                                   // failure.
                                                   if (tone.isVoid())
                                                   {
                                                       safe->recorder.soundStored();   // the same sound, now stored
                                                       safe->sync.saveToAmp (i, name, safe->reportFailure ("SAVE TO AMP"));
                                                       return;
                                                   }
                                                   // A library sound is written setting by setting before it is
                                                   // stored: that takes a while, behind the progress box.
                                                   safe->runWithProgress ("SAVE TO AMP", [safe, i, name, tone] (Completion done)
                                                   {
                                                       // Checked again because an operation may have begun
                                                       // while the question was open; false makes
                                                       // runWithProgress() close its box.
                                                       if (safe == nullptr || safe->sync.operationInProgress())
                                                           return false;
                                                       safe->recorder.wholeSoundComing();   // a library sound comes onto the amp
                                                       safe->sync.saveSoundToAmp (i, name, tone, std::move (done));
                                                       return true;
                                                   });
                                                   // Fills the text that runWithProgress() left empty,
                                                   // until the timer brings the engine's first report.
                                                   safe->dialog.setProgress ("Storing " + ambyui::quoted (name) + " in preset "
                                                                                 + juce::String (i + 1) + juce::String (juce::CharPointer_UTF8 ("\xe2\x80\xa6")),
                                                                             0.0f);
                                               });
                 },
                 "CANCEL");
    // Marks the slot of the current preset: preset 3 marks choice 2. With no preset chosen,
    // current - 1 is -1 and nothing is marked.
    if (juce::isPositiveAndBelow (current - 1, names.size()))
        dialog.markChoice (current - 1);
}

void AmbyControlPanel::backUp (const juce::File& file)
{
    const auto target = file.withFileExtension ("thrl6a");
    // The engine's answer whether the backup began is passed on, so a refused start closes the box
    // again.
    runWithProgress ("BACK UP", [this, target] (Completion done) { return sync.backUp (target, std::move (done)); });
}

void AmbyControlPanel::askRestore (const juce::File& file)
{
    // The file is checked whole before the question, so that the question can list what it holds
    // and what is restored is what was shown.
    std::vector<thr::SetlistPreset> presets;
    // On a failure only the message is shown, and the amp's presets stay as they are.
    if (const auto r = thr::readBackupFile (file, presets); r.failed())
    {
        dialog.showMessage ("RESTORE", r.getErrorMessage());
        return;
    }
    askRestorePresets (ambyui::quoted (file.getFileName()), std::move (presets));
}

void AmbyControlPanel::askRestorePresets (const juce::String& what, std::vector<thr::SetlistPreset> presets)
{
    // The question shows what will happen: which sound goes into which preset, in place of what.
    std::array<juce::String, 5> now;
    {
        const std::lock_guard<std::mutex> guard (sync.lock);
        now = sync.presetNames;
    }
    auto text = "Replace all the presets of the amp\nwith " + what + "?\n";
    // Stops at the shorter of the two lists, so a backup with fewer than five presets gives fewer
    // lines. A line reads like: 1, the new name, "in place of", the name there now.
    for (size_t i = 0; i < presets.size() && i < now.size(); ++i)
        text << "\n" << (int) i + 1 << "  " << ambyui::quoted (presets[i].name) << "  in place of  "
             << (now[i].isNotEmpty() ? ambyui::quoted (now[i]) : juce::String ("a preset not read yet"));

    juce::Component::SafePointer<AmbyControlPanel> safe (this);
    // The dialog's callback may be copied; the shared pointer makes the copies use one list and
    // keeps it alive until the restore has been started.
    auto shared = std::make_shared<std::vector<thr::SetlistPreset>> (std::move (presets));
    dialog.showConfirm ("RESTORE", text, "RESTORE",
                        [safe, shared]
                        {
                            if (safe != nullptr)
                                safe->runWithProgress ("RESTORE", [safe, shared] (Completion done)
                                                       { return safe->startWholeSound (safe->sync.restorePresets (*shared, std::move (done))); });
                        });
}

// Takes the answer of an operation that was just asked to start. The recorder is told only if it
// did start, or it would wait for a whole sound that never comes.
bool AmbyControlPanel::startWholeSound (bool started)
{
    if (started)
        recorder.wholeSoundComing();   // the restored sound is one step
    return started;
}
