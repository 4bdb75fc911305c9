/*
 * Holds one exclusive claim in a way chosen at compile time. On Linux the claim is a bound socket
 * descriptor; elsewhere the calls go to a LockFile created at the first attempt. tryTake() sets
 * that state, isHeld() and confirm() read it, and the destructor releases it.
 */
#include "thr/AmpClaim.h"

#include <cerrno>
#include <cstddef>
#include <cstring>

#if JUCE_LINUX
 #include <sys/socket.h>
 #include <sys/un.h>
 #include <unistd.h>
#endif

namespace thr
{
AmpClaim::AmpClaim (juce::String claimName) : name (std::move (claimName)) {}

AmpClaim::~AmpClaim()
{
    release();
}

juce::File AmpClaim::fileFor (juce::String const& claimName)
{
    // Characters that are illegal in file names are dropped, so a slash in the name cannot lead to
    // another folder.
    const auto leaf = juce::File::createLegalFileName (claimName);
   #if JUCE_MAC
    auto folder = juce::File ("~/Library/Caches/com.juce.locks");
    if (! folder.isDirectory() && ! folder.createDirectory())
        folder = juce::File ("/tmp/com.juce.locks");
   #else
    auto folder = juce::File ("/var/tmp");
    if (! folder.isDirectory())
        folder = juce::File ("/tmp");
   #endif
    folder.createDirectory();
    return folder.getChildFile (leaf);
}

#if JUCE_LINUX
juce::String AmpClaim::socketNameFor (juce::String const& claimName)
{
    return "amby-control/claim/" + claimName;
}

bool AmpClaim::tryTake()
{
    // Without this early answer a holder asking again would collide with its own bound name and be
    // told false.
    if (socket >= 0)
        return true;

    failureText.clear();
    const auto address = socketNameFor (name).toStdString();
    sockaddr_un where {};
    // The extra byte is the leading zero. With the 108 bytes Linux gives sun_path and the 19-byte
    // prefix, 88 bytes remain for the claim's name.
    if (address.size() + 1 > sizeof (where.sun_path))
    {
        failureText = "the claim's name is too long";
        return false;
    }
    where.sun_family = AF_UNIX;
    std::memcpy (where.sun_path + 1, address.data(), address.size());   // sun_path[0] == 0: abstract

    // A stream socket that never listens: nobody can connect to it or send it anything.
    const int s = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0)
    {
        failureText = "no socket: " + juce::String (std::strerror (errno));
        return false;
    }

    // Abstract names are compared over their whole length, so trailing zeros must not be counted:
    // a 20-byte address gives 2 + 1 + 20 = 23.
    const auto length = (socklen_t) (offsetof (sockaddr_un, sun_path) + 1 + address.size());
    if (::bind (s, reinterpret_cast<sockaddr const*> (&where), length) != 0)
    {
        // Saved first because close() may overwrite errno.
        const auto error = errno;
        ::close (s);
        if (error != EADDRINUSE)
            failureText = "its name could not be bound: " + juce::String (std::strerror (error));
        return false;
    }

    socket = s;
    return true;
}

void AmpClaim::release()
{
    if (socket < 0)
        return;
    ::close (socket);
    // Makes a second release, such as the destructor's, do nothing.
    socket = -1;
}

bool AmpClaim::isHeld() const noexcept
{
    return socket >= 0;
}

bool AmpClaim::confirm()
{
    return isHeld();
}

#else

bool AmpClaim::tryTake()
{
    if (lock == nullptr)
        lock = std::make_unique<LockFile> (fileFor (name).getFullPathName());
    const auto outcome = lock->tryTake();
    // Another holder leaves the text empty, which is how callers tell that case from a failure.
    failureText = outcome == LockFile::Outcome::Failed ? lock->reason() : juce::String();
    return outcome == LockFile::Outcome::Taken;
}

void AmpClaim::release()
{
    if (lock != nullptr)
        lock->release();
}

bool AmpClaim::isHeld() const noexcept
{
    return lock != nullptr && lock->isHeld();
}

bool AmpClaim::confirm()
{
    return lock != nullptr && lock->confirm();
}
#endif
} // namespace thr
