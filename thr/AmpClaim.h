#pragma once
// The exclusive claim on the amplifier, shared by every plug-in instance on this computer under one
// name, whichever plug-in format (VST3, LV2, Standalone) or copy of this code each was loaded from,
// in this process or another, of this user or another. The operating system drops it when its
// holder lets go, closes or dies; it never waits.
//
// On Linux it is a name in the abstract socket namespace, bound by the holder: nobody can remove
// it, rename it or put anything in its way, and nothing is left on disk. On Windows it is a named
// kernel object in the global namespace (seen from every session), which exists only while a
// handle to it is open: its maker holds the claim, and nothing is left on disk either. Elsewhere
// it is a lock file (LockFile) where the framework keeps its inter-process locks; its holder
// checks now and then that the file is still there (confirm()), so that a lock file removed while
// held does not leave two holders.

#include <juce_core/juce_core.h>

#if ! JUCE_WINDOWS
 #include "thr/LockFile.h"
#endif

#include <memory>

namespace thr
{
class AmpClaim
{
public:
    explicit AmpClaim (juce::String name);
    ~AmpClaim();

    /** Takes the claim when nobody holds it; never waits. True when this object holds it. When it
        could not be taken for any other reason than another holder, failure() says why. */
    bool tryTake();

    /** Gives the claim up (nothing when not held). */
    void release();

    bool isHeld() const noexcept;

    /** For the holder, now and then: whether it still holds the claim alone. A lock file that was
        removed or replaced is taken afresh; when somebody else got it first, this object lets go
        and answers false. */
    bool confirm();

    /** Why the last attempt failed other than by another holder; empty otherwise. */
    juce::String const& failure() const noexcept { return failureText; }

   #if JUCE_LINUX
    /** The abstract socket name of a claim name (without the leading zero byte). */
    static juce::String socketNameFor (juce::String const& name);
   #endif

   #if JUCE_WINDOWS
    /** The kernel object's name of a claim name. */
    static juce::String objectNameFor (juce::String const& name);
   #else
    /** The lock file of a claim name, where the claim is a lock file. */
    static juce::File fileFor (juce::String const& name);
   #endif

private:
    const juce::String name;
    juce::String failureText;
   #if JUCE_LINUX
    int socket = -1;
   #elif JUCE_WINDOWS
    void* object = nullptr;   // the kernel object's handle while held
   #else
    std::unique_ptr<LockFile> lock;
   #endif

    JUCE_DECLARE_NON_COPYABLE (AmpClaim)
};
} // namespace thr
