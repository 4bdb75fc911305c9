/*
 * Polls the sync engine four times a second, turns three of its values into warning flags and
 * draws an icon for each flag that is set. A timer tick runs update(), which first asks the amp
 * for fresh values when that is due, then takes a State with read(). read() works on whatever the
 * engine holds at that moment, under the engine's lock. The new State replaces the old one, and
 * the component is repainted, only when there is a change to show.
 */
#include "editor/AmpAlerts.h"

#include "sync/AmpSync.h"

#include <cmath>

namespace
{
constexpr uint32_t batteryId = 12;   // the amp's battery: 0 (low) to 3 (full)
const juce::Colour alertColour { 0xffd7a675 };
constexpr float iconSize = 18.0f, iconGap = 2.0f;   // three fit before the preset strip's title

juce::Path batteryPath()
{
    juce::Path p;
    p.addRoundedRectangle (1.0f, 5.0f, 14.0f, 8.0f, 1.5f);
    p.addRectangle (15.0f, 7.5f, 2.0f, 3.0f);
    return p;
}

juce::Path plugPath()
{
    // A jack plug, and the stroke through it.
    juce::Path p;
    p.startNewSubPath (3.0f, 15.0f);
    p.lineTo (7.0f, 11.0f);
    p.addRoundedRectangle (6.5f, 5.5f, 6.0f, 6.0f, 1.0f);
    p.startNewSubPath (12.0f, 6.0f);
    p.lineTo (15.5f, 2.5f);
    p.startNewSubPath (2.0f, 2.0f);
    p.lineTo (16.0f, 16.0f);
    return p;
}

juce::Path transmitterPath()
{
    // The transmitter and the way out of its dock.
    juce::Path p;
    p.addRoundedRectangle (5.0f, 7.0f, 8.0f, 10.0f, 1.5f);
    p.startNewSubPath (9.0f, 5.0f);
    p.lineTo (9.0f, 1.0f);
    p.startNewSubPath (7.0f, 3.0f);
    p.lineTo (9.0f, 1.0f);
    p.lineTo (11.0f, 3.0f);
    return p;
}
} // namespace

AmpAlerts::AmpAlerts (AmpSync& s) : sync (s)
{
    setInterceptsMouseClicks (true, false);
    setVisible (false);
    startTimerHz (4);
}

AmpAlerts::~AmpAlerts()
{
    stopTimer();
}

AmpAlerts::State AmpAlerts::read() const
{
    State s;
    // Without a connection the default State goes back, so old values still in the engine's map
    // raise no alert.
    if (! sync.isConnected())
        return s;

    const std::lock_guard<std::mutex> guard (sync.lock);
    // Relies on the lock taken above. A value that is not finite counts as missing, which also
    // keeps lround() below within its defined range.
    auto value = [this] (uint32_t key) -> std::optional<double>
    {
        const auto found = sync.systemValues.find (key);
        if (found == sync.systemValues.end() || ! std::isfinite (found->second))
            return std::nullopt;
        return found->second;
    };
    if (const auto battery = value (batteryId))
        s.batteryLow = std::lround (*battery) <= 0;
    if (const auto guitar = value (AmpSync::guitarInputKey))
        s.guitarUnplugged = *guitar < 0.5;
    if (sync.transmitter)
        s.transmitterOut = ! sync.transmitter->connected;
    return s;
}

juce::StringArray AmpAlerts::texts() const
{
    juce::StringArray out;
    if (state.batteryLow)      out.add ("Battery low");
    if (state.guitarUnplugged) out.add ("Guitar unplugged");
    if (state.transmitterOut)  out.add ("G10T out of dock");
    return out;
}

void AmpAlerts::timerCallback()
{
    update (juce::Time::getMillisecondCounterHiRes());
}

void AmpAlerts::update (double nowMs)
{
    const bool connected = sync.isConnected();
    // A tick during an operation asks nothing and leaves lastAskedMs alone, so an overdue request
    // goes out on the first tick after it.
    if (connected && (! wasConnected || nowMs - lastAskedMs >= askEveryMs) && ! sync.operationInProgress())
    {
        sync.readSystem();
        lastAskedMs = nowMs;
    }
    wasConnected = connected;

    const auto now = read();
    if (now == state && isVisible() == state.any())
        return;
    state = now;
    setTooltip (texts().joinIntoString (", "));
    setVisible (state.any());
    repaint();
}

void AmpAlerts::paint (juce::Graphics& g)
{
    g.setColour (alertColour);
    float x = 0.0f;
    const auto y = ((float) getHeight() - iconSize) / 2.0f;
    const std::pair<bool, juce::Path> icons[] { { state.batteryLow, batteryPath() }, { state.guitarUnplugged, plugPath() },
                                                { state.transmitterOut, transmitterPath() } };
    for (auto const& [on, path] : icons)
    {
        if (! on)
            continue;
        g.strokePath (path, juce::PathStrokeType (1.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded),
                      juce::AffineTransform::translation (x, y));
        // The battery is recognised by its address in the array, so the loop has to bind by
        // reference: a copy would never match.
        if (&path == &icons[0].second)
            g.fillRect (x + 2.5f, y + 6.5f, 2.5f, 5.0f);   // the one bar left
        // Hidden icons take no room: a plug alone is drawn at x = 0. All three stand at 0, 20 and
        // 40 and end at 58, the component's width.
        x += iconSize + iconGap;
    }
}
