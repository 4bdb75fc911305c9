#pragma once
// The set lists of a sound library: one file per set list (SetList.h), at the top of the library
// folder beside the sounds, where a scan of the sounds does not see them. The place of a set list
// (what a bank select chooses) is its place in the natural order of the file names. Files are
// written whole: a new one takes its name in one step that fails when the name is taken, and a
// changed one replaces the old content in one step. Renaming or moving a sound through the
// library's file work rewrites the entries that name it (followMove).
//
// Threads: any; nothing is cached, each call reads the folder.

#include "library/SetList.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace library
{
class SetLists
{
public:
    explicit SetLists (juce::File libraryFolder);

    juce::File const& getFolder() const noexcept { return folder; }

    /** A set list file as found: the list, or why it cannot be read. */
    struct Listed
    {
        juce::File file;
        SetList list;
        juce::String failure;   // empty when the file reads

        bool damaged() const noexcept { return failure.isNotEmpty(); }
    };

    /** Every set list file of the folder, in natural order of the file names (hidden files left
        out). A damaged file is listed with its failure and its file name as the name. */
    std::vector<Listed> scan() const;

    /** A new, empty set list; " 2", " 3" … is added to a name in use. */
    juce::Result create (juce::String const& name, juce::File& made) const;

    /** A new set list holding these entries. */
    juce::Result create (juce::String const& name, std::vector<SetListEntry> const& entries, juce::File& made) const;

    /** Writes a changed set list over its file, whole. */
    juce::Result save (juce::File const& file, SetList const& list) const;

    /** Gives a set list a new name: the name inside and the file's name. */
    juce::Result rename (juce::File file, juce::String const& newName, juce::File& made) const;

    /** A copy beside it, named "<name> copy". */
    juce::Result duplicate (juce::File const& file, juce::File& made) const;

    /** Deletes a set list file: into the desktop's trash (toTrash), or for good. */
    juce::Result remove (juce::File const& file, bool toTrash) const;

    /** A sound moved or renamed from from to to: every entry that names from names to now, with
        the name to holds. Damaged set lists are left as they are. Fails, naming the set list, when
        one that names the sound cannot be written. */
    juce::Result followMove (juce::File const& from, juce::File const& to, juce::String const& newName) const;

    /** An entry for a sound file of the library, named name. */
    SetListEntry entryFor (juce::File const& sound, juce::String const& name, juce::String const& label = {}) const;

    /** The sound file an entry names, or none when its path leaves the folder. */
    juce::File soundOf (SetListEntry const& entry) const;

    /** Whether an entry's sound is not where it names it. */
    bool isMissing (SetListEntry const& entry) const;

private:
    juce::File folder;
};

} // namespace library
