#include "library/Trash.h"

#if JUCE_LINUX || JUCE_BSD
 #include <cerrno>
 #include <cstdio>
 #include <fcntl.h>
 #include <unistd.h>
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
} // namespace

bool hasTrash()
{
    return homeTrashFolder().isDirectory();
}

bool moveToTrash (juce::File const& file)
{
    const auto trash = homeTrashFolder();
    if (! trash.isDirectory() || ! file.exists())
        return false;

    const auto files = trash.getChildFile ("files");
    const auto info = trash.getChildFile ("info");
    if (! files.createDirectory() || ! info.createDirectory())
        return false;

    const auto record = "[Trash Info]\nPath=" + encodedPath (file.getFullPathName()) + "\nDeletionDate="
                        + juce::Time::getCurrentTime().formatted ("%Y-%m-%dT%H:%M:%S") + "\n";

    // The record is made first, under a name nobody else has, and names the place in files/.
    const auto stem = file.getFileNameWithoutExtension();
    const auto extension = file.getFileExtension();
    for (int n = 1; n < 10000; ++n)
    {
        const auto name = n == 1 ? file.getFileName() : stem + "." + juce::String (n) + extension;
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
#else
bool hasTrash()
{
    return true;
}

bool moveToTrash (juce::File const& file)
{
    return file.exists() && file.moveToTrash() && ! file.exists();
}
#endif

} // namespace library
