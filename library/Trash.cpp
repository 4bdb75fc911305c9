#include "library/Trash.h"

#if JUCE_LINUX || JUCE_BSD
 #include <cerrno>
 #include <cstdio>
 #include <fcntl.h>
 #include <sys/stat.h>
 #include <unistd.h>
#elif JUCE_WINDOWS
 #ifndef NOMINMAX
  #define NOMINMAX
 #endif
 #include <windows.h>
 #include <shellapi.h>
#endif

namespace library
{
juce::File homeTrashFolder()
{
    const auto dataHome = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {});
    if (juce::File::isAbsolutePath (dataHome))
        return juce::File (dataHome).getChildFile ("Trash");
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".local/share/Trash");
}

#if JUCE_LINUX || JUCE_BSD
namespace
{
/** The path as the trash's record writes it: percent-encoded, slashes kept. */
juce::String encodedPath (juce::String const& path)
{
    juce::String out;
    for (auto* p = path.toRawUTF8(); *p != 0; ++p)
    {
        const auto c = (unsigned char) *p;
        if (juce::CharacterFunctions::isLetterOrDigit ((char) c) && c < 0x80)
            out += (char) c;
        else if (juce::String ("/-_.~").containsChar ((juce::juce_wchar) c))
            out += (char) c;
        else
            out += "%" + juce::String::toHexString ((int) c).paddedLeft ('0', 2).toUpperCase();
    }
    return out;
}

/** Creates the record file exclusively: false when a record of that name exists or cannot be made. */
bool writeRecordExclusively (juce::File const& record, juce::String const& text)
{
    const int fd = ::open (record.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;

    const auto* data = text.toRawUTF8();
    auto left = (size_t) text.getNumBytesAsUTF8();
    bool ok = true;
    while (left > 0 && ok)
    {
        const auto n = ::write (fd, data, left);
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        if (ok)
        {
            data += n;
            left -= (size_t) n;
        }
    }
    ok = ::fsync (fd) == 0 && ok;
    ::close (fd);
    if (! ok)
        record.deleteFile();
    return ok;
}

/** The device a path is on, or -1. */
long long deviceOf (juce::String const& path)
{
    struct stat info {};
    return ::lstat (path.toRawUTF8(), &info) == 0 ? (long long) info.st_dev : -1;
}

/** The top folder of the file system a file is on: its highest parent on the same device. */
juce::File topFolderOf (juce::File const& file)
{
    const auto device = deviceOf (file.getFullPathName());
    auto top = file.getParentDirectory();
    for (auto up = top.getParentDirectory(); up != top && deviceOf (up.getFullPathName()) == device; up = up.getParentDirectory())
        top = up;
    return top;
}

/** The trash of another file system, as the freedesktop.org trash has it: $topdir/.Trash/$uid
    where the administrator made $topdir/.Trash (a sticky folder, not a link), otherwise
    $topdir/.Trash-$uid, made for the user alone. Empty when neither can be used. */
juce::File topTrashFolder (juce::File const& top)
{
    const auto uid = juce::String ((long long) ::getuid());
    const auto shared = top.getChildFile (".Trash");
    struct stat info {};
    if (::lstat (shared.getFullPathName().toRawUTF8(), &info) == 0 && S_ISDIR (info.st_mode) && (info.st_mode & S_ISVTX) != 0)
    {
        const auto mine = shared.getChildFile (uid);
        if (::mkdir (mine.getFullPathName().toRawUTF8(), 0700) == 0 || errno == EEXIST)
            if (::lstat (mine.getFullPathName().toRawUTF8(), &info) == 0 && S_ISDIR (info.st_mode) && info.st_uid == ::getuid())
                return mine;
    }

    const auto own = top.getChildFile (".Trash-" + uid);
    if (::mkdir (own.getFullPathName().toRawUTF8(), 0700) != 0 && errno != EEXIST)
        return {};
    if (::lstat (own.getFullPathName().toRawUTF8(), &info) != 0 || ! S_ISDIR (info.st_mode) || info.st_uid != ::getuid())
        return {};   // a link, or another user's
    return own;
}

/** The name a file gets in the trash: its own, or (n > 1) with a number before the extension;
    cut at a character where its record's name (name + ".trashinfo") would be longer than a name
    may be. */
juce::String nameInTrash (juce::File const& file, int n)
{
    constexpr int maxBytes = 255 - 10;   // room for ".trashinfo"
    const auto extension = file.getFileExtension();
    auto stem = file.getFileNameWithoutExtension();
    const auto tail = (n == 1 ? juce::String() : "." + juce::String (n)) + extension;
    while (stem.isNotEmpty() && (int) (stem.getNumBytesAsUTF8() + tail.getNumBytesAsUTF8()) > maxBytes)
        stem = stem.dropLastCharacters (1);
    return stem + tail;
}

/** Moves a file into a trash folder with its record; recordPath is the path the record keeps. */
bool moveInto (juce::File const& trash, juce::File const& file, juce::String const& recordPath)
{
    const auto files = trash.getChildFile ("files");
    const auto info = trash.getChildFile ("info");
    if (! files.createDirectory() || ! info.createDirectory())
        return false;

    const auto record = "[Trash Info]\nPath=" + encodedPath (recordPath) + "\nDeletionDate="
                        + juce::Time::getCurrentTime().formatted ("%Y-%m-%dT%H:%M:%S") + "\n";

    // The record is made first, under a name nobody else has, and names the place in files/.
    for (int n = 1; n < 10000; ++n)
    {
        const auto name = nameInTrash (file, n);
        const auto recordFile = info.getChildFile (name + ".trashinfo");
        if (! writeRecordExclusively (recordFile, record))
        {
            if (recordFile.exists())
                continue;   // taken: the next name
            return false;
        }

        const auto target = files.getChildFile (name);
        if (! target.exists() && ::rename (file.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0)
            return true;

        // Another file system (EXDEV) or a name in files/ without a record: nothing is moved.
        recordFile.deleteFile();
        if (target.exists())
            continue;
        return false;
    }
    return false;
}
} // namespace

bool hasTrash()
{
    return homeTrashFolder().isDirectory();
}

bool moveToTrash (juce::File const& file)
{
    // Only where a desktop has made the user's trash: none is made up on a computer without one.
    const auto home = homeTrashFolder();
    if (! home.isDirectory() || ! file.exists())
        return false;

    // A file on the disk of the user's trash goes there; one on another disk into that disk's
    // own, so that it is moved, never copied.
    const auto device = deviceOf (file.getFullPathName());
    if (device == deviceOf (home.getFullPathName()))
        return moveInto (home, file, file.getFullPathName());

    const auto top = topFolderOf (file);
    const auto trash = topTrashFolder (top);
    return trash != juce::File() && deviceOf (trash.getFullPathName()) == device
           && moveInto (trash, file, file.getRelativePathFrom (top));
}
#else
bool hasTrash()
{
    return true;
}

bool moveToTrash (juce::File const& file)
{
    if (! file.exists())
        return false;
   #if JUCE_WINDOWS
    // Where the drive has no Recycle Bin (a network share, some removable disks), the system
    // deletes for good what it is asked to recycle, and says it went well: such a file is not
    // moved here, so that the user is asked first.
    wchar_t root[MAX_PATH + 1] = {};
    if (! ::GetVolumePathNameW (file.getFullPathName().toWideCharPointer(), root, MAX_PATH))
        return false;
    SHQUERYRBINFO bin {};
    bin.cbSize = sizeof (bin);
    if (FAILED (::SHQueryRecycleBinW (root, &bin)))
        return false;
   #endif
    return file.moveToTrash() && ! file.exists();
}
#endif

} // namespace library
