// The claim on the amplifier: one holder among every instance on the computer, in this process or
// another, through a lock that belongs to the open file. Each test uses claim names of its own and
// removes their lock files.

#include "thr/AmpClaim.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
struct ClaimNames
{
    juce::String make (const char* what)
    {
        names.add ("AmbyClaimTest-" + juce::String ((int) ::getpid()) + "-" + what);
        return names.getReference (names.size() - 1);
    }

    ~ClaimNames()
    {
        for (auto const& n : names)
            thr::AmpClaim::fileFor (n).deleteFile();
    }

    juce::StringArray names;
};
} // namespace

TEST (AmpClaim, OneHolderInTheProcessUntilItLetsGo)
{
    ClaimNames names;
    const auto name = names.make ("process");

    auto first = std::make_unique<thr::AmpClaim> (name);
    thr::AmpClaim second (name), other (names.make ("other"));

    ASSERT_TRUE (first->tryTake());
    EXPECT_TRUE (first->tryTake()) << "taking it again while holding it keeps it";
    EXPECT_FALSE (second.tryTake()) << "a second instance in the same process is refused";
    EXPECT_TRUE (other.tryTake()) << "another name is another claim";

    first->release();
    EXPECT_FALSE (first->isHeld());
    ASSERT_TRUE (second.tryTake());

    // Whoever holds it, a holder that is destroyed lets go.
    first = std::make_unique<thr::AmpClaim> (name);
    EXPECT_FALSE (first->tryTake());
    second.release();
    {
        thr::AmpClaim scoped (name);
        ASSERT_TRUE (scoped.tryTake());
        EXPECT_FALSE (first->tryTake());
    }
    EXPECT_TRUE (first->tryTake());
}

TEST (AmpClaim, AnotherProcessHoldingItExcludesThisOne)
{
    ClaimNames names;
    const auto name = names.make ("child");
    const auto path = thr::AmpClaim::fileFor (name).getFullPathName().toStdString();

    int toChild[2], fromChild[2];
    ASSERT_EQ (::pipe (toChild), 0);
    ASSERT_EQ (::pipe (fromChild), 0);

    const auto child = ::fork();
    ASSERT_GE (child, 0);
    if (child == 0)
    {
        // Only plain system calls after fork: hold the lock until the parent says so.
        const int fd = ::open (path.c_str(), O_RDWR | O_CREAT, 0666);
        const char held = (fd >= 0 && ::flock (fd, LOCK_EX | LOCK_NB) == 0) ? 'y' : 'n';
        (void) ! ::write (fromChild[1], &held, 1);
        char go = 0;
        (void) ! ::read (toChild[0], &go, 1);
        ::_exit (0);
    }

    char held = 0;
    ASSERT_EQ (::read (fromChild[0], &held, 1), 1);
    ASSERT_EQ (held, 'y');

    thr::AmpClaim here (name);
    EXPECT_FALSE (here.tryTake());

    const char go = 'g';
    ASSERT_EQ (::write (toChild[1], &go, 1), 1);
    int status = 0;
    ASSERT_EQ (::waitpid (child, &status, 0), child);
    EXPECT_TRUE (here.tryTake()) << "the claim is free once its holder has ended";

    for (int fd : { toChild[0], toChild[1], fromChild[0], fromChild[1] })
        ::close (fd);
}

TEST (AmpClaim, EveryUserCanOpenTheLockFile)
{
    ClaimNames names;
    const auto name = names.make ("mode");
    const auto previous = ::umask (077);
    thr::AmpClaim claim (name);
    const bool taken = claim.tryTake();
    ::umask (previous);
    ASSERT_TRUE (taken);

    struct stat info {};
    ASSERT_EQ (::stat (thr::AmpClaim::fileFor (name).getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_EQ (info.st_mode & 0777, 0666u);
}
