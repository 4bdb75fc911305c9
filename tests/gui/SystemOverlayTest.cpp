// The system settings page on a real processor wired to the simulated amplifier: showing the amp's
// values without writing them back, the held knob, open menus and picks not yet sent that a refresh
// leaves alone, the battery gauge, edits through the real mouse path reaching the amp, the
// information row, closing, the back-up and restore buttons, the periodic re-read, and a picture of
// the page.
#include "corla/Palette.h"
#include "editor/SystemOverlay.h"
#include "ui/Colours.h"
#include "ui/LookAndFeel.h"
#include "tests/gui/WidgetHarness.h"
#include "tests/plugin/SyncHarness.h"

#include <gmock/gmock.h>

#include <cmath>
#include <limits>

using namespace lookprobe;
using namespace widgettest;
using synctest::SyncHarness;
using thr::SimulatedThr30;
using Req = thr::Thr30State::Request;

namespace
{
const juce::String dash = juce::String::fromUTF8 ("\xe2\x80\x94");

/** Where the panel puts the page: a 1100 × 680 panel in the plug-in's look, the page at y 54. */
struct Panel : juce::Component
{
    explicit Panel (AmbyControlProcessor& processor) : overlay (processor)
    {
        setLookAndFeel (&lookAndFeel);
        addChildComponent (overlay);
        overlay.setBounds (0, 54, 1100, 626);
        setSize (1100, 680);
    }

    ~Panel() override { setLookAndFeel (nullptr); }

    void paint (juce::Graphics& g) override { g.fillAll (corla::Palette::background); }

    /** Opens the page as the panel's system button does. */
    void open()
    {
        overlay.setVisible (true);
        overlay.sync.readSystem();
        overlay.refresh();
        overlay.ticks = 0;
        overlay.startTimerHz (4);
    }

    /** A point of a control of the page, in the panel's coordinates. */
    juce::Point<int> at (juce::Component& c, juce::Point<int> local)
    {
        return getLocalPoint (&c, local);
    }

    /** The middle of a labeled knob's drawing area. */
    juce::Point<int> knobCentre (ambyui::LabeledKnob& k) { return at (k.knob, { 40, 25 }); }

    FixedHue<ambyui::LookAndFeel> lookAndFeel { 0.58f };
    SystemOverlay overlay;
};

int countReceived (SimulatedThr30 const& amp, Req kind)
{
    int n = 0;
    for (auto const& r : amp.received())
        n += r.request == kind ? 1 : 0;
    return n;
}

int systemWrites (SimulatedThr30 const& amp) { return countReceived (amp, Req::SetSystem); }

uint32_t held (SimulatedThr30 const& amp, uint32_t id) { return amp.state().system.at (id); }

struct SystemPage : ::testing::Test
{
    /** A connected processor on the simulated amp (set up first by setUp) and the page on it. */
    void start (std::function<void (SimulatedThr30&)> const& setUp = {})
    {
        h = std::make_unique<SyncHarness> (setUp);
        ASSERT_TRUE (h->connect());
        panel = std::make_unique<Panel> (*h->processor);
    }

    AmpSync& sync() { return h->sync(); }
    SystemOverlay& page() { return panel->overlay; }
    SimulatedThr30& amp() { return *h->amp; }

    /** Asks the amp for every system value and waits until all answers are in. */
    void readAll()
    {
        const auto before = countReceived (amp(), Req::Transmitter);
        sync().readSystem();
        ASSERT_TRUE (testwait::pumpUntil ([&] { return countReceived (amp(), Req::Transmitter) > before; }));
        ASSERT_TRUE (h->settle());
    }

    /** Opens the page and waits for the amp's answers to the opening read, then shows them. The
        page's timer is stopped: the tests refresh and tick by hand. */
    void openAndRead()
    {
        panel->open();
        page().stopTimer();
        ASSERT_TRUE (testwait::pumpUntil ([&] { return countReceived (amp(), Req::Transmitter) > 0; }));
        ASSERT_TRUE (h->settle());
        page().refresh();
    }

