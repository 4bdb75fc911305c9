// The claim on the amplifier: one holder among every instance on the computer, in this process or
// another, that nothing on disk can take away or stand in the way of. Each test uses claim names
// of its own.

#include "thr/AmpClaim.h"

#include <gtest/gtest.h>

#include <cstring>

#if JUCE_WINDOWS
 #ifndef NOMINMAX
  #define NOMINMAX
 #endif
 #include <windows.h>
#else
 #include <sys/socket.h>
 #include <sys/stat.h>
 #include <sys/un.h>
 #include <sys/wait.h>
#endif
#include <unistd.h>

namespace
{
juce::String claimName (const char* what)
{
    return "AmbyClaimTest-" + juce::String ((int) ::getpid()) + "-" + what;
}

#if ! JUCE_WINDOWS

/** Whatever a local user may leave where a lock file of the claim would be. */
void putInTheWay (juce::File const& at, const char* what)
{
    at.deleteRecursively();
    const auto path = at.getFullPathName();
    if (juce::String (what) == "file")
    {
        ASSERT_TRUE (at.replaceWithText ("x"));
    }
    else if (juce::String (what) == "fifo")
    {
        ASSERT_EQ (::mkfifo (path.toRawUTF8(), 0666), 0);
    }
    else
    {
        ASSERT_TRUE (at.createDirectory());
    }
}
#endif
} // namespace

TEST (AmpClaim, OneHolderInTheProcessUntilItLetsGo)
{
    const auto name = claimName ("process");

    auto first = std::make_unique<thr::AmpClaim> (name);
    thr::AmpClaim second (name), other (claimName ("other"));

    ASSERT_TRUE (first->tryTake());
    EXPECT_TRUE (first->tryTake()) << "taking it again while holding it keeps it";
    EXPECT_FALSE (second.tryTake()) << "a second instance in the same process is refused";
    EXPECT_TRUE (second.failure().isEmpty()) << "another holder is no failure: " << second.failure();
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

#if JUCE_LINUX
TEST (AmpClaim, AnotherProcessHoldingItExcludesThisOne)
{
    const auto name = claimName ("child");

    // The child binds the claim's name as another instance would, with plain system calls only.
    const auto address = thr::AmpClaim::socketNameFor (name).toStdString();
    sockaddr_un where {};
    where.sun_family = AF_UNIX;
    std::memcpy (where.sun_path + 1, address.data(), address.size());
    const auto length = (socklen_t) (offsetof (sockaddr_un, sun_path) + 1 + address.size());

    int toChild[2], fromChild[2];
    ASSERT_EQ (::pipe (toChild), 0);
    ASSERT_EQ (::pipe (fromChild), 0);

    const auto child = ::fork();
    ASSERT_GE (child, 0);
    if (child == 0)
    {
        const int s = ::socket (AF_UNIX, SOCK_STREAM, 0);
        const char held = (s >= 0 && ::bind (s, reinterpret_cast<sockaddr const*> (&where), length) == 0) ? 'y' : 'n';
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

// Where the claim used to be a lock file, anyone could leave a FIFO there (opening it would wait
// for a writer for ever), a directory, or remove and re-create the file under its holder and take
// it a second time. None of that reaches the claim, and it leaves nothing on disk.
TEST (AmpClaim, NothingOnDiskTakesItOrStandsInItsWay)
{
    const auto name = claimName ("disk");
    const auto lockFile = thr::AmpClaim::fileFor (name);

    for (auto what : { "fifo", "directory", "file" })
    {
        SCOPED_TRACE (what);
        putInTheWay (lockFile, what);

        thr::AmpClaim holder (name), second (name);
        ASSERT_TRUE (holder.tryTake()) << holder.failure();

        putInTheWay (lockFile, "file");   // removed and made anew while held
        EXPECT_FALSE (second.tryTake()) << "a second instance took the claim beside its holder";
        EXPECT_TRUE (holder.confirm());
        EXPECT_FALSE (second.tryTake());
    }
    lockFile.deleteRecursively();

    thr::AmpClaim holder (name);
    ASSERT_TRUE (holder.tryTake());
    EXPECT_FALSE (lockFile.exists()) << "the claim leaves no file behind";
}

#endif

#if JUCE_LINUX || JUCE_WINDOWS
TEST (AmpClaim, ANameItCannotUseIsAFailureWithItsReason)
{
    thr::AmpClaim tooLong (juce::String::repeatedString ("x", 300));
    EXPECT_FALSE (tooLong.tryTake());
    EXPECT_FALSE (tooLong.failure().isEmpty());
}
#endif

#if JUCE_WINDOWS
// Runs in a child process started by AHolderInAnotherProcessExcludesThisOneUntilItDies: makes the
// claim's object as another instance would, with the plain system call, says so with a file and
// keeps the object until it is killed.
TEST (AmpClaimHolder, DISABLED_HoldTheObjectUntilKilled)
{
    const auto name = juce::SystemStats::getEnvironmentVariable ("AMBY_CLAIM_HOLDER_NAME", {});
    ASSERT_TRUE (name.isNotEmpty());
    const HANDLE h = CreateEventW (nullptr, TRUE, FALSE, thr::AmpClaim::objectNameFor (name).toWideCharPointer());
    ASSERT_NE (h, nullptr);
    ASSERT_NE (GetLastError(), (DWORD) ERROR_ALREADY_EXISTS);
    ASSERT_TRUE (juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (name + ".held").create());
    Sleep (INFINITE);
}

TEST (AmpClaim, AHolderInAnotherProcessExcludesThisOneUntilItDies)
{
    const auto name = claimName ("child");
    const auto held = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (name + ".held");
    held.deleteFile();
    _putenv_s ("AMBY_CLAIM_HOLDER_NAME", name.toRawUTF8());

    juce::ChildProcess holder;
    ASSERT_TRUE (holder.start (juce::StringArray {
        juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName(),
        "--gtest_also_run_disabled_tests", "--gtest_filter=AmpClaimHolder.DISABLED_HoldTheObjectUntilKilled" }));

    const auto end = juce::Time::getMillisecondCounter() + 30000;
    while (! held.exists() && holder.isRunning() && juce::Time::getMillisecondCounter() < end)
        juce::Thread::sleep (5);
    if (! held.exists())
    {
        holder.kill();
        FAIL() << "the child process did not make the object:\n" << holder.readAllProcessOutput();
    }

    thr::AmpClaim here (name);
    EXPECT_FALSE (here.tryTake());
    EXPECT_TRUE (here.failure().isEmpty()) << here.failure();

    // Killed, not closed: the system lets go of whatever it held.
    ASSERT_TRUE (holder.kill());
    ASSERT_TRUE (holder.waitForProcessToFinish (30000));
    EXPECT_TRUE (here.tryTake()) << "the claim is free once its holder has died";
    held.deleteFile();
}
#endif
