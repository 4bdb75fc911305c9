#include "library/SoundLibrary.h"

#include "library/FolderListing.h"
#include "library/NewFile.h"
#include "library/SetLists.h"
#include "library/SoundDescription.h"
#include "library/SoundNames.h"
#include "library/SoundSearch.h"
#include "library/Trash.h"
#include "thr/JsonText.h"
#include "thr/PresetFile.h"

#include <algorithm>

#include <cstring>

#if JUCE_WINDOWS
 #ifndef NOMINMAX
  #define NOMINMAX
 #endif
 #include <windows.h>
#else
 #include <cerrno>
 #include <dirent.h>
 #include <fcntl.h>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

namespace library
{
namespace
{
/** The text of a sound file, read without blocking and only when it is a plain file of a size a
    preset can have; otherwise why not. */
juce::Result readSoundText (juce::File const& file, juce::String& text)
{
   #if JUCE_WINDOWS
    if (! file.existsAsFile())
        return juce::Result::fail ("file not found: " + file.getFullPathName());
    if (file.getSize() > SoundLibrary::maxSoundFileBytes)
        return juce::Result::fail ("too large for a preset (" + juce::File::descriptionOfSizeInBytes (file.getSize()) + ")");
    text = file.loadFileAsString();
    return juce::Result::ok();
   #else
    // O_NONBLOCK: a pipe named like a sound must not hold up the scan; it is refused just after.
    const int fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return juce::Result::fail (errno == ENOENT ? "file not found: " + file.getFullPathName()
                                                   : "could not read " + file.getFullPathName());

    struct stat info {};
    juce::Result result = juce::Result::ok();
    if (::fstat (fd, &info) != 0)
        result = juce::Result::fail ("could not read " + file.getFullPathName());
    else if (! S_ISREG (info.st_mode))
        result = juce::Result::fail ("not a plain file");
    else if (info.st_size > SoundLibrary::maxSoundFileBytes)
        result = juce::Result::fail ("too large for a preset (" + juce::File::descriptionOfSizeInBytes (info.st_size) + ")");

    if (result.wasOk())
    {
        juce::MemoryBlock bytes;
        char buffer[16384];
        for (;;)
        {
            const auto n = ::read (fd, buffer, sizeof (buffer));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
            {
                result = juce::Result::fail ("could not read " + file.getFullPathName());
                break;
            }
            if (n == 0)
                break;
            bytes.append (buffer, (size_t) n);
            if ((juce::int64) bytes.getSize() > SoundLibrary::maxSoundFileBytes)
            {
                result = juce::Result::fail ("too large for a preset");
                break;
            }
        }
        // As the framework reads a file's text: UTF-8, a byte-order mark skipped.
        if (result.wasOk())
            text = juce::String::createStringFromData (bytes.getData(), (int) bytes.getSize());
    }
    ::close (fd);
    return result;
   #endif
}

/** A parsed sound file: its root, the sound it holds, and its tone. */
juce::Result parseSound (juce::File const& file, juce::var& root, thr::PresetSound& sound)
{
    juce::String text;
    if (auto r = readSoundText (file, text); r.failed())
        return r;
    if (auto r = thr::parseJsonFileText (text, root); r.failed())
        return r;
    return thr::presetSound (root, file.getFileNameWithoutExtension(), sound);
}

/** A text as the library sorts it: without regard to case, and with every run of digits in the
    order of its number ("2" before "10"), so that plain byte order is natural order. */
std::string naturalKey (juce::String const& text)
{
    const auto lower = searchable (text);
    std::string key;
    key.reserve (lower.size() + 8);
    for (size_t i = 0; i < lower.size();)
    {
        if (lower[i] < '0' || lower[i] > '9')
        {
            key += lower[i++];
            continue;
        }
        auto end = i;
        while (end < lower.size() && lower[end] >= '0' && lower[end] <= '9')
            ++end;
        auto start = i;
        while (start + 1 < end && lower[start] == '0')
            ++start;   // leading zeros do not make a number larger
        // A shorter number is a smaller one: its length first (below every printable character),
        // then its digits.
        key += (char) (1 + std::min<size_t> (end - start, 120));
        key.append (lower, start, end - start);
        i = end;
    }
    return key;
}

juce::String numberBefore (juce::String const& stem, juce::String const& name);

/** The key that puts entries by group (the top folder first), then by the name shown after the
    number that orders a group's sounds, in natural order; the file's name last. */
std::string sortKeyOf (Entry const& e)
{
    const auto stem = e.file.getFileNameWithoutExtension();
    return naturalKey (e.group) + '\0' + naturalKey (numberBefore (stem, e.name) + e.name) + '\0'
           + e.file.getFileName().toStdString();
}

bool sameContent (Snapshot const& a, Snapshot const& b)
{
    if (a.problem != b.problem || a.groups != b.groups || a.entries.size() != b.entries.size())
        return false;
    for (size_t i = 0; i < a.entries.size(); ++i)
        if (a.entries[i].file != b.entries[i].file || a.entries[i].stamp != b.entries[i].stamp)
            return false;
    return true;
}

/** The stem of a file name with the number that orders a group's sounds, when it has one. */
juce::String numberBefore (juce::String const& stem, juce::String const& name)
{
    const auto number = stem.initialSectionContainingOnly ("0123456789");
    if (number.isNotEmpty() && stem.substring (number.length()) == " " + fileNameFor (name))
        return number + " ";
    return {};
}

/** A copy of a parsed sound file with another preset name inside. */
juce::var withName (juce::var const& root, juce::String const& name)
{
    auto copy = root.clone();
    if (auto* meta = copy.getProperty ("data", {}).getProperty ("meta", {}).getDynamicObject())
        meta->setProperty ("name", name);
    return copy;
}

/** A name between typographic quotation marks, as every message that names a sound or a group. */
juce::String quoted (juce::String const& name)
{
    return juce::String (juce::CharPointer_UTF8 ("\xe2\x80\x9c")) + name + juce::String (juce::CharPointer_UTF8 ("\xe2\x80\x9d"));
}

/** After a sound moved from from to made: the set lists that name it follow it. */
juce::Result followInSetLists (juce::File const& folder, juce::File const& from, juce::File const& made)
{
    if (from == made)
        return juce::Result::ok();
    juce::String name;
    juce::var tone;
    if (SoundLibrary::readSound (made, name, tone).failed())
        name = made.getFileNameWithoutExtension();
    return SetLists (folder).followMove (from, made, name);
}

/** Walks the folder and the folders below it (hidden ones left out, links to folders followed
    once each, so that a link cannot lead the walk in circles): found gets each sound file with the
    walk's own look at it, group each folder below the top, unreadable each folder that could not
    be listed. False when shouldStop ended it; problem says why the top could not be listed. */
bool listFolder (juce::File const& top, std::function<bool()> const& shouldStop,
                 std::function<void (FolderListing::Item const&)> const& found,
                 std::function<void (FolderListing::Item const&)> const& group,
                 std::function<void (juce::File const&, juce::String const&)> const& unreadable,
                 juce::String& problem,
                 std::function<void (juce::File const&, FileStamp const&)> const& entered)
{
    bool stopped = false;
    const auto ok = FolderListing::walk (top, [&] (FolderListing::Item const& item)
    {
        if (shouldStop != nullptr && shouldStop())
        {
            stopped = true;
            return false;
        }
        if (item.folder)
            group (item);
        else if (item.name.endsWithIgnoreCase (SoundLibrary::extension)
                 && item.name.length() > (int) std::strlen (SoundLibrary::extension))
            found (item);   // anything named like a sound: a sound, or listed as damaged (a pipe, a device)
        return true;
    }, unreadable, &problem, entered);
    return ok || ! stopped;
}

/** Gives from the name of target in one step, replacing target if it exists: only ever the same
    sound under its own name. */
bool replaceFile (juce::File const& from, juce::File const& target)
{
   #if JUCE_WINDOWS
    const auto to = target.getFullPathName();
    if (::MoveFileExW (from.getFullPathName().toWideCharPointer(), to.toWideCharPointer(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0)
        return false;
    // Replacing a file whose name differs only in case keeps the old entry's case ("verse" for
    // "Verse"): the entry is then renamed to the case asked for, through a name of its own.
    WIN32_FIND_DATAW found {};
    const auto handle = ::FindFirstFileW (to.toWideCharPointer(), &found);
    if (handle == INVALID_HANDLE_VALUE)
        return true;
    ::FindClose (handle);
    if (juce::String (found.cFileName) != target.getFileName())
    {
        const auto aside = target.getParentDirectory().getChildFile (".renaming case " + target.getFileName()).getFullPathName();
        if (::MoveFileExW (to.toWideCharPointer(), aside.toWideCharPointer(), MOVEFILE_WRITE_THROUGH) != 0
            && ::MoveFileExW (aside.toWideCharPointer(), to.toWideCharPointer(), MOVEFILE_WRITE_THROUGH) == 0)
            ::MoveFileExW (aside.toWideCharPointer(), (target.getParentDirectory().getFullPathName() + "\\" + juce::String (found.cFileName)).toWideCharPointer(),
                           MOVEFILE_WRITE_THROUGH);   // back under its old name rather than hidden
    }
    return true;
   #else
    return ::rename (from.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0;
   #endif
}

/** Whether two names lead to one file (a disk that ignores case). */
bool sameFile (juce::File const& a, juce::File const& b)
{
   #if JUCE_WINDOWS
    return a.getFullPathName().equalsIgnoreCase (b.getFullPathName());
   #else
    struct stat x {}, y {};
    return ::stat (a.getFullPathName().toRawUTF8(), &x) == 0 && ::stat (b.getFullPathName().toRawUTF8(), &y) == 0
           && x.st_dev == y.st_dev && x.st_ino == y.st_ino;
   #endif
}

juce::String nowForName()
{
    return juce::Time::getCurrentTime().formatted ("%Y-%m-%d %H.%M");
}
} // namespace

//==============================================================================
SoundLibrary::SoundLibrary (juce::File f)
    : folder (std::move (f)), current (std::make_shared<Snapshot>())
{
}

juce::File SoundLibrary::userFolder()
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile ("Amby Control").getChildFile ("Sounds");
}

juce::Result SoundLibrary::createFolder() const
{
    if (folder.isDirectory())
        return juce::Result::ok();
    if (folder.exists())
        return juce::Result::fail ("not a folder: " + folder.getFullPathName());
    const auto r = folder.createDirectory();
    return r.wasOk() ? r : juce::Result::fail ("could not make the folder " + folder.getFullPathName());
}

FileStamp SoundLibrary::stampOf (juce::File const& file)
{
    FileStamp s;
   #if JUCE_WINDOWS
    s.size = file.getSize();
    s.modified = file.getLastModificationTime().toMilliseconds();
    s.regular = file.existsAsFile();
   #else
    struct stat info {};
    if (::stat (file.getFullPathName().toRawUTF8(), &info) != 0)
        return s;
    s.size = (juce::int64) info.st_size;
    s.regular = S_ISREG (info.st_mode);
    s.identity = (juce::int64) info.st_ino;
    #if JUCE_MAC
    s.modified = (juce::int64) info.st_mtimespec.tv_sec * 1000000000 + info.st_mtimespec.tv_nsec;
    s.changed = (juce::int64) info.st_ctimespec.tv_sec * 1000000000 + info.st_ctimespec.tv_nsec;
    #else
    s.modified = (juce::int64) info.st_mtim.tv_sec * 1000000000 + info.st_mtim.tv_nsec;
    s.changed = (juce::int64) info.st_ctim.tv_sec * 1000000000 + info.st_ctim.tv_nsec;
    #endif
   #endif
    return s;
}

juce::String SoundLibrary::groupOf (juce::File const& file) const
{
    const auto dir = file.getParentDirectory();
    if (dir == folder || ! dir.isAChildOf (folder))
        return {};
    return dir.getRelativePathFrom (folder).replaceCharacter ('\\', '/');
}

juce::File SoundLibrary::groupFolder (juce::String const& group) const
{
    return group.isEmpty() ? folder : folder.getChildFile (group);
}

Entry SoundLibrary::readEntry (juce::File const& file, FileStamp const& stamp, bool exactName) const
{
    Entry e;
    e.file = file;
    e.group = groupOf (file);
    e.stamp = stamp;

    // Only a plain file whose name is text is opened: a pipe or a device would hold up the scan or
    // act on being read, and a name shown with replaced characters names another file (or none).
    juce::var root;
    thr::PresetSound sound;
    auto r = ! exactName     ? juce::Result::fail ("its name is not text Amby Control can use: rename it in your file manager")
             : ! stamp.regular ? juce::Result::fail (stamp.size < 0 ? "could not be read (a link that leads nowhere?)"
                                                                   : "not a plain file (a pipe or a device): it is not opened")
                               : parseSound (file, root, sound);
    if (r.failed())
    {
        e.name = file.getFileNameWithoutExtension();
        e.failure = r.getErrorMessage();
        e.description = e.failure;
        e.searchText = searchable (e.name + "\n" + e.group);
        return e;
    }

    const auto described = describe (sound);
    e.name = sound.name;
    // A file named otherwise than the sound it holds ("Wonderwall verse" holding "Crunch") shows
    // its name too, and is found by it.
    const auto stem = file.getFileNameWithoutExtension();
    if (stem != fileNameFor (sound.name) && numberBefore (stem, sound.name).isEmpty())
        e.fileName = stem;
    e.description = described.text;
    e.searchText = searchable (e.name + "\n" + e.fileName + "\n" + e.group + "\n" + described.ampModel + "\n"
                              + described.blocks.joinIntoString ("\n"));
    return e;
}

std::shared_ptr<const Snapshot> SoundLibrary::scan (std::function<bool()> const& shouldStop, bool quick)
{
    const std::lock_guard<std::mutex> guard (scanLock);

    // A quiet folder costs a look at each folder, not at each of its thousands of files.
    if (quick && ! folderStamps.empty()
        && std::all_of (folderStamps.begin(), folderStamps.end(),
                        [] (auto const& f) { return FolderListing::folderStamp (f.first) == f.second; }))
        return latest();

    auto next = std::make_shared<Snapshot>();

    // The folder is listed first; then the files the index does not know as they are now are read.
    struct Found
    {
        juce::File file;
        FileStamp stamp;
        bool exactName = true;
        Entry const* known = nullptr;
    };
    std::vector<Found> found;
    std::vector<Entry> unlisted;   // folders that could not be listed, with why
    std::vector<std::pair<juce::File, FileStamp>> stamps;

    if (! folder.isDirectory())
    {
        next->problem = folder.exists() ? "not a folder: " + folder.getFullPathName()
                                        : "no folder " + folder.getFullPathName();
    }
    else
    {
        const auto add = [&] (FolderListing::Item const& item)
        {
            Found f { item.file, item.stamp, item.exactName };
            if (auto known = index.find (item.file.getFullPathName()); known != index.end() && known->second.stamp == f.stamp)
                f.known = &known->second;
            found.push_back (std::move (f));
        };
        const auto addGroup = [&] (FolderListing::Item const& item)
        {
            // A folder whose name is not text cannot be named to move a sound into it.
            if (item.exactName)
                next->groups.add (groupOf (item.file.getChildFile ("x")));
        };
        const auto cannotList = [&] (juce::File const& dir, juce::String const& why)
        {
            Entry e;
            e.file = dir;
            e.group = groupOf (dir);
            e.name = dir.getFileName();
            e.isFolder = true;
            e.failure = "this group could not be read: " + why;
            e.description = e.failure;
            e.searchText = searchable (e.name + "\n" + e.group);
            unlisted.push_back (std::move (e));
        };
        juce::String problem;
        const auto stamped = [&] (juce::File const& dir, FileStamp const& stamp) { stamps.emplace_back (dir, stamp); };
        if (! listFolder (folder, shouldStop, add, addGroup, cannotList, problem, stamped))
        {
            if (problem.isEmpty())
                return nullptr;
            next->problem = problem;
        }
    }
    next->groups.sortNatural();

    // Every file known as it is, and no other: the latest snapshot stands, nothing copied or sorted.
    if (next->problem.isEmpty() && unlisted.empty() && ! lastHadUnlisted && found.size() == index.size()
        && std::all_of (found.begin(), found.end(), [] (Found const& f) { return f.known != nullptr; }))
    {
        auto last = latest();
        if (last->problem.isEmpty() && last->groups == next->groups && last->entries.size() == found.size())
        {
            folderStamps = std::move (stamps);
            return last;
        }
    }

    // The framework's JSON parser takes a global lock for every member name: reading on several
    // threads is slower than on one.
    next->entries.resize (found.size());
    for (size_t i = 0; i < found.size(); ++i)
    {
        if (found[i].known != nullptr)
            continue;
        if (shouldStop != nullptr && shouldStop())
            return nullptr;
        next->entries[i] = readEntry (found[i].file, found[i].stamp, found[i].exactName);
    }

    std::map<juce::String, Entry> nextIndex;
    for (size_t i = 0; i < found.size(); ++i)
    {
        if (found[i].known != nullptr)
            next->entries[i] = *found[i].known;
        nextIndex.emplace (found[i].file.getFullPathName(), next->entries[i]);
    }
    for (auto& e : unlisted)
    {
        next->groups.removeString (groupOf (e.file.getChildFile ("x")));   // nothing can be moved into it
        next->entries.push_back (std::move (e));
    }

    {
        std::vector<std::pair<std::string, size_t>> keys;
        keys.reserve (next->entries.size());
        for (size_t i = 0; i < next->entries.size(); ++i)
            keys.emplace_back (sortKeyOf (next->entries[i]), i);
        std::sort (keys.begin(), keys.end());
        std::vector<Entry> sorted;
        sorted.reserve (keys.size());
        for (auto const& k : keys)
            sorted.push_back (std::move (next->entries[k.second]));
        next->entries = std::move (sorted);
    }
    next->groups.sortNatural();
    folderStamps = std::move (stamps);
    lastHadUnlisted = ! unlisted.empty();

    const std::lock_guard<std::mutex> swap (latestLock);
    next->generation = sameContent (*next, *current) ? current->generation : current->generation + 1;
    if (next->generation == current->generation)
        return current;   // nothing changed: those who hold the last one hold this

    index = std::move (nextIndex);
    current = next;
    return current;
}

std::shared_ptr<const Snapshot> SoundLibrary::latest() const
{
    const std::lock_guard<std::mutex> guard (latestLock);
    return current;
}

//==============================================================================
juce::Result SoundLibrary::readSound (juce::File const& file, juce::String& name, juce::var& tone)
{
    juce::var root;
    thr::PresetSound sound;
    if (auto r = parseSound (file, root, sound); r.failed())
        return r;
    name = sound.name;
    tone = root.getProperty ("data", {}).getProperty ("tone", {});
    return juce::Result::ok();
}

juce::Result SoundLibrary::presetsOf (std::vector<juce::File> const& files, std::vector<thr::SetlistPreset>& out)
{
    std::vector<thr::SetlistPreset> presets;
    for (auto const& file : files)
    {
        juce::String name;
        juce::var tone;
        if (auto r = readSound (file, name, tone); r.failed())
            return juce::Result::fail (file.getFileName() + ": " + r.getErrorMessage());
        presets.push_back ({ ampNameFor (name), tone });
    }
    out = std::move (presets);
    return juce::Result::ok();
}

juce::Result SoundLibrary::writeFreshSound (juce::File const& dir, juce::String const& name,
                                            std::function<juce::var (juce::String const&)> const& contentFor,
                                            juce::File& made, juce::String const& stemPrefix) const
{
    if (! dir.isDirectory())
        return juce::Result::fail ("no folder " + dir.getFullPathName());

    // The file is named after the sound. A name in use gets a number, inside the file as well:
    // "Clean" is taken, so this is "Clean 2".
    const auto stem = stemPrefix + fileNameFor (name);
    for (int n = 1; n < 10000; ++n)
    {
        const auto target = dir.getChildFile (numberedName (stem, n) + extension);
        juce::String why;
        switch (writeNewFile (target, thr::toJsonText (contentFor (numberedName (name, n))), &why))
        {
            case Claimed::done:      made = target; return juce::Result::ok();
            case Claimed::nameTaken: continue;
            case Claimed::failed:    return juce::Result::fail ("could not write " + target.getFullPathName() + ": " + why);
        }
    }
    return juce::Result::fail ("no free name for " + quoted (name));
}

juce::Result SoundLibrary::addSound (juce::String const& group, juce::String const& name, juce::var const& tone,
                                     juce::File& made) const
{
    if (auto r = createFolder(); r.failed())
        return r;
    const auto dir = groupFolder (group);
    if (! dir.isDirectory() && dir.createDirectory().failed())
        return juce::Result::fail ("could not make the group " + quoted (group));

    return writeFreshSound (dir, name, [&tone] (juce::String const& n) { return thr::makePresetFile (n, tone); }, made);
}

juce::Result SoundLibrary::rename (juce::File sound, juce::String const& newName, juce::File& made) const
{
    const auto name = newName.trim();
    if (name.isEmpty())
        return juce::Result::fail ("a sound needs a name");
    if (! sound.existsAsFile())
        return juce::Result::fail ("file not found: " + sound.getFullPathName());

    const auto dir = sound.getParentDirectory();
    juce::var root;
    thr::PresetSound parsed;
    if (parseSound (sound, root, parsed).failed())
    {
        // A damaged file keeps what it holds; only its name changes.
        const auto stem = fileNameFor (name);
        for (int n = 1; n < 10000; ++n)
        {
            const auto target = dir.getChildFile (numberedName (stem, n) + extension);
            switch (moveToNewName (sound, target))
            {
                case Claimed::done:      made = target; return followInSetLists (folder, sound, made);
                case Claimed::nameTaken: continue;
                case Claimed::failed:    return juce::Result::fail ("could not rename " + sound.getFullPathName());
            }
        }
        return juce::Result::fail ("no free name for " + quoted (name));
    }

    // A number typed before the name of a numbered sound ("3 Heavy" for "2 Heavy") is its new
    // place in the group: it takes the old number's place, and the name inside stays without it.
    auto prefix = numberBefore (sound.getFileNameWithoutExtension(), parsed.name);
    auto inside = name;
    if (const auto typed = name.initialSectionContainingOnly ("0123456789");
        prefix.isNotEmpty() && typed.isNotEmpty() && name.substring (typed.length()).startsWithChar (' ')
        && name.substring (typed.length()).trim().isNotEmpty())
    {
        prefix = typed + " ";
        inside = name.substring (typed.length()).trim();
    }

    // Its own name again, or only another case ("verse" to "Verse"): the file keeps its name (in
    // the case typed) instead of taking "Verse 2" beside itself, and is replaced in one step.
    const auto stem = prefix + fileNameFor (inside);
    if (stem.equalsIgnoreCase (sound.getFileNameWithoutExtension()))
    {
        const auto target = dir.getChildFile (stem + sound.getFileExtension());
        if (target.getFileName() == sound.getFileName() && parsed.name == inside)
        {
            made = sound;
            return juce::Result::ok();   // nothing to change
        }
        juce::File fresh;
        auto hiddenFor = [&root] (juce::String const& n) { return withName (root, n); };
        if (auto r = writeFreshSound (dir, inside, [&] (juce::String const&) { return hiddenFor (inside); }, fresh, ".renaming ");
            r.failed())
            return r;
        if (! replaceFile (fresh, target))
        {
            fresh.deleteFile();
            return juce::Result::fail ("could not rename " + sound.getFullPathName());
        }
        // Where case matters, the old name is another file still.
        if (target.getFileName() != sound.getFileName() && sound.existsAsFile() && ! sameFile (sound, target))
            sound.deleteFile();
        made = target;
        return juce::Result::ok();
    }

    // The new file is complete before the old one goes: at worst, for a moment, there are two.
    auto contentFor = [&root] (juce::String const& n) { return withName (root, n); };
    if (auto r = writeFreshSound (dir, inside, contentFor, made, prefix); r.failed())
        return r;
    if (! sound.deleteFile())
    {
        made.deleteFile();
        return juce::Result::fail ("could not rename " + sound.getFullPathName());
    }
    return followInSetLists (folder, sound, made);
}

juce::Result SoundLibrary::duplicate (juce::File sound, juce::File& made) const
{
    juce::var root;
    thr::PresetSound parsed;
    if (auto r = parseSound (sound, root, parsed); r.failed())
        return r;

    auto contentFor = [&root] (juce::String const& n) { return withName (root, n); };
    return writeFreshSound (sound.getParentDirectory(), parsed.name + " copy", contentFor, made);
}

juce::Result SoundLibrary::moveToGroup (juce::File sound, juce::String const& group, juce::File& made) const
{
    if (! sound.existsAsFile())
        return juce::Result::fail ("file not found: " + sound.getFullPathName());

    const auto dir = groupFolder (group);
    if (dir == sound.getParentDirectory())
    {
        made = sound;
        return juce::Result::ok();
    }
    if (! dir.isDirectory() && dir.createDirectory().failed())
        return juce::Result::fail ("could not make the group " + quoted (group));

    // Moved as it is, when its name is free in the group.
    const auto same = dir.getChildFile (sound.getFileName());
    switch (moveToNewName (sound, same))
    {
        case Claimed::done:      made = same; return followInSetLists (folder, sound, made);
        case Claimed::failed:    return juce::Result::fail ("could not move " + sound.getFullPathName());
        case Claimed::nameTaken: break;
    }

    // Taken: the sound gets the group's next free name, inside as well, and the old file goes.
    juce::var root;
    thr::PresetSound parsed;
    if (parseSound (sound, root, parsed).wasOk())
    {
        auto contentFor = [&root] (juce::String const& n) { return withName (root, n); };
        if (auto r = writeFreshSound (dir, parsed.name, contentFor, made); r.failed())
            return r;
        if (sound.deleteFile())
            return followInSetLists (folder, sound, made);
        made.deleteFile();
        return juce::Result::fail ("could not move " + sound.getFullPathName());
    }

    const auto stem = sound.getFileNameWithoutExtension();
    for (int n = 2; n < 10000; ++n)
    {
        const auto target = dir.getChildFile (numberedName (stem, n) + sound.getFileExtension());
        switch (moveToNewName (sound, target))
        {
            case Claimed::done:      made = target; return followInSetLists (folder, sound, made);
            case Claimed::nameTaken: continue;
            case Claimed::failed:    return juce::Result::fail ("could not move " + sound.getFullPathName());
        }
    }
    return juce::Result::fail ("no free name in " + quoted (group));
}

juce::Result SoundLibrary::createGroup (juce::String const& name, juce::String& made) const
{
    if (auto r = createFolder(); r.failed())
        return r;

    // Made empty and hidden, then given its name in one step: another program cannot take it halfway.
    const auto stem = fileNameFor (name);
    for (int n = 1; n < 10000; ++n)
    {
        const auto groupName = numberedName (stem, n);
        const auto target = folder.getChildFile (groupName);
        if (target.exists())
            continue;
        const auto hidden = folder.getNonexistentChildFile ("." + groupName + ".new", {}, false);
        if (hidden.createDirectory().failed())
            return juce::Result::fail ("could not make the group " + quoted (name));
        switch (moveToNewName (hidden, target))
        {
            case Claimed::done:      made = groupName; return juce::Result::ok();
            case Claimed::nameTaken: FolderListing::removeRecursively (hidden); continue;
            case Claimed::failed:    FolderListing::removeRecursively (hidden); return juce::Result::fail ("could not make the group " + quoted (name));
        }
    }
    return juce::Result::fail ("no free name for " + quoted (name));
}

juce::Result SoundLibrary::addGroup (juce::String const& name, std::vector<thr::SetlistPreset> const& presets,
                                     juce::String& made) const
{
    if (auto r = createFolder(); r.failed())
        return r;

    // Every sound is written into a hidden folder first; only the whole group gets a name.
    const auto stem = fileNameFor (name);
    const auto hidden = folder.getNonexistentChildFile ("." + stem + ".new", {}, false);
    if (hidden.createDirectory().failed())
        return juce::Result::fail ("could not make the group " + quoted (name));

    for (size_t i = 0; i < presets.size(); ++i)
    {
        juce::File file;
        const auto& preset = presets[i];
        const auto r = writeFreshSound (hidden, preset.name,
                                        [&preset] (juce::String const& n) { return thr::makePresetFile (n, preset.tone); },
                                        file, juce::String ((int) i + 1) + " ");
        if (r.failed())
        {
            FolderListing::removeRecursively (hidden);
            return r;
        }
    }

    for (int n = 1; n < 10000; ++n)
    {
        const auto groupName = numberedName (stem, n);
        switch (moveToNewName (hidden, folder.getChildFile (groupName)))
        {
            case Claimed::done:      made = groupName; return juce::Result::ok();
            case Claimed::nameTaken: continue;
            case Claimed::failed:    FolderListing::removeRecursively (hidden); return juce::Result::fail ("could not make the group " + quoted (name));
        }
    }
    FolderListing::removeRecursively (hidden);
    return juce::Result::fail ("no free name for " + quoted (name));
}

juce::Result SoundLibrary::addBackup (juce::File const& backup, juce::String& made) const
{
    std::vector<thr::SetlistPreset> presets;
    if (auto r = thr::readBackupFile (backup, presets); r.failed())
        return r;
    return addGroup (backup.getFileNameWithoutExtension(), presets, made);
}

juce::Result SoundLibrary::remove (juce::File const& sound, bool toTrash) const
{
    if (! sound.exists())
        return juce::Result::ok();   // gone already: what was asked for
    if (toTrash)
        return moveToTrash (sound) ? juce::Result::ok() : juce::Result::fail ("could not move " + sound.getFileName() + " to the trash");
    return sound.deleteFile() ? juce::Result::ok() : juce::Result::fail ("could not delete " + sound.getFullPathName());
}

juce::String SoundLibrary::nameForAmpGroup()
{
    return "Amp " + nowForName();
}

} // namespace library