    void setTable (uint32_t key, std::optional<double> value)
    {
        const std::lock_guard<std::mutex> g (sync().lock);
        if (value)
            sync().systemValues[key] = *value;
        else
            sync().systemValues.erase (key);
    }

    std::unique_ptr<SyncHarness> h;
    std::unique_ptr<Panel> panel;
};

/** The amp as a guitarist might have set it up. */
void realisticAmp (SimulatedThr30& amp)
{
    amp.modify ([] (thr::Thr30State& s)
    {
        s.system[2] = 90;                               // front light
        s.system[3] = 2;                                // wireless: manual
        s.system[4] = 6;                                // channel 6
        s.system[7] = 2;                                // V shaped
        s.system[8] = thr::floatBits (0.62f);           // balance
        s.system[9] = thr::floatBits (-4.32f);          // USB level
        s.system[12] = 2;                               // battery
        s.system[13] = 1;                               // record dry
        s.system[14] = 1;                               // focus
        s.system[15] = 1;                               // eco charging
        s.system[17] = 0;                               // no automatic power off
    });
}
} // namespace

//==============================================================================
TEST_F (SystemPage, RefreshShowsTheAmpAndWritesNothingBack)
{
    start (realisticAmp);

    // Before the amp has answered, the controls keep their start state.
    EXPECT_FALSE (page().isVisible());
    EXPECT_EQ (page().battery.level, -1);
    EXPECT_FALSE (page().channelBox.isEnabled());
    EXPECT_EQ (page().eqBox.getSelectedId(), 0);

    openAndRead();
    amp().clearLogs();
    page().refresh();

    EXPECT_EQ (page().ledKnob.knob.getValue(), 90.0);
    EXPECT_EQ (page().ledKnob.knob.getTextFromValue (page().ledKnob.knob.getValue()), "90");
    EXPECT_NEAR (page().blendKnob.knob.getValue(), 0.62, 1e-6);
    EXPECT_EQ (page().blendKnob.knob.getTextFromValue (page().blendKnob.knob.getValue()), "62");
    EXPECT_NEAR (page().usbOutKnob.knob.getValue(), -4.32, 1e-6);
    EXPECT_TRUE (page().tuningSwitch.right);
    EXPECT_TRUE (page().dryCheck.ticked);
    EXPECT_EQ (page().eqBox.getSelectedId(), 2);
    EXPECT_TRUE (page().wirelessSwitch.right);
    EXPECT_TRUE (page().channelBox.isEnabled());
    EXPECT_EQ (page().channelBox.getSelectedId(), 6);
    EXPECT_TRUE (page().ecoCheck.ticked);
    EXPECT_FALSE (page().autoOffCheck.ticked);
    EXPECT_EQ (page().battery.level, 3);

    // The amp goes back to automatic channel choice: the channel menu follows, nothing is sent.
    amp().modify ([] (thr::Thr30State& s) { s.system[3] = 1; s.system[17] = 1; s.system[13] = 0; });
    readAll();
    page().refresh();
    EXPECT_FALSE (page().wirelessSwitch.right);
    EXPECT_FALSE (page().channelBox.isEnabled());
    EXPECT_TRUE (page().autoOffCheck.ticked);
    EXPECT_FALSE (page().dryCheck.ticked);

    // And manual again.
    amp().modify ([] (thr::Thr30State& s) { s.system[3] = 2; });
    readAll();
    page().refresh();
    EXPECT_TRUE (page().channelBox.isEnabled());

    ASSERT_TRUE (h->settle());
    EXPECT_EQ (systemWrites (amp()), 0);
}

