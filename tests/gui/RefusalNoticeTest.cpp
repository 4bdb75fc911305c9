// The editor when the amplifier refuses a change: the knob goes back to what the amplifier kept
// and the status line says, for a moment, that the amplifier refused it, then shows the link again.

#include "editor/AmbyControlPanel.h"
#include "tests/gui/LookProbe.h"
#include "tests/plugin/OperationSupport.h"

#include <gtest/gtest.h>

using namespace lookprobe;
using synctest::SyncHarness;
using Action = thr::SimulatedThr30::FaultAction;
using Req = thr::Thr30State::Request;

namespace
{
using RefusalNotice = synctest::HarnessFixture;
} // namespace

TEST_F (RefusalNotice, TheStatusLineSaysTheAmpRefusedAndTheKnobShowsWhatItKept)
{
    auto& t = connected();
    AmbyControlPanel panel (*t.processor);
    panel.setSize (1100, 680);
    ASSERT_TRUE (testwait::pumpUntil ([&] { return panel.connected; }));

    auto* bass = dynamic_cast<juce::Slider*> (findById (panel, "bassKnob"));
    ASSERT_NE (bass, nullptr);
    const float kept = t.plain (ambyc::bass);

    t.amp->addFault ({ Action::Refuse, Req::SetParam, 0, 0 });
    bass->setValue (bass->proportionOfLengthToValue (0.62), juce::sendNotificationSync);
    ASSERT_NE (t.plain (ambyc::bass), kept);

    ASSERT_TRUE (testwait::pumpUntil ([&] { return panel.showsRefusal(); }));
    saveArtefact (snapshot (panel), "panel-refused");
    ASSERT_TRUE (t.settle());
    EXPECT_FLOAT_EQ (t.plain (ambyc::bass), kept);
    EXPECT_TRUE (testwait::pumpUntil ([&] { return std::abs (bass->valueToProportionOfLength (bass->getValue()) - t.param (ambyc::bass).getValue()) < 1e-4; }));

    // Then the link's state again.
    EXPECT_TRUE (testwait::pumpUntil ([&] { return ! panel.showsRefusal(); }));
    EXPECT_TRUE (panel.connected);
}
