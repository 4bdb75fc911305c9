#include "thr/AmpClaim.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace thr
{
AmpClaim::AmpClaim (juce::String claimName) : name (std::move (claimName)) {}

AmpClaim::~AmpClaim()
{
    release();
}

juce::File AmpClaim::fileFor (juce::String const& claimName)
{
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

bool AmpClaim::tryTake()
{
    if (fd >= 0)
        return true;

    const auto path = fileFor (name).getFullPathName();
    int file = ::open (path.toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (file >= 0)
        ::fchmod (file, 0666);   // past the umask: another user's instance must be able to open it
    else
        file = ::open (path.toRawUTF8(), O_RDONLY | O_CLOEXEC);   // made by another user without write access

    if (file < 0)
        return false;

    if (::flock (file, LOCK_EX | LOCK_NB) != 0)
    {
        ::close (file);
        return false;
    }

    fd = file;
    return true;
}

void AmpClaim::release()
{
    if (fd < 0)
        return;
    ::flock (fd, LOCK_UN);
    ::close (fd);
    fd = -1;
}
} // namespace thr