TEST_F (SystemPage, ChannelsOutsideTheListAndNone)
{
    start();
    const int itemsBefore = page().channelBox.getNumItems();

    setTable (4, 15.0);
    page().refresh();
    EXPECT_EQ (page().channelBox.getSelectedId(), 15);
    EXPECT_EQ (page().channelBox.getText(), "15");
    EXPECT_EQ (page().channelBox.getNumItems(), itemsBefore + 1);

    page().refresh();   // the item is added once
    EXPECT_EQ (page().channelBox.getNumItems(), itemsBefore + 1);

    setTable (4, 0.0);
    page().refresh();
    EXPECT_EQ (page().channelBox.getSelectedId(), 0);
    EXPECT_TRUE (page().channelBox.getText().isEmpty());

    // A value that is no number leaves the controls as they are.
    setTable (4, 3.0);
    setTable (2, 20.0);
    page().refresh();
    setTable (4, std::numeric_limits<double>::quiet_NaN());
    setTable (2, std::numeric_limits<double>::infinity());
    page().refresh();
    EXPECT_EQ (page().channelBox.getSelectedId(), 3);
    EXPECT_EQ (page().ledKnob.knob.getValue(), 20.0);
}

TEST_F (SystemPage, AHeldKnobAndOpenMenusAreLeftAlone)
{
    start();
    openAndRead();
    OnScreen screen (*panel);

    // The user holds the LED knob while the amp reports another brightness.
    const auto centre = panel->knobCentre (page().ledKnob);
    screen.move (centre);
    screen.press (centre);
    amp().modify ([] (thr::Thr30State& s) { s.system[2] = 7; });
    readAll();
    page().refresh();
    EXPECT_EQ (page().ledKnob.knob.getValue(), 100.0);
    screen.release (centre);
    page().refresh();
    EXPECT_EQ (page().ledKnob.knob.getValue(), 7.0);

    // An open pop-up menu is not changed under the user's pointer.
    struct Case { const char* name; juce::ComboBox& box; uint32_t id; int before, after; };
    const Case cases[] {
        { "eq", page().eqBox, 7, 1, 3 },
        { "channel", page().channelBox, 4, 1, 11 },
    };
    for (auto const& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (c.box.getSelectedId(), c.before);
        amp().modify ([&] (thr::Thr30State& s) { s.system[c.id] = (uint32_t) c.after; });
        readAll();

        c.box.showPopup();
        ASSERT_TRUE (c.box.isPopupActive());
        page().refresh();
        EXPECT_EQ (c.box.getSelectedId(), c.before);

        c.box.hidePopup();
        pump (50);
        page().refresh();
        EXPECT_EQ (c.box.getSelectedId(), c.after);
    }
    EXPECT_EQ (systemWrites (amp()), 0);
}

TEST_F (SystemPage, APickWaitingForItsNotificationSurvivesARefresh)
{
    // A pick from a menu reaches onChange asynchronously; a refresh that comes first must neither
    // put the engine's old value back nor let the late onChange send that old value.
    struct Case { const char* name; juce::ComboBox& box; uint32_t id; uint32_t picked; };
    start ([] (SimulatedThr30& a) { a.modify ([] (thr::Thr30State& s) { s.system[3] = 2; }); });
    openAndRead();
    const Case cases[] {
        { "eq", page().eqBox, 7, 3 },
        { "channel", page().channelBox, 4, 9 },
    };
    for (auto const& c : cases)
    {
        SCOPED_TRACE (c.name);
        ASSERT_NE (held (amp(), c.id), c.picked);
        const auto writes = systemWrites (amp());

        c.box.setSelectedId ((int) c.picked, juce::sendNotificationAsync);
        page().refresh();
        EXPECT_EQ (c.box.getSelectedId(), (int) c.picked) << "the refresh put the old value back";

        ASSERT_TRUE (testwait::pumpUntil ([&] { return systemWrites (amp()) > writes; }));
        ASSERT_TRUE (h->settle());
        EXPECT_EQ (held (amp(), c.id), c.picked);

        // Once sent, the page follows the engine again.
        page().refresh();
        EXPECT_EQ (c.box.getSelectedId(), (int) c.picked);
        amp().modify ([&] (thr::Thr30State& s) { s.system[c.id] = 1; });
        readAll();
        page().refresh();
        EXPECT_EQ (c.box.getSelectedId(), 1);
    }
}

