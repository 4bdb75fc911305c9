// The diagnostic log's file on Windows. Whether others can write a folder is a matter of its access
// list here, so every log file is opened the way POSIX opens one in a folder others can write: no
// link (reparse point) is followed, only a plain disk file with no other name is written, and
// opening never waits. Every writer opens the file sharing reading, writing and deletion, so that
// other processes can write to it and rename it while it is open.
#include "thr/DiagnosticLog.h"

#ifndef NOMINMAX
 #define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <optional>

namespace thr
{
namespace
{
constexpr DWORD shareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

juce::String systemErrorText (DWORD error)
{
    wchar_t text[256] {};
    const auto n = FormatMessageW (FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
                                   text, (DWORD) std::size (text), nullptr);
    return (n > 0 ? juce::String (text).trim() : juce::String ("error")) + " (" + juce::String ((int) error) + ")";
}

/** A file's identity: its volume and its 128-bit id (ReFS gives ids that the older 64-bit index
    does not tell apart). Where the system has no 128-bit ids, the 64-bit index in the same place. */
struct FileIdentity
{
    ULONGLONG volume = 0;
    FILE_ID_128 id {};

    static std::optional<FileIdentity> of (HANDLE h)
    {
        FileIdentity identity;
        FILE_ID_INFO info {};
        if (GetFileInformationByHandleEx (h, FileIdInfo, &info, sizeof (info)))
        {
            identity.volume = info.VolumeSerialNumber;
            identity.id = info.FileId;
            return identity;
        }
        BY_HANDLE_FILE_INFORMATION old {};
        if (! GetFileInformationByHandle (h, &old))
            return std::nullopt;
        identity.volume = old.dwVolumeSerialNumber;
        const ULONGLONG index = ((ULONGLONG) old.nFileIndexHigh << 32) | old.nFileIndexLow;
        std::memcpy (identity.id.Identifier, &index, sizeof (index));
        return identity;
    }

    bool operator== (FileIdentity const& other) const
    {
        return volume == other.volume && std::memcmp (id.Identifier, other.id.Identifier, sizeof (id.Identifier)) == 0;
    }
};

/** Whether path still names the file held open as h (another process may have renamed it). */
bool stillAtPath (HANDLE h, juce::String const& path)
{
    const HANDLE named = CreateFileW (path.toWideCharPointer(), FILE_READ_ATTRIBUTES, shareAll, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (named == INVALID_HANDLE_VALUE)
        return false;
    const auto ours = FileIdentity::of (h), atPath = FileIdentity::of (named);
    CloseHandle (named);
    return ours && atPath && *ours == *atPath;
}

/** Every writer of the file, in any process, takes this lock around its rotation check and its
    write: appending is one step on a local disk, but not on every file system (a network share, or
    Wine's emulation of it), and two rotations must not cross. Only the log's own thread waits for
    it; whoever adds a line never does. The locked byte lies far beyond any log's end. */
struct WriterLock
{
    explicit WriterLock (HANDLE h) : handle (h)
    {
        locked = LockFileEx (handle, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &place) != FALSE;
    }
    WriterLock (WriterLock const&) = delete;
    WriterLock& operator= (WriterLock const&) = delete;

    ~WriterLock()
    {
        if (locked)
            UnlockFileEx (handle, 0, 1, 0, &place);
    }

    HANDLE handle;
    OVERLAPPED place { 0, 0, { { 0, 0x7fffffff } }, nullptr };
    bool locked = false;
};
} // namespace

void DiagnosticLog::writeBatch (std::vector<juce::String> const& lines)
{
    const auto path = file.getFullPathName();

    // Another writer may have rotated the file: follow the name, not the old file. It may do so
    // until this one holds the lock, so the check is made again under it (a rotation of the old
    // file would rename the new one over the history).
    std::optional<WriterLock> writers;
    for (int attempt = 0; ; ++attempt)
    {
        if (handle != nullptr && ! stillAtPath (handle, path))
            closeFile();
        if (handle == nullptr && ! openFile())
            return;   // the lines are dropped; problem() says why
        writers.emplace (handle);
        if (stillAtPath (handle, path))
            break;
        writers.reset();   // before its handle closes
        closeFile();
        if (attempt == 3)
        {
            fail ("the file keeps being renamed by other writers");
            return;
        }
    }

    LARGE_INTEGER size {};
    if (GetFileSizeEx (handle, &size) && size.QuadPart >= rotateAt)
    {
        const auto older = path + ".1";
        if (! MoveFileExW (path.toWideCharPointer(), older.toWideCharPointer(), MOVEFILE_REPLACE_EXISTING))
        {
            // Writing on would let the file grow without limit: these lines are dropped until a
            // rotation works, and problem() says why.
            fail ("cannot rename to " + older + ": " + systemErrorText (GetLastError()));
            return;
        }
        writers.reset();   // before its handle closes
        closeFile();
        if (! openFile())
            return;
        writers.emplace (handle);
    }

    juce::MemoryOutputStream text;
    for (auto const& line : lines)
        text << line << "\n";

    // One write for the batch. The handle writes only at the end (it has no right to write
    // elsewhere), whatever others wrote meanwhile.
    auto* data = static_cast<const char*> (text.getData());
    auto left = text.getDataSize();
    while (left > 0)
    {
        DWORD written = 0;
        const auto chunk = (DWORD) std::min<size_t> (left, 1u << 30);
        if (! WriteFile (handle, data, chunk, &written, nullptr) || written == 0)
        {
            fail ("cannot write: " + systemErrorText (GetLastError()));
            closeFile();
            return;
        }
        data += written;
        left -= written;
    }
}

bool DiagnosticLog::openFile()
{
    const auto folder = file.getParentDirectory();
    folder.createDirectory();

    const HANDLE opened = CreateFileW (file.getFullPathName().toWideCharPointer(), FILE_APPEND_DATA | FILE_READ_DATA | FILE_READ_ATTRIBUTES,
                                       shareAll, nullptr, OPEN_ALWAYS,
                                       FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (opened == INVALID_HANDLE_VALUE)
    {
        fail ("cannot open: " + systemErrorText (GetLastError()));
        return false;
    }

    // A pipe, a console or another device is no log file; nor is a link, a folder or a file that
    // has another name too.
    BY_HANDLE_FILE_INFORMATION info {};
    if (GetFileType (opened) != FILE_TYPE_DISK || ! GetFileInformationByHandle (opened, &info)
        || (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0
        || info.nNumberOfLinks != 1)
    {
        CloseHandle (opened);
        fail ("not a plain file of its own");
        return false;
    }

    handle = opened;
    const std::lock_guard<std::mutex> g (lock);
    lastProblem.clear();
    return true;
}

void DiagnosticLog::closeFile()
{
    if (handle != nullptr)
        CloseHandle (static_cast<HANDLE> (handle));
    handle = nullptr;
}

} // namespace thr
