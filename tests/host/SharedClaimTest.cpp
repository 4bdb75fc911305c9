// A host that loads the plug-in in two formats at once (a VST3 instance and an LV2 instance in one
// process, each format its own copy of the plug-in's code) still lets only one of them talk to the
// amplifier: the claim is one lock that belongs to an open file, so the second instance waits and
// takes over once the first is gone. Runs isolated (HostSupport.h): the claim here is the
// product's own name, in this process's private /var/tmp.

#include "HostSupport.h"

#include <sys/inotify.h>

using namespace hosttest;

namespace
{
[[maybe_unused]] auto* const isolation = ::testing::AddGlobalTestEnvironment (new Isolation);

/** Whether anyone closed the watched file since the last call (the watch is non-blocking). */
bool closedSince (int watch)
{
    alignas (inotify_event) char events[4096];
    bool closed = false;
    for (ssize_t n; (n = ::read (watch, events, sizeof (events))) > 0;)
        for (char* e = events; e < events + n; e += sizeof (inotify_event) + reinterpret_cast<inotify_event*> (e)->len)
            closed = closed || (reinterpret_cast<inotify_event*> (e)->mask & IN_CLOSE) != 0;
    return closed;
}
} // namespace

// ctest runs this test in a process of its own: no other instance may hold the claim meanwhile.
TEST (SharedClaim, AVst3AndAnLv2InstanceInOneHostShareTheOneClaim)
{
    ASSERT_FALSE (claimHeld (claimFile())) << "another instance in this process holds the claim already";

    auto first = std::make_unique<Loaded> (Loaded::Format::vst3);
    ASSERT_NE (first->instance, nullptr) << first->error;
    ASSERT_TRUE (pumpUntil ([] { return claimHeld (claimFile()); })) << "the VST3 instance took no claim";

    // The LV2 instance's link tries the claim at once: it opens the file and, refused, closes it
    // again. Nothing else opens the file meanwhile (the holder keeps its own open).
    const int watch = ::inotify_init1 (IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE (watch, 0);
    ASSERT_GE (::inotify_add_watch (watch, claimFile().getFullPathName().toRawUTF8(), IN_CLOSE), 0);
    Loaded second (Loaded::Format::lv2);
    ASSERT_NE (second.instance, nullptr) << second.error;
    const bool tried = pumpUntil ([&] { return closedSince (watch) || locksOn (claimFile()).size() > 1; });
    ::close (watch);
    ASSERT_TRUE (tried) << "the LV2 instance never tried the claim, or took it and kept it";

    EXPECT_EQ (locksOn (claimFile()), juce::StringArray ({ "FLOCK" })) << "one lock, held on the open file";

    // The VST3 instance goes; the LV2 instance takes the claim at its next attempt (every 3 s).
    first.reset();
    EXPECT_FALSE (claimHeld (claimFile())) << "the VST3 instance let go when it was deleted";
    ASSERT_TRUE (pumpUntil ([] { return claimHeld (claimFile()); }, 10000)) << "the LV2 instance never took the claim";
    EXPECT_EQ (locksOn (claimFile()), juce::StringArray ({ "FLOCK" }));
}
