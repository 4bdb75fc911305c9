#include "thr/WholeFile.h"

#if JUCE_WINDOWS
 #ifndef NOMINMAX
  #define NOMINMAX
 #endif
 #include <windows.h>
#else
 #include <cerrno>
 #include <fcntl.h>
 #include <sys/stat.h>
 #include <system_error>
 #include <unistd.h>
#endif

namespace thr
{
namespace
{
/** Puts the written file in the target's place in one step: afterwards the target has either its
    old content or the new one. */
bool replaceWith (juce::File const& written, juce::File const& target)
{
   #if JUCE_WINDOWS
    // A rename over the target. (The framework's replaceFileIn uses ReplaceFile there, which can
    // fail halfway and leave the target's name empty.) The long form of the names ("\\?\") has
    // no MAX_PATH limit. An antivirus or an indexer may hold the target open for a moment: the
    // rename is retried for up to about a second while the target is held. On failure the
    // system's error stays in GetLastError().
    const auto longForm = [] (juce::File const& f)
    {
        const auto path = f.getFullPathName();
        if (path.startsWith ("\\\\"))
            return path.startsWith ("\\\\?\\") ? path : "\\\\?\\UNC\\" + path.substring (2);
        return "\\\\?\\" + path;
    };
    const auto from = longForm (written), to = longForm (target);
    for (int attempt = 0;; ++attempt)
    {
        if (MoveFileExW (from.toWideCharPointer(), to.toWideCharPointer(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return true;
        const auto error = GetLastError();
        const bool held = error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION || error == ERROR_ACCESS_DENIED;
        if (! held || attempt == 20)
        {
            SetLastError (error);
            return false;
        }
        Sleep (50);
    }
   #else
    return ::rename (written.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0;
   #endif
}

#if JUCE_WINDOWS
/** The system's own words for the error a replacement left (in the user's language). */
juce::Result replaceFailure (DWORD error)
{
    wchar_t* text = nullptr;
    const auto length = FormatMessageW (FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, error, 0, (LPWSTR) &text, 0, nullptr);
    const auto why = length > 0 && text != nullptr ? juce::String (text, (size_t) length).trim()
                                                    : "system error " + juce::String ((int) error);
    if (text != nullptr)
        LocalFree (text);
    return juce::Result::fail ("could not replace it: " + why);
}
#endif

#if ! JUCE_WINDOWS
juce::Result systemFailure (int error)
{
    return juce::Result::fail (std::generic_category().message (error));
}
#endif
} // namespace

juce::Result writeNewFileBytes (juce::File const& file, const void* data, size_t size, juce::File const& likeFile)
{
   #if JUCE_WINDOWS
    // The framework's stream does not report a write cut short, so the size on the disk decides.
    juce::ignoreUnused (likeFile);
    {
        juce::FileOutputStream out (file);

        if (out.failedToOpen())
            return juce::Result::fail ("could not create " + file.getFileName());

        const bool written = size == 0 || out.write (data, size);
        out.flush();   // also syncs the file to the disk

        if (! written || ! out.getStatus().wasOk())
            return out.getStatus().failed() ? out.getStatus() : juce::Result::fail ("the disk took only part of it");
    }

    if (file.getSize() != (juce::int64) size)
        return juce::Result::fail ("the disk took only part of it");

    return juce::Result::ok();
   #else
    // The framework's stream ignores a write(2) that takes fewer bytes than it was given (a full
    // disk, a quota, a size limit), so every write is checked here.
    const int fd = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);

    if (fd < 0)
        return systemFailure (errno);

    const auto fail = [fd] (int error)
    {
        ::close (fd);
        return systemFailure (error);
    };

    // The new file takes the permissions of the one it replaces: a private file stays private.
    struct stat old {};
    if (likeFile != juce::File() && ::stat (likeFile.getFullPathName().toRawUTF8(), &old) == 0 && S_ISREG (old.st_mode)
         && ::fchmod (fd, old.st_mode & 07777) != 0 && errno != EPERM && errno != ENOTSUP)
        return fail (errno);

    auto* bytes = static_cast<const char*> (data);

    for (size_t done = 0; done < size;)
    {
        const auto n = ::write (fd, bytes + done, size - done);

        if (n < 0)
        {
            if (errno == EINTR)
                continue;

            return fail (errno);
        }

        if (n == 0)
            return fail (ENOSPC);

        done += (size_t) n;
    }

    if (::fsync (fd) != 0)
        return fail (errno);

    if (::close (fd) != 0)
        return systemFailure (errno);

    return juce::Result::ok();
   #endif
}

void syncFolder (juce::File const& folder)
{
   #if ! JUCE_WINDOWS
    // Some file systems cannot sync a folder; the change is made all the same.
    const int fd = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);

    if (fd >= 0)
    {
        ::fsync (fd);
        ::close (fd);
    }
   #else
    juce::ignoreUnused (folder);   // MOVEFILE_WRITE_THROUGH waits for the move to reach the disk
   #endif
}

juce::Result writeWholeFile (juce::File const& target, std::function<bool (juce::OutputStream&)> const& write)
{
    if (target == juce::File())
        return juce::Result::fail ("no file name");

    if (target.isDirectory())
        return juce::Result::fail ("a folder has that name");

    if (! target.getParentDirectory().isDirectory())
        return juce::Result::fail ("no such folder");

    juce::MemoryOutputStream content;

    if (write == nullptr || ! write (content))
        return juce::Result::fail ("the content could not be made");

    // Removes its file when it goes out of scope, unless the file was moved onto the target.
    juce::TemporaryFile temp (target, juce::TemporaryFile::useHiddenFile);

    if (auto r = writeNewFileBytes (temp.getFile(), content.getData(), content.getDataSize(), target); r.failed())
        return r;

    if (! replaceWith (temp.getFile(), target))
    {
       #if JUCE_WINDOWS
        return replaceFailure (GetLastError());
       #else
        return systemFailure (errno);
       #endif
    }

    syncFolder (target.getParentDirectory());
    return juce::Result::ok();
}

juce::Result writeWholeFile (juce::File const& target, juce::String const& text)
{
    return writeWholeFile (target, [&text] (juce::OutputStream& out)
    {
        return out.writeText (text, false, false, "\r\n");
    });
}

} // namespace thr
