/*
 * Manages the set list files at the top of one library folder: finding, making, saving, renaming,
 * copying and deleting them, and keeping their entries in step with moved sounds. The folder path
 * is the only state, so each call works from what is on the disk. New files go through create,
 * which rename and duplicate also use after reading the old file; changed lists go through save,
 * which followMove calls for the lists it alters. Entries are turned into files, and files into
 * entries, by SetList's path functions.
 */
#include "library/SetLists.h"

#include "library/FolderListing.h"
#include "library/NewFile.h"
#include "library/SoundNames.h"
#include "library/Trash.h"
#include "thr/WholeFile.h"

#include <algorithm>

namespace library
{
namespace
{
juce::String quoted (juce::String const& name)
{
    return juce::String (juce::CharPointer_UTF8 ("\xe2\x80\x9c")) + name + juce::String (juce::CharPointer_UTF8 ("\xe2\x80\x9d"));
}
} // namespace

SetLists::SetLists (juce::File libraryFolder) : folder (std::move (libraryFolder))
{
}

std::vector<SetLists::Listed> SetLists::scan() const
{
    std::vector<Listed> out;
    if (! folder.isDirectory())
        return out;

    // Listed by the library's own listing: the framework's decodes raw names unsafely.
    std::vector<juce::File> files;
    FolderListing::list (folder, [&] (FolderListing::Item const& entry)
    {
        // Links are passed over, and so are names that could not be taken over exactly, since such
        // a name may not lead back to the file.
        if (! entry.folder && ! entry.link && entry.exactName && entry.name.endsWithIgnoreCase (SetList::extension))
            files.push_back (entry.file);
        return true;
    });

    for (auto const& file : files)
    {
        Listed item { file, {}, {} };
        if (auto r = SetList::read (file, item.list); r.failed())
        {
            // The file name stands in for the name that could not be read, so the damaged list can
            // still be shown and told apart from others.
            item.list = {};
            item.list.name = file.getFileNameWithoutExtension();
            item.failure = r.getErrorMessage();
        }
        out.push_back (std::move (item));
    }

    std::sort (out.begin(), out.end(), [] (Listed const& a, Listed const& b)
    {
        // Natural order puts "Set 2" before "Set 10". Names that differ only in case compare as
        // equal here, so the exact file name decides; otherwise their order could vary, as
        // std::sort does not keep the order of equals.
        const auto byName = a.file.getFileNameWithoutExtension().compareNatural (b.file.getFileNameWithoutExtension());
        return byName != 0 ? byName < 0 : a.file.getFileName() < b.file.getFileName();
    });
    return out;
}

juce::Result SetLists::create (juce::String const& name, juce::File& made) const
{
    return create (name, {}, made);
}

juce::Result SetLists::create (juce::String const& name, std::vector<SetListEntry> const& entries, juce::File& made) const
{
    const auto trimmed = name.trim();
    if (trimmed.isEmpty())
        return juce::Result::fail ("a set list needs a name");
    if (! folder.isDirectory() && folder.createDirectory().failed())
        return juce::Result::fail ("could not make the folder " + folder.getFullPathName());

    const auto stem = fileNameFor (trimmed);
    for (int n = 1; n < 10000; ++n)
    {
        const auto target = folder.getChildFile (numberedName (stem, n) + SetList::extension);
        // The file name and the name inside get the same number, so the two stay in step when a
        // name is in use.
        SetList list { numberedName (trimmed, n), entries };
        // Taking the name is itself the test whether it is free. A separate look beforehand would
        // leave a gap in which another program could take it. nameTaken moves the loop on to the
        // next number, while any other failure ends it.
        switch (writeNewFile (target, list.toText()))
        {
            case Claimed::done:      made = target; return juce::Result::ok();
            case Claimed::nameTaken: continue;
            case Claimed::failed:    return juce::Result::fail ("could not write " + target.getFullPathName());
        }
    }
    return juce::Result::fail ("no free name for " + quoted (trimmed));
}

juce::Result SetLists::save (juce::File const& file, SetList const& list) const
{
    if (! thr::writeWholeFile (file, list.toText()))
        return juce::Result::fail ("could not write " + file.getFullPathName());
    return juce::Result::ok();
}

// file is taken by value because create sets made before the old file is deleted: a caller may
// pass the same object for both, and the old path must outlast that.
juce::Result SetLists::rename (juce::File file, juce::String const& newName, juce::File& made) const
{
    SetList list;
    if (auto r = SetList::read (file, list); r.failed())
        return r;
    // Without this, the list's own file would count as taken, and renaming "Gig" to "Gig" would
    // make "Gig 2".
    if (newName.trim() == list.name)
    {
        made = file;
        return juce::Result::ok();
    }

    // The new file is complete before the old one goes: at worst, for a moment, there are two.
    if (auto r = create (newName, list.entries, made); r.failed())
        return r;
    if (! file.deleteFile())
    {
        // The old file could not be removed, so the new one is withdrawn rather than leaving the
        // list there twice.
        made.deleteFile();
        return juce::Result::fail ("could not rename " + file.getFullPathName());
    }
    return juce::Result::ok();
}

juce::Result SetLists::duplicate (juce::File const& file, juce::File& made) const
{
    SetList list;
    if (auto r = SetList::read (file, list); r.failed())
        return r;
    // The copy is named after the name inside, not the file name. A second copy of "Gig" finds
    // "Gig copy" in use and becomes "Gig copy 2".
    return create (list.name + " copy", list.entries, made);
}

juce::Result SetLists::remove (juce::File const& file, bool toTrash) const
{
    // A file that is already gone counts as removed, so a repeated call succeeds.
    if (! file.exists())
        return juce::Result::ok();
    if (toTrash)
        return moveToTrash (file) ? juce::Result::ok() : juce::Result::fail ("could not move " + file.getFileName() + " to the trash");
    return file.deleteFile() ? juce::Result::ok() : juce::Result::fail ("could not delete " + file.getFullPathName());
}

juce::Result SetLists::followMove (juce::File const& from, juce::File const& to, juce::String const& newName) const
{
    // Both references are worked out from the paths alone, so this can run after the move, when
    // from no longer exists. A sound from outside the folder has no reference, and no entry can
    // name it.
    const auto oldReference = SetList::referenceTo (folder, from);
    const auto newReference = SetList::referenceTo (folder, to);
    if (oldReference.isEmpty())
        return juce::Result::ok();

    juce::StringArray failed;
    for (auto& item : scan())
    {
        if (item.damaged())
            continue;

        bool changed = false;
        for (auto& e : item.list.entries)
        {
            if (e.sound != oldReference)
                continue;
            // A sound moved out of the library can no longer be found: the entry stays, missing.
            if (newReference.isNotEmpty())
            {
                e.sound = newReference;
                e.soundName = newName;
                changed = true;
            }
        }
        // Only lists that really changed are written. A failed write does not stop the loop: the
        // remaining lists are still updated, and the failures are reported together at the end.
        if (changed && save (item.file, item.list).failed())
            failed.add (quoted (item.list.name));
    }

    if (! failed.isEmpty())
        return juce::Result::fail ("could not update the set list" + juce::String (failed.size() > 1 ? "s " : " ")
                                   + failed.joinIntoString (", "));
    return juce::Result::ok();
}

SetListEntry SetLists::entryFor (juce::File const& sound, juce::String const& name, juce::String const& label) const
{
    // For a sound outside the folder the reference is empty; such an entry resolves to no file,
    // and isMissing reports it as missing.
    return { SetList::referenceTo (folder, sound), name, label };
}

juce::File SetLists::soundOf (SetListEntry const& entry) const
{
    return SetList::resolve (folder, entry.sound);
}

bool SetLists::isMissing (SetListEntry const& entry) const
{
    return ! soundOf (entry).existsAsFile();
}

} // namespace library
