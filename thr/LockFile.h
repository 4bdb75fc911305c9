#pragma once
// A lock file in a folder that every user can write (/var/tmp, /tmp): held with flock(2), which
// needs only read access, so the file is made readable by all and writable by nobody else.
//
// Anyone may have put something at the path first: a FIFO (whose open would wait for a writer), a
// directory, a symbolic or hard link to somebody's own file. The file is therefore opened without
// following links and without blocking, created exclusively (its mode set only when this call made
// it), and taken only when it is a regular file with one link; after the lock is granted, the path
// must still name the locked file (it may have been replaced in between), otherwise the attempt is
// repeated.

#include <juce_core/juce_core.h>

namespace thr
{
class LockFile
{
public:
    enum class Outcome
    {
        Taken,           // this object holds the lock
        HeldByAnother,   // a regular lock file, locked by somebody else
        Failed,          // anything else: see reason()
    };

    explicit LockFile (juce::String path);
    ~LockFile();

    /** Takes the lock when nobody holds it; never waits. Taken again while held. */
    Outcome tryTake();

    /** Lets go (nothing when not held). */
    void release();

    bool isHeld() const noexcept { return fd >= 0; }

    /** Whether the path still names the file this object holds locked: false once it was removed
        or replaced (by its owner, a cleaner of temporary folders, anyone who can write there). */
    bool isStillAtPath() const;

    /** For the holder, now and then: true while the path still names the held file. A file that
        was removed or replaced is taken afresh at the path; when somebody else locked the new one
        first, this object lets go and answers false. */
    bool confirm();

    /** Why the last attempt failed; empty after it was taken or found held by another. */
    juce::String const& reason() const noexcept { return failure; }

    juce::String const& path() const noexcept { return filePath; }

private:
    const juce::String filePath;
    int fd = -1;
    juce::String failure;

    JUCE_DECLARE_NON_COPYABLE (LockFile)
};
} // namespace thr
