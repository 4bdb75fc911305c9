#pragma once
// The whole content of the plug-in window, laid out at its base size (1100 × 680, or 1510 × 680
// while the scopes are shown) and scaled as a whole by the window. It owns every control: the
// header, the preset strip with the connection status, the amp and effect sections, the scopes, the
// system page, the dialog and the About page. It polls the link and the sync engine ten times a
// second and starts every command that goes beyond a single parameter.

#include "corla/AboutPanel.h"
#include "corla/InfoButton.h"
#include "corla/LocalTooltipWindow.h"
#include "corla/Logo.h"
#include "editor/AmpZone.h"
#include "editor/EffectZone.h"
#include "editor/LibraryDrawer.h"
#include "editor/PresetGroup.h"
#include "editor/AmpAlerts.h"
#include "editor/ScopeArea.h"
#include "editor/SetListStrip.h"
#include "editor/TunerView.h"
#include "editor/SystemOverlay.h"
#include "ui/Dialog.h"
#include "ui/IconButton.h"
#include "ui/LookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

class AmbyControlProcessor;
class AmpSync;
class SoundRecorder;

class AmbyControlPanel : public juce::Component,
                         public juce::Timer,
                         public LibraryDrawer::Host
{
public:
    using Completion = std::function<void (juce::Result const&)>;
    using FileCompletion = std::function<void (const juce::File&)>;

    explicit AmbyControlPanel (AmbyControlProcessor&);
    ~AmbyControlPanel() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;
    /** Ctrl+Z undoes, Ctrl+Shift+Z and Ctrl+Y redo (Cmd on macOS). */
    bool keyPressed (const juce::KeyPress&) override;

    /** Brings the status display and the enabled state of the controls in line with the link and
        the sync engine. */
    void updateState();

    /** Runs one file dialog and calls onChosen only when the user chose a file. */
    void chooseFile (bool save, const juce::String& title, const juce::String& patterns,
                     const juce::String& defaultName, FileCompletion onChosen) override;

    /** A completion that shows a failed result in the dialog under title. */
    Completion reportFailure (const juce::String& title);

    /** Runs a long operation behind the progress dialog. start gets the completion and returns
        whether the operation started. */
    void runWithProgress (const juce::String& title, std::function<bool (Completion)> start) override;

    /** Shows or hides the scopes, as the scope button does; the window widens or narrows at the
        same zoom. */
    void setScopesShown (bool shown);

    /** The save-to-amp dialog and its confirmation for the current sound under its name, or for a
        given sound (a library's) under the given name. */
    void askSaveToAmp();
    void askSaveToAmp (const juce::String& name, const juce::var& tone) override;
    void askRestore (const juce::File& file);
    /** The restore's confirmation and progress box for five presets given as they are: what names
        them in the question ("with <what>?"). */
    void askRestorePresets (const juce::String& what, std::vector<thr::SetlistPreset> presets) override;

    /** Opens or closes the sound library; it takes the drawer's place from the scopes. */
    void showLibrary (bool shouldShow);

    /** Opens or closes the tuner; it takes the drawer's place from the scopes or the library. */
    void showTuner (bool shouldShow);

    /** Whether a drawer (the scopes, the library or the tuner) widens the panel. */
    bool drawerShown() const noexcept { return scopesShown || libraryShown || tunerShown; }
    void backUp (const juce::File& file);

    /** What a file dialog is asked for. */
    struct FileRequest
    {
        bool save = false;
        juce::String title, patterns;
        juce::File initialFile;
    };

    /** Replaces the native file dialog for every panel while set (tests use it; users never). */
    static std::function<void (const FileRequest&, FileCompletion)>& fileDialogOverride();

    /** The folder file dialogs start in: the user's documents at first, then the folder of the
        last file chosen, shared by every panel of the process. */
    static juce::File& startFolder();

    /** The status text for a link state, and its colour. */
    static juce::String statusText (int linkState);
    /** What the status line says for a while after the amplifier refused a change. */
    static juce::String refusedText() { return "THR30II refused the change"; }
    /** Whether the status line says that now (or what the name field left out). */
    bool showsRefusal() const noexcept { return refusalShown; }
    /** What the status line says in the refusal's place, when the name field left letters out. */
    const juce::String& statusNoteShown() const noexcept { return statusNote; }
    static juce::Colour statusColour (int linkState);

    AmpSync& engine() override { return sync; }
    ambyui::Dialog& dialogBox() override { return dialog; }
    SetListPlayer& setListPlayer() override;

    std::function<void()> onBaseWidthChanged;
    std::function<void()> onResetScale;

    AmbyControlProcessor& processor;
    AmpSync& sync;
    SoundRecorder& recorder;
    ambyui::LookAndFeel lookAndFeel;
    corla::Logo logo;
    corla::InfoButton infoButton;
    PresetGroup presetGroup;
    ambyui::IconButton readButton;
    ambyui::IconButton systemButton;
    ambyui::IconButton scopeButton;
    ambyui::IconButton libraryButton;
    ambyui::IconButton undoButton;
    ambyui::IconButton redoButton;
    juce::Component sections;
    AmpZone ampZone;
    std::vector<std::unique_ptr<EffectZone>> effectZones;
    ScopeArea scopeArea;
    LibraryDrawer libraryDrawer;
    ambyui::IconButton tunerButton { ambyui::IconButton::Icon::tuner, "Tuner" };
    TunerView tunerView;
    SetListStrip setListStrip;
    AmpAlerts ampAlerts;
    SystemOverlay systemOverlay;
    ambyui::Dialog dialog;
    corla::AboutPanel about;
    corla::LocalTooltipWindow tooltipWindow;   // the panel's own tips (a host window has no other)
    /** Over the status line: why the amp cannot be reached, when the link knows (its tip). */
    struct StatusTip : juce::Component, juce::SettableTooltipClient
    {
    } statusTip;
    std::unique_ptr<juce::FileChooser> fileChooser;
    juce::Rectangle<int> titleArea;
    int statusWidth = 0;
    bool scopesShown = false;
    bool libraryShown = false;
    bool tunerShown = false;
    bool usedElsewhere = false;
    bool connected = false;

private:
    int paintedState = -1;   // the link state the status line last showed
    int seenRefusals = -1;            // the engine's refusal count the panel last looked at
    double refusalShownUntil = 0.0;   // when the status line goes back to the link state
    bool refusalShown = false;
    juce::String statusNote;          // shown in the refusal's place: what the name field left out
    int baseWidth() const noexcept { return drawerShown() ? 1510 : 1100; }
    void baseWidthChanged();
    /** The tuner's button and view: made, placed and hidden here, apart from the rest. */
    void addTuner();
    void layoutTuner();
    void hideTuner();
    int linkState() const;
    void layoutPresetGroup();
    void showHistory();
    /** Tells the history that an operation that started brings a whole new sound. */
    bool startWholeSound (bool started);
    void toggleSystem();
    void reselectPreset();
    void saveFile();
    void openFile();
    void openAbout();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AmbyControlPanel)
};
