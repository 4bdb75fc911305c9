/*
 * Turns raw file names into valid text, and walks, stamps and deletes folder trees, once with the
 * wide Windows calls and once with POSIX. A walk carries two paths side by side: the raw one,
 * built from names as the system gave them, for system calls, and a File made from the decoded
 * names, for the callbacks. Its state, the callbacks and a set of folder ids, is shared by all
 * levels of the recursion; the set ends loops made by links. A false from the item callback passes
 * up through every level, while an unreadable folder below the top is only reported.
 */
#include "library/FolderListing.h"

#include <set>
#include <string>
#include <utility>
#include <vector>

#if JUCE_WINDOWS
 #ifndef NOMINMAX
  #define NOMINMAX
 #endif
 #include <windows.h>
#else
 #include <cerrno>
 #include <cstring>
 #include <dirent.h>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

namespace library
{
namespace
{
const char replacement[] = "\xef\xbf\xbd";   // U+FFFD

// Expects a code point that is no surrogate and at most U+10FFFF; it checks neither. The size of c
// picks one to four bytes: U+20AC is below 0x10000, so it gives e2 (0xe0 | 2), 82 and ac.
void appendUtf8 (std::string& out, juce::uint32 c)
{
    if (c < 0x80)
        out += (char) c;
    else if (c < 0x800)
    {
        out += (char) (0xc0 | (c >> 6));
        out += (char) (0x80 | (c & 0x3f));
    }
    else if (c < 0x10000)
    {
        out += (char) (0xe0 | (c >> 12));
        out += (char) (0x80 | ((c >> 6) & 0x3f));
        out += (char) (0x80 | (c & 0x3f));
    }
    else
    {
        out += (char) (0xf0 | (c >> 18));
        out += (char) (0x80 | ((c >> 12) & 0x3f));
        out += (char) (0x80 | ((c >> 6) & 0x3f));
        out += (char) (0x80 | (c & 0x3f));
    }
}

/** Valid UTF-8 (no zero inside) to a string: the framework copies it exactly as long as it is. */
juce::String fromValidUtf8 (std::string const& text)
{
    // An empty name takes the short way; otherwise the byte count is passed along, so nothing
    // depends on a terminating zero.
    return text.empty() ? juce::String() : juce::String::fromUTF8 (text.data(), (int) text.size());
}
} // namespace

juce::String FolderListing::textOf (const char* bytes, size_t length, bool* exact)
{
    std::string out;
    out.reserve (length + 8);
    bool valid = true;
    const auto* b = reinterpret_cast<const unsigned char*> (bytes);

    // No step at the end of the loop: each path moves i itself, by one byte or by a whole
    // sequence.
    for (size_t i = 0; i < length;)
    {
        const auto lead = b[i];
        // Zero is kept out of the quick ASCII path. It matches no lead pattern below either, so
        // more stays 0 and it is replaced.
        if (lead != 0 && lead < 0x80)
        {
            out += (char) lead;
            ++i;
            continue;
        }

        size_t more = 0;
        // least is the smallest code point that needs this many bytes. It catches overlong forms:
        // c0 80 decodes to 0, below 0x80, so both bytes end up replaced, one after the other.
        juce::uint32 c = 0, least = 0;
        if ((lead & 0xe0) == 0xc0)      { more = 1; c = lead & 0x1fu; least = 0x80; }
        else if ((lead & 0xf0) == 0xe0) { more = 2; c = lead & 0x0fu; least = 0x800; }
        else if ((lead & 0xf8) == 0xf0) { more = 3; c = lead & 0x07u; least = 0x10000; }

        // i is below length, so the subtraction cannot wrap. With two bytes left, a three-byte
        // lead has more = 2, and 2 > 2 is false: the loop below never reads past the end.
        bool ok = more > 0 && length - i > more;   // the whole sequence is there
        for (size_t k = 1; ok && k <= more; ++k)
        {
            if ((b[i + k] & 0xc0) != 0x80)
                ok = false;
            else
                c = (c << 6) | (b[i + k] & 0x3fu);
        }
        ok = ok && c >= least && c <= 0x10ffff && (c < 0xd800 || c > 0xdfff);

        if (! ok)
        {
            // One byte replaced; the next is looked at afresh, as it may start a good sequence.
            out += replacement;
            valid = false;
            ++i;
            continue;
        }
        // A good sequence is copied as its original bytes, so a wholly valid name comes out
        // unchanged.
        out.append (bytes + i, more + 1);
        i += more + 1;
    }

    if (exact != nullptr)
        *exact = valid;
    return fromValidUtf8 (out);
}

juce::String FolderListing::textOf (const char16_t* units, size_t length, bool* exact)
{
    std::string out;
    // Enough for every case: one unit gives at most three bytes, the replacement included, and a
    // surrogate pair gives four for its two units.
    out.reserve (length * 3);
    bool valid = true;
    for (size_t i = 0; i < length; ++i)
    {
        juce::uint32 c = units[i];
        // A high surrogate counts only with a low one right after it, and ++i then consumes that
        // one too. d83d de00 gives 0x10000 + (0x3d << 10) + 0x200 = 0x1f600.
        if (c >= 0xd800 && c <= 0xdbff && i + 1 < length && units[i + 1] >= 0xdc00 && units[i + 1] <= 0xdfff)
            c = 0x10000 + ((c - 0xd800) << 10) + (juce::uint32) (units[++i] - 0xdc00);
        else if ((c >= 0xd800 && c <= 0xdfff) || c == 0)
        {
            out += replacement;
            valid = false;
            continue;
        }
        appendUtf8 (out, c);
    }
    if (exact != nullptr)
        *exact = valid;
    return fromValidUtf8 (out);
}

#if JUCE_WINDOWS
namespace
{
std::wstring widePath (juce::File const& f)
{
    return f.getFullPathName().toWideCharPointer();
}

juce::int64 fromFileTime (FILETIME t)
{
    // The high half is widened before the shift, as shifting a 32-bit value by 32 is undefined.
    return (juce::int64) (((juce::uint64) t.dwHighDateTime << 32) | t.dwLowDateTime);
}

/** What the system says of a failure, in a few words. */
juce::String reasonFor (DWORD error)
{
    if (error == ERROR_ACCESS_DENIED)
        return "no permission to read it";
    return "could not be read (error " + juce::String ((int) error) + ")";
}

/** The volume and the id of a folder, to know one reached twice, and its stamp; opening it is
    the one extra look at each folder. */
bool folderIdentity (std::wstring const& path, std::pair<juce::uint64, juce::uint64>& id, FileStamp* stamp = nullptr)
{
    // Backup semantics is what lets CreateFileW open a folder at all. Full sharing keeps other
    // programs free to write, rename or delete meanwhile. A link is followed, so the id is that of
    // the folder it leads to.
    const auto h = ::CreateFileW (path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    BY_HANDLE_FILE_INFORMATION info {};
    const bool ok = ::GetFileInformationByHandle (h, &info) != 0;
    ::CloseHandle (h);
    id = { info.dwVolumeSerialNumber, ((juce::uint64) info.nFileIndexHigh << 32) | info.nFileIndexLow };
    if (ok && stamp != nullptr)
    {
        // Zero instead of the default -1, so the stamp of a folder that was read never equals a
        // default stamp.
        stamp->size = 0;
        stamp->modified = fromFileTime (info.ftLastWriteTime);
        stamp->changed = fromFileTime (info.ftCreationTime);
        stamp->identity = (juce::int64) id.second;
    }
    return ok;
}

// Holds references to the callbacks, so they must outlive the walk. One instance serves every
// level, which lets entered recognise a folder met again anywhere in the tree.
struct WideWalk
{
    std::function<bool (FolderListing::Item const&)> const& item;
    std::function<void (juce::File const&, juce::String const&)> const& unreadable;
    std::function<void (juce::File const&, FileStamp const&)> const& stamped;
    std::set<std::pair<juce::uint64, juce::uint64>> entered;
    bool deep = true;   // false: the top folder's entries only
};

/** Lists one folder by its raw path: false when told to stop. */
bool walkWide (WideWalk& w, std::wstring const& path, juce::File const& shown, bool exactAbove, bool isTop, juce::String* problem)
{
    std::pair<juce::uint64, juce::uint64> id;
    FileStamp own;
    // A folder that gives no identity is still listed below, but without a stamp.
    if (folderIdentity (path, id, &own))
    {
        // The top folder is in the set before its entries are read, so a link back to it is
        // reported here and the walk goes on with the next entry.
        if (! w.entered.insert (id).second)
        {
            w.unreadable (shown, "a link to a folder listed already");
            return true;
        }
        // With a replaced character anywhere in it, shown would not name this folder on disk, so
        // no stamp is handed out for it.
        if (w.stamped != nullptr && exactAbove)
            w.stamped (shown, own);
    }

    WIN32_FIND_DATAW data {};
    const auto pattern = path + L"\\*";
    const auto find = ::FindFirstFileExW (pattern.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr,
                                          FIND_FIRST_EX_LARGE_FETCH);
    if (find == INVALID_HANDLE_VALUE)
    {
        const auto error = ::GetLastError();
        if (error == ERROR_FILE_NOT_FOUND)
            return true;   // empty
        // Only the top folder's failure ends the walk. One below it is reported, and true lets its
        // siblings be listed.
        if (isTop)
        {
            if (problem != nullptr)
                *problem = "could not read the folder " + shown.getFullPathName() + ": " + reasonFor (error);
            return false;
        }
        w.unreadable (shown, reasonFor (error));
        return true;
    }

    bool go = true;
    do
    {
        const auto* raw = reinterpret_cast<const char16_t*> (data.cFileName);
        size_t length = 0;
        // Bounded by the size of cFileName, so the count stays inside the array.
        while (length < MAX_PATH && raw[length] != 0)
            ++length;
        // In a do-while, continue goes to the condition, so the next entry is still fetched.
        if (length == 0 || (raw[0] == u'.' && (length == 1 || (length == 2 && raw[1] == u'.'))))
            continue;

        FolderListing::Item it;
        bool exact = true;
        it.name = FolderListing::textOf (raw, length, &exact);
        it.exactName = exact && exactAbove;
        it.file = shown.getChildFile (it.name);
        it.folder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        it.link = (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
        // Temporary files and half-built groups start with ".": hidden here as on every system.
        it.hidden = raw[0] == u'.' || (data.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) != 0;
        // Skipped before the callback and before the descent, so everything below a hidden folder
        // is left out too.
        if (it.hidden)
            continue;

        // The stamp from the listing itself: no file is opened to learn whether it changed.
        it.stamp.size = (juce::int64) (((juce::uint64) data.nFileSizeHigh << 32) | data.nFileSizeLow);
        // identity keeps its default here, as the find data carries no file id.
        it.stamp.modified = fromFileTime (data.ftLastWriteTime);
        it.stamp.changed = fromFileTime (data.ftCreationTime);
        it.stamp.regular = ! it.folder && (data.dwFileAttributes & FILE_ATTRIBUTE_DEVICE) == 0;

        if (! w.item (it))
        {
            // Leaves by break, not return, so that the search handle is closed below.
            go = false;
            break;
        }
        if (it.folder && w.deep)
        {
            // Joined from the raw name, not from it.name: a name with a lone surrogate can still
            // be opened this way, though its shown text differs.
            const auto child = path + L"\\" + std::wstring (data.cFileName);
            if (! walkWide (w, child, it.file, it.exactName, false, nullptr))
            {
                go = false;
                break;
            }
        }
    } while (::FindNextFileW (find, &data));
    ::FindClose (find);
    return go;
}

// Results for the entries inside are not collected: a folder that still holds something cannot be
// removed, so the last call tells of it.
bool removeWide (std::wstring const& path)
{
    const auto attributes = ::GetFileAttributesW (path.c_str());
    // Something already gone counts as deleted.
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return ::GetLastError() == ERROR_FILE_NOT_FOUND || ::GetLastError() == ERROR_PATH_NOT_FOUND;
    // Windows refuses to delete what is marked read-only, so the mark is taken off first.
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0)
        ::SetFileAttributesW (path.c_str(), attributes & ~(DWORD) FILE_ATTRIBUTE_READONLY);

    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
        return ::DeleteFileW (path.c_str()) != 0;

    // A link or junction goes itself; what it leads to stays.
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0)
    {
        WIN32_FIND_DATAW data {};
        const auto pattern = path + L"\\*";
        const auto find = ::FindFirstFileExW (pattern.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr, 0);
        if (find != INVALID_HANDLE_VALUE)
        {
            do
            {
                const std::wstring name (data.cFileName);
                if (name != L"." && name != L"..")
                    removeWide (path + L"\\" + name);
            } while (::FindNextFileW (find, &data));
            ::FindClose (find);
        }
    }
    return ::RemoveDirectoryW (path.c_str()) != 0;
}
} // namespace

bool FolderListing::walk (juce::File const& top, std::function<bool (Item const&)> const& item,
                          std::function<void (juce::File const&, juce::String const&)> const& unreadable,
                          juce::String* problem,
                          std::function<void (juce::File const&, FileStamp const&)> const& entered)
{
    // The set of entered folders starts empty, and deep keeps its default, true.
    WideWalk w { item, unreadable, entered, {} };
    return walkWide (w, widePath (top), top, true, true, problem);
}

bool FolderListing::list (juce::File const& folder, std::function<bool (Item const&)> const& item, juce::String* problem)
{
    // none has to be callable, as the walk calls unreadable untested, while an empty noStamp is
    // tested for. Both are named locals because the walk keeps only references.
    const std::function<void (juce::File const&, juce::String const&)> none = [] (juce::File const&, juce::String const&) {};
    const std::function<void (juce::File const&, FileStamp const&)> noStamp;
    WideWalk w { item, none, noStamp, {}, false };
    return walkWide (w, widePath (folder), folder, true, true, problem);
}

FileStamp FolderListing::folderStamp (juce::File const& folder)
{
    std::pair<juce::uint64, juce::uint64> id;
    FileStamp stamp;
    return folderIdentity (widePath (folder), id, &stamp) ? stamp : FileStamp();
}

bool FolderListing::removeRecursively (juce::File const& target)
{
    return removeWide (widePath (target));
}

#else
namespace
{
juce::int64 nanoseconds (struct stat const& info, bool change)
{
   #if JUCE_MAC
    const auto& t = change ? info.st_ctimespec : info.st_mtimespec;
   #else
    const auto& t = change ? info.st_ctim : info.st_mtim;
   #endif
    // Widened before multiplying, so the product is 64-bit even where the seconds are not: 5 s and
    // 7 ns give 5000000007.
    return (juce::int64) t.tv_sec * 1000000000 + t.tv_nsec;
}

FileStamp stampFrom (struct stat const& info)
{
    FileStamp s;
    s.size = (juce::int64) info.st_size;
    s.regular = S_ISREG (info.st_mode);
    s.identity = (juce::int64) info.st_ino;
    s.modified = nanoseconds (info, false);
    s.changed = nanoseconds (info, true);
    return s;
}

juce::String reasonFor (int error)
{
    if (error == EACCES || error == EPERM)
        return "no permission to read it";
    return "could not be read (" + juce::String (std::strerror (error)) + ")";
}

struct Walk
{
    std::function<bool (FolderListing::Item const&)> const& item;
    std::function<void (juce::File const&, juce::String const&)> const& unreadable;
    std::function<void (juce::File const&, FileStamp const&)> const& stamped;
    // Device and inode together, since inode numbers are unique only within one file system.
    std::set<std::pair<dev_t, ino_t>> entered;
    bool deep = true;   // false: the top folder's entries only
};

bool walkRaw (Walk& w, std::string const& path, juce::File const& shown, bool exactAbove, bool isTop, juce::String* problem)
{
    DIR* dir = ::opendir (path.c_str());
    if (dir == nullptr)
    {
        // Saved at once, before a later call can overwrite errno.
        const auto error = errno;
        if (isTop)
        {
            if (problem != nullptr)
                *problem = "could not read the folder " + shown.getFullPathName() + ": " + reasonFor (error);
            return false;
        }
        w.unreadable (shown, reasonFor (error));
        return true;
    }

    struct stat own {};
    // Asks the opened folder itself, not its path, so the id belongs to what is being listed even
    // if the path is changed meanwhile.
    if (::fstat (::dirfd (dir), &own) == 0)
    {
        if (! w.entered.insert ({ own.st_dev, own.st_ino }).second)
        {
            ::closedir (dir);
            w.unreadable (shown, "a link to a folder listed already");
            return true;
        }
        if (w.stamped != nullptr && exactAbove)
            w.stamped (shown, stampFrom (own));
    }

    bool go = true;
    while (auto* entry = ::readdir (dir))
    {
        const char* raw = entry->d_name;
        const auto length = std::strlen (raw);   // within d_name: the system ends every name
        if (raw[0] == '.')
            continue;   // hidden, temporary, or this folder and the one above

        FolderListing::Item it;
        bool exact = true;
        it.name = FolderListing::textOf (raw, length, &exact);
        it.exactName = exact && exactAbove;
        it.file = shown.getChildFile (it.name);

        const std::string full = path + "/" + std::string (raw, length);
        it.link = entry->d_type == DT_LNK;
        it.folder = entry->d_type == DT_DIR;
        // Some file systems leave the type out of the listing; lstat then tells, without following
        // a link.
        if (entry->d_type == DT_UNKNOWN)
        {
            struct stat info {};
            if (::lstat (full.c_str(), &info) == 0)
            {
                it.link = S_ISLNK (info.st_mode);
                it.folder = S_ISDIR (info.st_mode);
            }
        }

        // The one look at each file (and at what a link leads to): its stamp, and whether it is a
        // plain file at all. A folder's own look is its opening.
        if (! it.folder)
        {
            struct stat info {};
            // stat follows links, so a link to a folder becomes folder as well as link and is
            // entered below. A dangling link keeps the default stamp, size -1, and still goes to
            // the callback.
            if (::stat (full.c_str(), &info) == 0)
            {
                it.stamp = stampFrom (info);
                it.folder = S_ISDIR (info.st_mode);
            }
        }

        if (! w.item (it))
        {
            go = false;
            break;
        }
        // This folder stays open during the descent, so a walk holds one open folder per level of
        // depth.
        if (it.folder && w.deep && ! walkRaw (w, full, it.file, it.exactName, false, nullptr))
        {
            go = false;
            break;
        }
    }
    ::closedir (dir);
    return go;
}

bool removeRaw (std::string const& path)
{
    struct stat info {};
    // lstat looks at a link itself, so a link to a folder goes to unlink below and its target is
    // untouched.
    if (::lstat (path.c_str(), &info) != 0)
        return errno == ENOENT;
    if (! S_ISDIR (info.st_mode))
        return ::unlink (path.c_str()) == 0 || errno == ENOENT;

    if (DIR* dir = ::opendir (path.c_str()))
    {
        // Names are gathered and the folder closed before anything is deleted: changing a folder
        // while reading it may skip entries, and this way only one is open at a time, however deep
        // the tree.
        std::vector<std::string> names;
        while (auto* entry = ::readdir (dir))
        {
            const std::string name (entry->d_name);
            if (name != "." && name != "..")
                names.push_back (name);
        }
        ::closedir (dir);
        for (auto const& name : names)
            removeRaw (path + "/" + name);
    }
    // Fails while any entry is left, which is how a failed deletion further down reaches the
    // caller.
    return ::rmdir (path.c_str()) == 0 || errno == ENOENT;
}
} // namespace

bool FolderListing::walk (juce::File const& top, std::function<bool (Item const&)> const& item,
                          std::function<void (juce::File const&, juce::String const&)> const& unreadable,
                          juce::String* problem,
                          std::function<void (juce::File const&, FileStamp const&)> const& entered)
{
    Walk w { item, unreadable, entered, {} };
    return walkRaw (w, top.getFullPathName().toStdString(), top, true, true, problem);
}

bool FolderListing::list (juce::File const& folder, std::function<bool (Item const&)> const& item, juce::String* problem)
{
    const std::function<void (juce::File const&, juce::String const&)> none = [] (juce::File const&, juce::String const&) {};
    const std::function<void (juce::File const&, FileStamp const&)> noStamp;
    Walk w { item, none, noStamp, {}, false };
    return walkRaw (w, folder.getFullPathName().toStdString(), folder, true, true, problem);
}

FileStamp FolderListing::folderStamp (juce::File const& folder)
{
    struct stat info {};
    // Follows a link, so a linked folder gives its target's stamp, the same one a walk reports on
    // opening it.
    if (::stat (folder.getFullPathName().toRawUTF8(), &info) != 0)
        return {};
    return stampFrom (info);
}

bool FolderListing::removeRecursively (juce::File const& target)
{
    return removeRaw (target.getFullPathName().toStdString());
}
#endif

} // namespace library
