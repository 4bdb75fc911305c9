#pragma once
// The exclusive claim on the amplifier, shared by every plug-in instance on this computer under one
// name. It is a lock file held with flock(2): the lock belongs to the open file, not to the
// process, so it excludes instances in other processes and instances in this process alike,
// whichever plug-in format (VST3, LV2, Standalone) or copy of this code each was loaded from. The
// operating system drops it when its holder closes the file or dies.
//
// The file lives where the framework keeps its inter-process locks: /var/tmp (or /tmp) on Linux,
// ~/Library/Caches/com.juce.locks (or /tmp/com.juce.locks) on macOS. It is made readable and
// writable by everyone, so instances of other users on the same computer share the claim too.

#include <juce_core/juce_core.h>

namespace thr
{
class AmpClaim
{
public:
    explicit AmpClaim (juce::String name);
    ~AmpClaim();

    /** Takes the claim when nobody holds it; never waits. True when this object holds it. */
    bool tryTake();

    /** Gives the claim up (nothing when not held). */
    void release();

    bool isHeld() const noexcept { return fd >= 0; }

    /** The lock file of a claim name. */
    static juce::File fileFor (juce::String const& name);

private:
    const juce::String name;
    int fd = -1;

    JUCE_DECLARE_NON_COPYABLE (AmpClaim)
};
} // namespace thr