TEST_F (SystemPage, BatteryValuesMapToQuarters)
{
    start();
    const double nan = std::numeric_limits<double>::quiet_NaN();

    struct Case { std::optional<double> value; int level; const char* tooltip; };
    const Case cases[] {
        { 3.0, 4, "Battery: 100%" },
        { std::nullopt, -1, "Battery: unknown" },   // not reported (yet)
        { -2.0, 0, "Battery: 0%" },
        { -1.0, 0, "Battery: 0%" },
        { 0.0, 1, "Battery: 25%" },
        { 1.4, 2, "Battery: 50%" },
        { 2.6, 4, "Battery: 100%" },
        { 7.0, 4, "Battery: 100%" },
        { 4.0e12, 4, "Battery: 100%" },
        { nan, -1, "Battery: unknown" },
    };
    for (auto const& c : cases)
    {
        SCOPED_TRACE (c.value ? juce::String (*c.value) : juce::String ("absent"));
        setTable (12, c.value);
        page().refresh();
        EXPECT_EQ (page().battery.level, c.level);
        EXPECT_EQ (page().battery.getTooltip(), c.tooltip);
    }
}

TEST_F (SystemPage, EditsWithTheMouseReachTheAmp)
{
    start ([] (SimulatedThr30& a) { a.modify ([] (thr::Thr30State& s) { s.system[2] = 40; s.system[9] = thr::floatBits (-20.0f); }); });
    openAndRead();
    OnScreen screen (*panel);
    amp().clearLogs();

    // A drag up the LED knob: every step goes out, the amp ends at the knob's value.
    const auto centre = panel->knobCentre (page().ledKnob);
    screen.move (centre);
    screen.press (centre);
    screen.drag (centre - juce::Point<int> (0, 20));
    screen.drag (centre - juce::Point<int> (0, 40));
    screen.release (centre - juce::Point<int> (0, 40));
    const auto dragged = juce::roundToInt (page().ledKnob.knob.getValue());
    EXPECT_GT (dragged, 40);
    ASSERT_TRUE (testwait::pumpUntil ([&] { return held (amp(), 2) == (uint32_t) dragged; }));
    EXPECT_GE (systemWrites (amp()), 1);

    struct Case
    {
        const char* name;
        std::function<void()> edit;
        uint32_t id;
        uint32_t raw;   // what the amp then holds
    };
    auto click = [&] (juce::Component& c, juce::Point<int> local) { return [&screen, this, &c, local] { screen.click (panel->at (c, local)); }; };
    auto choose = [] (juce::ComboBox& box, int id) { return [&box, id] { box.setSelectedId (id, juce::sendNotificationSync); }; };

    const Case cases[] {
        { "USB level double-click", [&] { screen.doubleClick (panel->knobCentre (page().usbOutKnob)); }, 9, thr::floatBits (0.0f) },
        { "speaker tuning", click (page().tuningSwitch, { 100, 13 }), 14, 1 },
        { "record dry", click (page().dryCheck, { 6, 10 }), 13, 1 },
        { "wireless mode", click (page().wirelessSwitch, { 100, 13 }), 3, 2 },
        { "channel", choose (page().channelBox, 12), 4, 12 },
        { "streaming EQ", choose (page().eqBox, 3), 7, 3 },
        { "eco charging", click (page().ecoCheck, { 6, 10 }), 15, 1 },
        { "automatic power off", click (page().autoOffCheck, { 6, 10 }), 17, 0 },
    };
    for (auto const& c : cases)
    {
        SCOPED_TRACE (c.name);
        c.edit();
        EXPECT_TRUE (testwait::pumpUntil ([&] { return held (amp(), c.id) == c.raw; }));
    }
    EXPECT_TRUE (page().channelBox.isEnabled());   // manual mode opened the channel menu

    // The engine reads every write back, and the page then shows the amp's values unchanged.
    ASSERT_TRUE (h->settle());
    page().refresh();
    EXPECT_EQ (page().usbOutKnob.knob.getValue(), 0.0);
    EXPECT_TRUE (page().tuningSwitch.right);
    EXPECT_TRUE (page().wirelessSwitch.right);
    EXPECT_EQ (page().channelBox.getSelectedId(), 12);
    EXPECT_EQ (page().eqBox.getSelectedId(), 3);
    EXPECT_FALSE (page().autoOffCheck.ticked);
}

