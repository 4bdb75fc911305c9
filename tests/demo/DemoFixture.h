#pragma once
// The demo's window as the tests drive it: made in-process with its own audio clock (never a sound
// device), waited for until its editor shows the simulated amp connected, and clicked through
// synthesised mouse events sent to the window, or to the pop-up of a menu, as the mouse would.

#include "corla/Palette.h"
#include "demo/DemoWindow.h"
#include "editor/AmbyControlPanel.h"
#include "plugin/AmbyControlProcessor.h"
#include "sync/AmpSync.h"
#include "tests/gui/LookProbe.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <typeinfo>

namespace demotest
{
using ambydemo::AmpStrip;
using ambydemo::DemoAudio;
using ambydemo::DemoWindow;

using lookprobe::findById;
using lookprobe::pixelsNear;
using testwait::pumpUntil;

/** Every tooltip window on screen: among the desktop's windows and everything inside them. */
inline juce::Array<juce::TooltipWindow*> visibleTooltips()
{
    juce::Array<juce::TooltipWindow*> found;
    std::function<void (juce::Component&)> visit = [&] (juce::Component& c)
    {
        if (auto* tip = dynamic_cast<juce::TooltipWindow*> (&c); tip != nullptr && tip->isShowing())
            found.add (tip);
        for (auto* child : c.getChildren())
            visit (*child);
    };
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        visit (*desktop.getComponent (i));
    return found;
}

/** Mouse events into a desktop window (or a pop-up menu's window), aimed at the components in it;
    the real pointer waits in the screen's far corner meanwhile, unless a test rests it on one. */
class Mouse
{
public:
    Mouse() { lookprobe::parkPointer(); }

    /** The pointer moved onto the centre of target and left there: the real pointer goes there
        too, for code that asks where it is (a tooltip window does). */
    void rest (juce::Component& target)
    {
        auto& top = *target.getTopLevelComponent();
        const auto centre = target.getLocalBounds().getCentre();
        const auto global = target.localPointToGlobal (centre);
        juce::Desktop::setMousePosition (global);
        // The server's own report of the move comes first: the pointer's source is then there.
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        EXPECT_TRUE (pumpUntil ([&] { return source.getScreenPosition().roundToInt().getDistanceFrom (global) <= 1; }))
            << "the pointer never reported its move";
        time += 1000;
        send (top, top.getLocalPoint (&target, centre), {});
    }

    /** A click at the centre of target (or at a point of its own). */
    void click (juce::Component& target, std::optional<juce::Point<int>> at = {})
    {
        auto& top = *target.getTopLevelComponent();
        const auto p = top.getLocalPoint (&target, at.value_or (target.getLocalBounds().getCentre()));
        time += 1000;
        send (top, p, {});
        send (top, p, juce::ModifierKeys::leftButtonModifier);
        send (top, p, {});
    }

    /** Press at the centre of target, move by the offset and let go there. */
    void drag (juce::Component& target, juce::Point<int> by)
    {
        auto& top = *target.getTopLevelComponent();
        const auto from = top.getLocalPoint (&target, target.getLocalBounds().getCentre());
        time += 1000;
        send (top, from, {});
        send (top, from, juce::ModifierKeys::leftButtonModifier);
        for (int step = 1; step <= 4; ++step)
            send (top, from + by * step / 4, juce::ModifierKeys::leftButtonModifier);
        send (top, from + by, {});
    }

    /** Opens a menu by clicking it, then clicks the item with this id in its pop-up; true when
        the menu then shows that item. A pop-up that the framework closes before the click (it
        does when it briefly finds no window of the application focused) is opened again, as a
        user would. */
    bool choose (juce::ComboBox& box, int itemId)
    {
        for (int attempt = 0; attempt < 3; ++attempt)
        {
            if (tryChoosing (box, itemId))
                return true;
            pumpUntil ([] { return popup() == nullptr; });
        }
        return false;
    }

