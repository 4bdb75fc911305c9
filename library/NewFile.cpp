#include "library/NewFile.h"

#include "thr/WholeFile.h"

#if JUCE_WINDOWS
 #ifndef NOMINMAX
  #define NOMINMAX
 #endif
 #include <windows.h>
#else
 #include <cerrno>
 #include <cstdio>
 #include <fcntl.h>
 #include <unistd.h>
 #if JUCE_LINUX
  #include <sys/syscall.h>
 #endif
#endif

namespace library
{
namespace
{
#if JUCE_WINDOWS
Claimed moveWithoutReplacing (juce::File const& from, juce::File const& to)
{
    // Without MOVEFILE_REPLACE_EXISTING the move fails when the name is taken.
    if (MoveFileExW (from.getFullPathName().toWideCharPointer(), to.getFullPathName().toWideCharPointer(),
                     MOVEFILE_WRITE_THROUGH))
        return Claimed::done;

    const auto error = GetLastError();
    return error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS ? Claimed::nameTaken : Claimed::failed;
}
#else
/** rename() that fails with EEXIST instead of replacing; errno EINVAL or ENOSYS where the system or
    the file system cannot do it in one step. */
int renameExclusive (const char* from, const char* to)
{
   #if JUCE_LINUX && defined (SYS_renameat2)
    constexpr unsigned int renameNoReplace = 1;   // RENAME_NOREPLACE
    return (int) ::syscall (SYS_renameat2, AT_FDCWD, from, AT_FDCWD, to, renameNoReplace);
   #elif JUCE_MAC
    return ::renamex_np (from, to, RENAME_EXCL);
   #else
    errno = ENOSYS;
    return -1;
   #endif
}

Claimed moveOnce (juce::File const& from, juce::File const& to)
{
    const auto source = from.getFullPathName().toRawUTF8();
    const auto target = to.getFullPathName().toRawUTF8();

    // A file: a second name for it, which link() gives only when the name is free; then the old
    // name goes. Where the file system has no hard links, the one-step rename below.
    if (! from.isDirectory())
    {
        if (::link (source, target) == 0)
        {
            if (::unlink (source) == 0)
                return Claimed::done;
            ::unlink (target);   // leave things as they were
            return Claimed::failed;
        }
        if (errno == EEXIST)
            return Claimed::nameTaken;
    }

    if (renameExclusive (source, target) == 0)
        return Claimed::done;
    if (errno == EEXIST || errno == ENOTEMPTY)
        return Claimed::nameTaken;
    if (errno != EINVAL && errno != ENOSYS && errno != EPERM && errno != ENOTSUP)
        return Claimed::failed;

    // Neither: a check before a plain rename is the best this file system allows.
    if (to.exists())
        return Claimed::nameTaken;
    return ::rename (source, target) == 0 ? Claimed::done : Claimed::failed;
}

Claimed moveWithoutReplacing (juce::File const& from, juce::File const& to)
{
    const auto claimed = moveOnce (from, to);

    // The new name, and the old one gone, reach the disk before this counts as done.
    if (claimed == Claimed::done)
    {
        thr::syncFolder (to.getParentDirectory());
        if (from.getParentDirectory() != to.getParentDirectory())
            thr::syncFolder (from.getParentDirectory());
    }
    return claimed;
}
#endif
} // namespace

Claimed writeNewFile (juce::File const& target, juce::String const& text, juce::String* why)
{
    const auto failed = [why] (juce::String const& reason)
    {
        if (why != nullptr)
            *why = reason;
        return Claimed::failed;
    };

    if (target == juce::File() || ! target.getParentDirectory().isDirectory())
        return failed ("no such folder");
    if (target.exists())
        return Claimed::nameTaken;

    juce::MemoryOutputStream content;
    if (! content.writeText (text, false, false, "\r\n"))
        return failed ("the content could not be made");

    // Removes its file when it goes out of scope; the target keeps the content it was given. The
    // name is given only to a file that holds every byte.
    juce::TemporaryFile temp (target, juce::TemporaryFile::useHiddenFile);
    if (auto r = thr::writeNewFileBytes (temp.getFile(), content.getData(), content.getDataSize()); r.failed())
        return failed (r.getErrorMessage());

    const auto claimed = moveWithoutReplacing (temp.getFile(), target);
    if (claimed == Claimed::failed)
        return failed ("could not give it its name");
    return claimed;
}

Claimed moveToNewName (juce::File const& source, juce::File const& target)
{
    if (! source.exists() || target == juce::File() || ! target.getParentDirectory().isDirectory())
        return Claimed::failed;
    return moveWithoutReplacing (source, target);
}

} // namespace library
