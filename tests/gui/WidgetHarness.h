#pragma once
// Fixtures for the widget tests: a bare processor holding the 36 parameters, a recorder of the
// host-visible parameter traffic, and a desktop window driven by synthesised mouse events that go
// through JUCE's own mouse-source handling (enter, exit, drag, click counting).

#include "corla/HoverFade.h"
#include "plugin/ParameterLayout.h"
#include "tests/gui/InertProcessor.h"
#include "tests/gui/LookProbe.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <string>
#include <vector>

namespace widgettest
{
/** Just the parameter tree of the plug-in: no link, no sync engine. */
class ParameterHost : public InertProcessor
{
public:
    ParameterHost() : parameters (*this, nullptr, "PARAMETERS", ambyc::createParameterLayout()) {}

    juce::RangedAudioParameter& parameter (int slot) { return *parameters.getParameter (ambyc::slots[(size_t) slot].id); }

    /** Sets a parameter from real units, as the host or the sync engine would. */
    void set (int slot, float value)
    {
        auto& p = parameter (slot);
        p.setValueNotifyingHost (p.convertTo0to1 (value));
    }

    float get (int slot) { auto& p = parameter (slot); return p.convertFrom0to1 (p.getValue()); }


    juce::AudioProcessorValueTreeState parameters;
};

/** What the host sees of one parameter: "begin", "end" and "=<value in real units>". */
class HostLog : private juce::AudioProcessorParameter::Listener
{
public:
    explicit HostLog (juce::RangedAudioParameter& p) : param (p) { param.addListener (this); }
    ~HostLog() override { param.removeListener (this); }

    std::vector<std::string> events;

private:
    void parameterValueChanged (int, float v) override
    {
        events.push_back ("=" + juce::String (param.convertFrom0to1 (v)).toStdString());
    }

    void parameterGestureChanged (int, bool starting) override { events.push_back (starting ? "begin" : "end"); }

    juce::RangedAudioParameter& param;
};

/** Puts a component on the desktop and feeds its window synthesised mouse events. The window's
    local coordinates are the component's. Nothing here pumps the message loop between a press
    and its release, so the real (idle) X pointer cannot interfere with a drag. */
class OnScreen
{
public:
    explicit OnScreen (juce::Component& c, juce::Point<int> topLeft = { 20, 20 }) : comp (c)
    {
        lookprobe::parkPointer();
        comp.setTopLeftPosition (topLeft);
        comp.addToDesktop (0);
        comp.setVisible (true);
        lookprobe::pump (30);
    }

    ~OnScreen()
    {
        if (alive != nullptr)   // a test may have deleted the component already
            comp.removeFromDesktop();
        lookprobe::parkPointer();
    }

    void move (juce::Point<int> p)  { send (p, {}); }
    void press (juce::Point<int> p) { send (p, juce::ModifierKeys::leftButtonModifier); }
    void drag (juce::Point<int> p)  { send (p, juce::ModifierKeys::leftButtonModifier); }
    void release (juce::Point<int> p) { send (p, {}); }

    /** Enter at p, press and release there; never the second half of a double click. */
    void click (juce::Point<int> p)
    {
        time += 1000;
        move (p);
        press (p);
        release (p);
    }

    void doubleClick (juce::Point<int> p)
    {
        click (p);
        press (p);
        release (p);
    }

    /** Press at from, drag to to and let go there (a click when they are the same); never the
        second half of a double click. */
    void pressDragRelease (juce::Point<int> from, juce::Point<int> to)
    {
        time += 1000;
        move (from);
        press (from);
        drag (to);
        release (to);
    }

    /** One step of the mouse wheel at p; positive deltaY turns it up. */
    void wheel (juce::Point<int> p, float deltaY)
    {
        auto* peer = comp.getPeer();
        ASSERT_NE (peer, nullptr);
        time += 20;
        const juce::MouseWheelDetails details { 0.0f, deltaY, false, false, false };
        peer->handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, p.toFloat(), time, details);
    }

    /** Moves the real pointer too, for code that asks where the mouse is rather than being told. */
    void warpPointer (juce::Point<int> p)
    {
        juce::Desktop::setMousePosition (comp.localPointToGlobal (p));
        lookprobe::settlePointer();
    }

private:
    void send (juce::Point<int> p, juce::ModifierKeys mods)
    {
        auto* peer = comp.getPeer();
        ASSERT_NE (peer, nullptr);
        time += 20;
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, p.toFloat(), mods,
                                juce::MouseInputSource::defaultPressure,
                                juce::MouseInputSource::defaultOrientation, time);
    }

    juce::Component& comp;
    juce::Component::SafePointer<juce::Component> alive { &comp };
    juce::int64 time = juce::Time::currentTimeMillis();
};

using testwait::pumpUntil;

/** Waits for a hover fade to reach its goal and stop (12 ticks for a full fade at 60 Hz, longer on
    a busy machine), then reports where it ended. */
inline ::testing::AssertionResult settlesAt (const corla::HoverFade& fade, float goal)
{
    pumpUntil ([&] { return ! fade.isTimerRunning(); });
    if (fade.value == goal && ! fade.isTimerRunning())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "fade at " << fade.value << (fade.isTimerRunning() ? " (running)" : "")
                                         << ", expected " << goal;
}

/** The brightest channel value in a rectangle: text drawn in Palette::muted over black never
    exceeds 0x78, text in Palette::strong reaches far above it. */
inline int brightestChannel (const juce::Image& image, juce::Rectangle<int> area)
{
    int best = 0;
    area = area.getIntersection (image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            best = juce::jmax (best, (int) c.getRed(), (int) c.getGreen(), (int) c.getBlue());
        }
    return best;
}

using lookprobe::findById;

/** Two images equal pixel by pixel. */
inline bool sameImage (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

/** A look and feel with a fixed accent, so drawn colours are predictable. */
template <typename LookAndFeelType>
struct FixedHue : LookAndFeelType
{
    explicit FixedHue (float hue = 0.5f) { this->hueSource = [hue] { return hue; }; }
};
} // namespace widgettest