TEST_F (SystemPage, InformationRow)
{
    struct FirmwareCase { uint32_t word; const char* text; };
    const FirmwareCase words[] {
        { 0, "" },                    // unknown: the dash
        { 0x01310061, "1.31.0a" },
        { 0x01310000, "1.31.0" },
        { 0x0A0BFF7A, "a.b.ffz" },
        { 0x02000041, "2.0.0" },      // an upper-case letter is no suffix
        { 0x0200007B, "2.0.0" },      // nor is the character after z
    };
    for (auto const& w : words)
        EXPECT_EQ (SystemOverlay::firmwareText (w.word), w.word == 0 ? dash : juce::String (w.text)) << std::hex << w.word;

    start();
    auto row = [&] { return page().informationRow(); };
    EXPECT_EQ (row()[0].label, "Firmware");
    EXPECT_EQ (row()[1].label, "Guitar input");
    EXPECT_EQ (row()[2].label, "G10T transmitter");

    // Connected, nothing read yet.
    EXPECT_EQ (row()[0].value, "1.31.0a");
    EXPECT_EQ (row()[1].value, dash);
    EXPECT_EQ (row()[2].value, dash);

    struct Case
    {
        const char* name;
        std::function<void (thr::Thr30State&)> amp;
        const char* guitar;
        const char* transmitter;
    };
    const Case cases[] {
        { "as it comes", [] (thr::Thr30State&) {}, "plugged", "1.05" },
        { "unplugged, undocked", [] (thr::Thr30State& s) { s.globals[0x147] = 0; s.transmitter.docked = false; },
          "unplugged", "not docked to amp" },
        { "docked again", [] (thr::Thr30State& s) { s.globals[0x147] = 1; s.transmitter = { true, 2, 10 }; },
          "plugged", "2.10" },
    };
    for (auto const& c : cases)
    {
        SCOPED_TRACE (c.name);
        amp().modify (c.amp);
        readAll();
        EXPECT_EQ (row()[1].value, c.guitar);
        EXPECT_EQ (row()[2].value, c.transmitter);
    }

    // A docked transmitter that did not say its firmware shows the dash, not an empty value.
    {
        const std::lock_guard<std::mutex> g (sync().lock);
        sync().transmitter = thr::TransmitterInfo { true, {} };
    }
    EXPECT_EQ (row()[2].value, dash);

    // Disconnected: the firmware is unknown, the last reports stay.
    amp().unplug();
    ASSERT_TRUE (testwait::pumpUntil ([&] { return ! sync().isConnected(); }));
    EXPECT_EQ (row()[0].value, dash);
    EXPECT_EQ (row()[1].value, "plugged");
}

TEST_F (SystemPage, EscapeAndTheCloseButtonClose)
{
    start();
    int closed = 0;
    page().onClose = [&] { ++closed; };
    OnScreen screen (*panel);
    panel->open();

    using Mods = juce::ModifierKeys;
    for (auto mods : { Mods::shiftModifier, Mods::ctrlModifier, Mods::altModifier, Mods::commandModifier })
    {
        SCOPED_TRACE (mods);
        EXPECT_FALSE (page().keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, Mods (mods), 0)));
        EXPECT_TRUE (page().isVisible());
    }
    EXPECT_FALSE (page().keyPressed (juce::KeyPress ('a')));
    EXPECT_EQ (closed, 0);

    EXPECT_TRUE (page().keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (page().isVisible());
    EXPECT_FALSE (page().isTimerRunning());
    EXPECT_EQ (closed, 1);

    panel->open();
    screen.click (panel->at (page().closeButton, { 40, 13 }));
    EXPECT_TRUE (pumpUntil ([&] { return ! page().isVisible(); }));
    EXPECT_FALSE (page().isTimerRunning());
    EXPECT_EQ (closed, 2);
}

