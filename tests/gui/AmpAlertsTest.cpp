// The amp's alerts beside the connection status, on the simulated THR30II: a low battery, an
// unplugged guitar and the transmitter out of its dock appear once the amp reports them, go when
// they are mended, and nothing shows without the amp. Also a picture of the strip with all three.
#include "corla/Palette.h"
#include "editor/AmbyControlPanel.h"
#include "tests/gui/WidgetHarness.h"
#include "tests/plugin/OperationSupport.h"

#include <gtest/gtest.h>

namespace
{
constexpr uint32_t batteryId = 12, guitarInputParam = 0x147;

struct Alerts : optest::OperationFixture {};
} // namespace

TEST_F (Alerts, ShowWhatTheAmpReportsBesideTheStatusAndGoWhenMended)
{
    auto& t = connected();
    AmbyControlPanel p (*t.processor);
    auto& alerts = p.ampAlerts;
    double now = 0.0;

    // All well: nothing shows, after the first question to the amp.
    alerts.update (now);
    ASSERT_TRUE (t.settle());
    alerts.update (now += 250.0);
    EXPECT_FALSE (alerts.isVisible());

    t.amp->modify ([] (thr::Thr30State& s)
    {
        s.system[batteryId] = 0;
        s.globals[guitarInputParam] = 0;
        s.transmitter.docked = false;
    });
    alerts.update (now += 1000.0);   // not asked again yet
    EXPECT_TRUE (alerts.texts().isEmpty());
    alerts.update (now += AmpAlerts::askEveryMs);
    ASSERT_TRUE (t.settle());
    alerts.update (now += 250.0);
    EXPECT_EQ (alerts.texts().joinIntoString (", "), "Battery low, Guitar unplugged, G10T out of dock");
    EXPECT_TRUE (alerts.isVisible());
    EXPECT_EQ (alerts.getTooltip(), "Battery low, Guitar unplugged, G10T out of dock");

    // Beside the status and its USB symbol, clear of the preset group.
    p.setSize (1100, 680);
    EXPECT_LT (alerts.getRight(), p.presetGroup.getX());
    EXPECT_GT (alerts.getX(), 40 + 120);
    const auto picture = lookprobe::snapshot (p, 1.0f, corla::Palette::background);
    lookprobe::saveArtefact (picture.getClippedImage ({ 0, 50, 1100, 56 }), "strip-alerts");

    // A quarter of battery is not low; the guitar plugged in and the transmitter docked.
    t.amp->modify ([] (thr::Thr30State& s)
    {
        s.system[batteryId] = 1;
        s.globals[guitarInputParam] = 1;
        s.transmitter.docked = true;
    });
    alerts.update (now += AmpAlerts::askEveryMs);
    ASSERT_TRUE (t.settle());
    alerts.update (now += 250.0);
    EXPECT_TRUE (alerts.texts().isEmpty());
    EXPECT_FALSE (alerts.isVisible());

    // Without the amp there is nothing to report.
    t.amp->modify ([] (thr::Thr30State& s) { s.system[batteryId] = 0; });
    alerts.update (now += AmpAlerts::askEveryMs);
    ASSERT_TRUE (t.settle());
    t.amp->unplug();
    ASSERT_TRUE (testwait::pumpUntil ([&] { return ! t.sync().isConnected(); }));
    alerts.update (now += 250.0);
    EXPECT_FALSE (alerts.isVisible());
}
