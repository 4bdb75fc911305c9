// The lock file in a folder everyone can write: whatever another user put at its path first, an
// attempt neither hangs nor changes that user's files, and a file removed or replaced under its
// holder never gives the lock to two.

#include "thr/LockFile.h"

#include <gtest/gtest.h>

#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
using Outcome = thr::LockFile::Outcome;

struct LockFolder : ::testing::Test
{
    juce::TemporaryFile folderName;
    juce::File folder { folderName.getFile() };
    juce::File path { folder.getChildFile ("claim") };
    juce::File victim { folder.getChildFile ("victims-own-file") };

    void SetUp() override
    {
        ASSERT_TRUE (folder.createDirectory());
        ASSERT_TRUE (victim.replaceWithText ("somebody's own"));
        ASSERT_EQ (::chmod (victim.getFullPathName().toRawUTF8(), 0600), 0);
    }

    void TearDown() override { folder.deleteRecursively(); }

    static mode_t modeOf (juce::File const& f)
    {
        struct stat info {};
        return ::lstat (f.getFullPathName().toRawUTF8(), &info) == 0 ? (info.st_mode & 07777) : 0;
    }
};
} // namespace

TEST_F (LockFolder, WhatIsInTheWayIsRefusedWithItsReasonAtOnce)
{
    struct Case
    {
        const char* what;
        std::function<bool (LockFolder&)> make;
    };
    const Case cases[] {
        { "a FIFO", [] (LockFolder& f) { return ::mkfifo (f.path.getFullPathName().toRawUTF8(), 0666) == 0; } },
        { "a directory", [] (LockFolder& f) { return f.path.createDirectory().wasOk(); } },
        { "a symbolic link to somebody's file",
          [] (LockFolder& f) { return ::symlink (f.victim.getFullPathName().toRawUTF8(), f.path.getFullPathName().toRawUTF8()) == 0; } },
        { "a dangling symbolic link",
          [] (LockFolder& f) { return ::symlink ("/nonexistent/amby", f.path.getFullPathName().toRawUTF8()) == 0; } },
        { "a hard link to somebody's file",
          [] (LockFolder& f) { return ::link (f.victim.getFullPathName().toRawUTF8(), f.path.getFullPathName().toRawUTF8()) == 0; } },
    };

    for (auto const& c : cases)
    {
        SCOPED_TRACE (c.what);
        path.deleteRecursively();
        ASSERT_TRUE (c.make (*this));

        thr::LockFile lock (path.getFullPathName());
        EXPECT_EQ (lock.tryTake(), Outcome::Failed);   // a FIFO opened for reading would wait here
        EXPECT_FALSE (lock.isHeld());
        EXPECT_FALSE (lock.reason().isEmpty());
        EXPECT_EQ (modeOf (victim), 0600u) << "the victim's file changed its mode";
        EXPECT_EQ (victim.loadFileAsString(), "somebody's own");
    }
    EXPECT_FALSE (juce::File ("/nonexistent/amby").exists());
}

TEST_F (LockFolder, MadeReadableByAllAndWritableByNobodyElse)
{
    const auto previous = ::umask (077);
    thr::LockFile lock (path.getFullPathName());
    const auto outcome = lock.tryTake();
    ::umask (previous);
    ASSERT_EQ (outcome, Outcome::Taken) << lock.reason();
    EXPECT_EQ (modeOf (path), 0644u);

    // Somebody else's existing file is used as it is, read-only, its mode untouched.
    lock.release();
    ASSERT_EQ (::chmod (path.getFullPathName().toRawUTF8(), 0444), 0);
    ASSERT_EQ (lock.tryTake(), Outcome::Taken) << lock.reason();
    EXPECT_EQ (modeOf (path), 0444u);
}

TEST_F (LockFolder, OneHolderWhateverHappensToTheFile)
{
    thr::LockFile holder (path.getFullPathName()), second (path.getFullPathName());
    ASSERT_EQ (holder.tryTake(), Outcome::Taken);
    EXPECT_EQ (second.tryTake(), Outcome::HeldByAnother);
    EXPECT_TRUE (second.reason().isEmpty());
    EXPECT_TRUE (holder.confirm());

    // Removed and made anew while held: the holder notices and takes the new file.
    ASSERT_TRUE (path.deleteFile());
    ASSERT_TRUE (path.replaceWithText (""));
    EXPECT_FALSE (holder.isStillAtPath());
    EXPECT_TRUE (holder.confirm());
    EXPECT_TRUE (holder.isStillAtPath());
    EXPECT_EQ (second.tryTake(), Outcome::HeldByAnother);

    // Removed, and a second instance got the new file first: the holder lets go.
    ASSERT_TRUE (path.deleteFile());
    ASSERT_EQ (second.tryTake(), Outcome::Taken);
    EXPECT_FALSE (holder.confirm());
    EXPECT_FALSE (holder.isHeld());
}