TEST_F (SystemPage, BackUpAndRestoreNeedTheAmpAndNoOperation)
{
    start();
    int backUps = 0, restores = 0;
    page().onBackUp = [&] { ++backUps; };
    page().onRestore = [&] { ++restores; };
    OnScreen screen (*panel);
    panel->open();

    auto clickBoth = [&]
    {
        screen.click (panel->at (page().backUpButton, { 75, 13 }));
        screen.click (panel->at (page().restoreButton, { 75, 13 }));
        pump (50);
    };
    auto enabled = [&]
    {
        page().refresh();
        EXPECT_EQ (page().backUpButton.isEnabled(), page().restoreButton.isEnabled());
        return page().backUpButton.isEnabled();
    };

    EXPECT_TRUE (enabled());
    EXPECT_EQ (page().backUpButton.getButtonText(), juce::String::fromUTF8 ("BACK UP\xe2\x80\xa6"));
    EXPECT_EQ (page().restoreButton.getButtonText(), juce::String::fromUTF8 ("RESTORE\xe2\x80\xa6"));
    clickBoth();
    EXPECT_EQ (backUps, 1);
    EXPECT_EQ (restores, 1);

    // While an operation runs.
    amp().setLatency (20);
    bool done = false;
    const auto file = juce::File::createTempFile (".thrl6a");
    ASSERT_TRUE (sync().backUp (file, [&] (juce::Result const&) { done = true; }));
    EXPECT_FALSE (enabled());
    clickBoth();
    EXPECT_EQ (backUps, 1);
    EXPECT_EQ (restores, 1);
    ASSERT_TRUE (testwait::pumpUntil ([&] { return done; }, 30000));
    file.deleteFile();
    amp().setLatency (0);
    EXPECT_TRUE (testwait::pumpUntil ([&] { return enabled(); }));

    // While another instance holds the amp.
    SyncHarness second;
    ASSERT_TRUE (testwait::pumpUntil ([&] {
        return second.sync().getLink().state.load() == thr::ThrLink::State::InUseElsewhere; }));
    Panel secondPanel (*second.processor);
    secondPanel.overlay.refresh();
    EXPECT_FALSE (secondPanel.overlay.backUpButton.isEnabled());
    EXPECT_FALSE (secondPanel.overlay.restoreButton.isEnabled());

    // While connecting to an unplugged amp.
    amp().unplug();
    ASSERT_TRUE (testwait::pumpUntil ([&] { return ! sync().isConnected(); }));
    EXPECT_FALSE (enabled());
    clickBoth();
    EXPECT_EQ (backUps, 1);
    EXPECT_EQ (restores, 1);
}

TEST_F (SystemPage, EveryFortiethTickAsksTheAmpAgain)
{
    start();
    openAndRead();
    ASSERT_EQ (countReceived (amp(), Req::Transmitter), 1);   // the opening read
    const int asksBefore = countReceived (amp(), Req::AskSystem);

    auto reads = [&] { return countReceived (amp(), Req::Transmitter); };
    for (int tick = 1; tick <= 80; ++tick)
    {
        page().timerCallback();
        if (tick % 40 == 0)
        {
            SCOPED_TRACE (tick);
            ASSERT_TRUE (testwait::pumpUntil ([&] { return reads() == 1 + tick / 40; }));
            EXPECT_EQ (countReceived (amp(), Req::AskSystem) - asksBefore, tick / 40 * (int) AmpSync::systemCodes().size());
        }
        else if (tick == 39)
        {
            ASSERT_TRUE (h->settle());
            EXPECT_EQ (reads(), 1);   // nothing before 10 s
        }
    }
    EXPECT_EQ (page().ticks, 80);
}

