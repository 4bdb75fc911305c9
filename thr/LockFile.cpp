#include "thr/LockFile.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace thr
{
namespace
{
constexpr int openFlags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;

juce::String errorText (int error)
{
    return juce::String (std::strerror (error));
}

bool sameFile (struct stat const& a, struct stat const& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}
} // namespace

LockFile::LockFile (juce::String path) : filePath (std::move (path)) {}

LockFile::~LockFile()
{
    release();
}

LockFile::Outcome LockFile::tryTake()
{
    if (fd >= 0)
        return Outcome::Taken;

    failure.clear();
    const auto* const raw = filePath.toRawUTF8();

    // A few rounds cover a file removed or replaced between the steps by another instance doing
    // the same; more than that is somebody playing with the folder.
    for (int round = 0; round < 4; ++round)
    {
        bool created = true;
        int file = ::open (raw, openFlags | O_CREAT | O_EXCL, 0644);
        if (file < 0 && errno == EEXIST)
        {
            created = false;
            file = ::open (raw, openFlags);
            if (file < 0 && errno == ENOENT)
                continue;   // removed since: create it afresh
        }

        if (file < 0)
        {
            failure = (errno == ELOOP ? juce::String ("a symbolic link") : errorText (errno))
                      + " at " + filePath;
            return Outcome::Failed;
        }

        // Past the umask, so that other users' instances can open it to lock it; never on a file
        // this call did not make.
        if (created)
            ::fchmod (file, 0644);

        struct stat opened {};
        if (::fstat (file, &opened) != 0 || ! S_ISREG (opened.st_mode) || opened.st_nlink != 1)
        {
            failure = ! S_ISREG (opened.st_mode) ? "not a regular file at " + filePath
                                                 : "a file with more than one link at " + filePath;
            ::close (file);
            return Outcome::Failed;
        }

        if (::flock (file, LOCK_EX | LOCK_NB) != 0)
        {
            const auto error = errno;
            ::close (file);
            if (error == EWOULDBLOCK)
                return Outcome::HeldByAnother;
            failure = "lock refused (" + errorText (error) + ") on " + filePath;
            return Outcome::Failed;
        }

        struct stat atPath {};
        if (::lstat (raw, &atPath) == 0 && sameFile (atPath, opened))
        {
            fd = file;
            return Outcome::Taken;
        }

        // Replaced or removed between the open and the lock: that file is nobody's claim any more.
        ::close (file);
    }

    failure = "the file keeps changing at " + filePath;
    return Outcome::Failed;
}

void LockFile::release()
{
    if (fd < 0)
        return;
    ::flock (fd, LOCK_UN);
    ::close (fd);
    fd = -1;
}

bool LockFile::isStillAtPath() const
{
    if (fd < 0)
        return false;
    struct stat held {}, atPath {};
    return ::fstat (fd, &held) == 0 && ::lstat (filePath.toRawUTF8(), &atPath) == 0 && sameFile (held, atPath);
}

bool LockFile::confirm()
{
    if (fd < 0)
        return false;
    if (isStillAtPath())
        return true;
    release();
    return tryTake() == Outcome::Taken;
}
} // namespace thr
