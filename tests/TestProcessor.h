#pragma once
// The processor as tests make it: its amplifier is a simulated THR30II (or any other port the test
// gives), and it claims the amplifier under a name of the test process's own. A test therefore
// never opens the real USB port and never takes the claim that a plug-in in a DAW on the same
// computer holds.

#include "plugin/AmbyControlProcessor.h"
#include "sim/SimulatedThr30.h"
#include "sync/AmpSync.h"

#include <memory>
#include <unistd.h>

namespace testsupport
{
/** The claim name of this test process. */
inline juce::String testClaimName()
{
    return "AmbyTest-" + juce::String ((int) ::getpid());
}

/** Points every engine made from now on at the test process's own claim name. */
struct OwnClaim
{
    explicit OwnClaim (thr::SimulatedThr30* simulated = nullptr) : amp (simulated)
    {
        AmpSync::linkSettings().lockName = testClaimName();
    }

    /** The simulated amplifier, when the processor was made with one. */
    thr::SimulatedThr30* amp;
};

/** A real processor on a simulated amplifier (or another port), claiming under the test's own name. */
struct TestProcessor : public OwnClaim, public AmbyControlProcessor
{
    explicit TestProcessor (std::unique_ptr<thr::SimulatedThr30> simulated = std::make_unique<thr::SimulatedThr30>())
        : OwnClaim (simulated.get()), AmbyControlProcessor (std::move (simulated))
    {
    }

    explicit TestProcessor (std::unique_ptr<thr::ThrPort> port)
        : OwnClaim(), AmbyControlProcessor (std::move (port))
    {
    }
};
} // namespace testsupport