    /** The pop-up window of a menu, while one is open. */
    static juce::Component* popup()
    {
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* c = desktop.getComponent (i); c != nullptr && juce::String (typeid (*c).name()).contains ("MenuWindow"))
                return c;
        return nullptr;
    }

private:
    bool tryChoosing (juce::ComboBox& box, int itemId)
    {
        click (box);
        juce::Component::SafePointer<juce::Component> menu;
        if (! pumpUntil ([&] { return (menu = popup()) != nullptr && menu->isShowing(); }))
            return false;

        // The pop-up takes no release in the first 250 ms after it was made (the framework's rule,
        // on its millisecond counter), which is no later than it was seen; its rows are its
        // children, in the menu's order.
        const auto seen = juce::Time::getMillisecondCounter();
        pumpUntil ([seen] { return juce::Time::getMillisecondCounter() > seen + 300; });
        const auto index = itemId - 1;
        if (menu == nullptr || index < 0 || index >= menu->getNumChildComponents())
            return false;
        auto& row = *menu->getChildComponent (index);
        const auto p = menu->getLocalPoint (&row, row.getLocalBounds().getCentre());

        time += 1000;
        for (auto mods : { juce::ModifierKeys(), juce::ModifierKeys(), juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                           juce::ModifierKeys() })
        {
            if (menu == nullptr)
                return false;
            send (*menu, p, mods);
            lookprobe::pump (60);   // the pop-up reads the pointer in its own timer, 20 times a second
        }
        return pumpUntil ([] { return popup() == nullptr; }) && box.getSelectedId() == itemId;
    }

    void send (juce::Component& top, juce::Point<int> p, juce::ModifierKeys mods)
    {
        auto* peer = top.getPeer();
        ASSERT_NE (peer, nullptr);
        time += 20;
        // The platform layer keeps the buttons held in currentModifiers before it hands an event
        // on; a pop-up menu reads them there.
        juce::ModifierKeys::currentModifiers = juce::ModifierKeys::currentModifiers.withoutMouseButtons()
                                                   .withFlags (mods.getRawFlags());
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, p.toFloat(), mods,
                                juce::MouseInputSource::defaultPressure,
                                juce::MouseInputSource::defaultOrientation, time);
    }

    juce::int64 time = juce::Time::currentTimeMillis();
};

/** The demo's window, on its own audio clock, its editor connected to the simulated amp. */
struct DemoFixture : ::testing::Test
{
    void SetUp() override
    {
        window = std::make_unique<DemoWindow> (DemoAudio::Output::ownClock);
        window->rig.getProcessor().accentHue.store (pictureHue);
        // A pop-up menu closes at once in an application without the keyboard focus. The focus is
        // taken once the window is on screen, and the server's reports of it are let in before
        // any menu opens.
        ASSERT_TRUE (pumpUntil ([this] { return window->isShowing() && window->getPeer() != nullptr; }));
        // Asked again until the server has mapped the window and says it has the focus.
        ASSERT_TRUE (pumpUntil ([this]
        {
            if (! window->getPeer()->isFocused())
                window->grabKeyboardFocus();
            return window->getPeer()->isFocused() && juce::Process::isForegroundProcess();
        })) << "the demo's window never took the keyboard focus";
        lookprobe::pump (200);
        ASSERT_TRUE (connected()) << "the editor never showed the simulated amp connected";
    }

    void TearDown() override { window.reset(); }

    AmbyControlEditor& editor() { return window->view.getEditor(); }
    AmbyControlPanel& panel() { return editor().panel; }
    AmpStrip& strip() { return window->view.strip; }
    thr::SimulatedThr30& amp() { return window->rig.amp; }
    AmpSync& sync() { return window->rig.getProcessor().getSync(); }
    int linkState() { return (int) sync().getLink().state.load(); }

    /** Waits until the editor shows the amp connected and the engine has read it. */
    bool connected()
    {
        return pumpUntil ([this] { return panel().connected && sync().ampSynced.load() && ! sync().readInFlight.load(); });
    }

    /** The parameter of a slot as a plain value. */
    float plain (int slot)
    {
        auto& p = *sync().slotParameters[(size_t) slot];
        return p.convertFrom0to1 (p.getValue());
    }

    /** A picture of the whole window's content, for the README. */
    void picture (const juce::String& name)
    {
        EXPECT_TRUE (pumpUntil ([this] { return ! editor().badge.isVisible(); }));   // the zoom badge fades
        lookprobe::pump (150);
        for (auto* tip : visibleTooltips())   // a tip where the test's pointer was left is no part of it
            tip->hideTip();
        lookprobe::saveArtefact (lookprobe::snapshot (window->view), "demo-" + name);
    }

    /** The accent the pictures are taken in (an instance otherwise picks its own at random). */
    static constexpr float pictureHue = 0.56f;

    std::unique_ptr<DemoWindow> window;
    Mouse mouse;
};
} // namespace demotest
