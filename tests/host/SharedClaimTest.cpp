// A host that loads the plug-in in two formats at once (a VST3 instance and an LV2 instance in one
// process, each format its own copy of the plug-in's code) still lets only one of them talk to the
// amplifier: the claim is one name bound by one holder, so the second instance waits and
// takes over once the first is gone. Runs isolated (HostSupport.h): the claim here is the
// product's own name, in this process's private network namespace.

#include "HostSupport.h"

using namespace hosttest;

namespace
{
[[maybe_unused]] auto* const isolation = ::testing::AddGlobalTestEnvironment (new Isolation);

/** The diagnostic log of every instance in this process, switched on before the first is loaded. */
juce::File diagnosticLog()
{
    static const auto file = []
    {
        const auto f = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("amby-claim", ".log");
        ::setenv ("AMBY_CONTROL_LOG", f.getFullPathName().toRawUTF8(), 1);
        return f;
    }();
    return file;
}
} // namespace

// ctest runs this test in a process of its own: no other instance may hold the claim meanwhile.
TEST (SharedClaim, AVst3AndAnLv2InstanceInOneHostShareTheOneClaim)
{
    ASSERT_FALSE (claimHeld()) << "another instance in this process holds the claim already";
    diagnosticLog();

    auto first = std::make_unique<Loaded> (Loaded::Format::vst3);
    ASSERT_NE (first->instance, nullptr) << first->error;
    ASSERT_TRUE (pumpUntil ([] { return claimHeld(); })) << "the VST3 instance took no claim";

    // The LV2 instance's link tries the claim at once and, refused, says so in the diagnostic log
    // (which only the instances of this process write).
    Loaded second (Loaded::Format::lv2);
    ASSERT_NE (second.instance, nullptr) << second.error;
    ASSERT_TRUE (pumpUntil ([] { return diagnosticLog().loadFileAsString().contains ("held by another instance"); }))
        << "the LV2 instance never tried the claim:\n" << diagnosticLog().loadFileAsString();

    EXPECT_EQ (claimHolders(), 1) << "one holder";

    // The VST3 instance goes; the LV2 instance takes the claim at its next attempt (every 3 s).
    first.reset();
    EXPECT_FALSE (claimHeld()) << "the VST3 instance let go when it was deleted";
    ASSERT_TRUE (pumpUntil ([] { return claimHeld(); }, 10000)) << "the LV2 instance never took the claim";
    EXPECT_EQ (claimHolders(), 1);
}