TEST_F (SystemPage, KnobsTextsAndDefaults)
{
    start();
    auto& led = page().ledKnob.knob;
    auto& blend = page().blendKnob.knob;
    auto& usb = page().usbOutKnob.knob;

    struct Case { corla::Knob& knob; double value; const char* text; };
    const Case texts[] {
        { led, 0.0, "0" },         { led, 127.0, "127" },       { led, 63.6, "64" },
        { blend, 0.5, "50" },      { blend, 0.49999997, "50" }, { blend, 0.287, "28" },
        { blend, 1.3, "100" },     { blend, -0.2, "0" },
        { usb, 12.0, "+12.0 dB" }, { usb, 0.0, "0.0 dB" },      { usb, -60.0, "-60.0 dB" },
        { usb, 0.04, "0.0 dB" },   { usb, -0.04, "0.0 dB" },    { usb, 0.06, "+0.1 dB" },
        { usb, -4.32, "-4.3 dB" },
    };
    for (auto const& c : texts)
        EXPECT_EQ (c.knob.getTextFromValue (c.value), c.text) << c.knob.getComponentID() << " " << c.value;

    // Typed values read as they are shown: the balance as a percentage.
    EXPECT_DOUBLE_EQ (blend.getValueFromText ("30"), 0.3);
    EXPECT_DOUBLE_EQ (usb.getValueFromText ("+3.5 dB"), 3.5);

    struct Range { corla::Knob& knob; double low, high, interval, reset; };
    for (auto const& r : { Range { led, 0, 127, 1, 127 }, Range { blend, 0, 1, 0, 0.5 }, Range { usb, -60, 12, 0, 0 } })
    {
        EXPECT_EQ (r.knob.getMinimum(), r.low);
        EXPECT_EQ (r.knob.getMaximum(), r.high);
        EXPECT_EQ (r.knob.getInterval(), r.interval);
        EXPECT_TRUE (r.knob.isDoubleClickReturnEnabled());
        EXPECT_EQ (r.knob.getDoubleClickReturnValue(), r.reset);
    }

    // The value box under a knob shows the knob's tooltip too.
    for (auto* knob : { &led, &blend, &usb })
    {
        EXPECT_FALSE (knob->getTooltip().isEmpty());
        for (auto* child : knob->getChildren())
        {
            if (auto* label = dynamic_cast<juce::Label*> (child))
            {
                EXPECT_EQ (label->getTooltip(), knob->getTooltip());
            }
        }
    }
}

TEST_F (SystemPage, Picture)
{
    start (realisticAmp);
    openAndRead();

    const auto image = snapshot (*panel, 1.0f);
    saveArtefact (image, "system-overlay");
    saveArtefact (snapshot (*panel, 2.0f), "system-overlay-2x");

    // The page covers the panel from y 54 down: its background below, a box in each column.
    EXPECT_TRUE (pixelIs (image, 10, 60, corla::Palette::background));
    EXPECT_TRUE (pixelIs (image, 150, 54 + 100, ambyui::Colours::zone));
    EXPECT_TRUE (pixelIs (image, 950, 54 + 320, ambyui::Colours::zone));
    EXPECT_TRUE (pixelIs (image, 550, 54 + 500, ambyui::Colours::zone));

    // Automatic channel choice, no guitar, the transmitter away, then the amp unplugged: a
    // disabled channel menu, dashes for what is unknown, back up and restore unavailable.
    amp().modify ([] (thr::Thr30State& s) { s.system[3] = 1; s.globals[0x147] = 0; s.transmitter.docked = false; });
    readAll();
    amp().unplug();
    ASSERT_TRUE (testwait::pumpUntil ([&] { return ! sync().isConnected(); }));
    page().refresh();
    saveArtefact (snapshot (*panel, 1.0f), "system-overlay-unplugged");

    // The record-dry row is centred under the LED knob and the tuning switch, whatever its width.
    EXPECT_NEAR (page().dryCheck.getBounds().getCentreX(), 148, 1);
    EXPECT_EQ (page().ledKnob.getBounds().getCentreX(), 148);
}
