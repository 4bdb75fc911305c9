#pragma once
// What the sound library knows of one file, and of the whole folder at one moment.

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

namespace library
{
/** When a file was last changed, as precisely as the system tells: a file rewritten within the
    same second with the same size is still seen as changed. */
struct FileStamp
{
    juce::int64 size = -1;
    juce::int64 modified = 0;   // nanoseconds where the system has them
    juce::int64 changed = 0;    // the inode's change time, where there is one
    juce::int64 identity = 0;   // the inode number, where there is one
    bool regular = false;       // a plain file (not a pipe, device or socket)

    bool operator== (FileStamp const& o) const noexcept
    {
        return size == o.size && modified == o.modified && changed == o.changed && identity == o.identity
               && regular == o.regular;
    }
    bool operator!= (FileStamp const& o) const noexcept { return ! (*this == o); }
};

/** One sound file of the library. */
struct Entry
{
    juce::File file;
    juce::String group;         // the folder below the library's, "/" between levels; empty at the top
    juce::String name;          // the sound's name: the file's preset name, or the file's name
    juce::String fileName;      // the file's name (without extension) where it is not the sound's; else empty
    juce::String description;   // "Modern Clean · Gate · Plate"; for a damaged file, why
    juce::String failure;       // empty when the sound opens; otherwise what opening it would say
    std::string searchText;     // lower-case name, group, amp model and blocks, for the search
    FileStamp stamp;
    bool isFolder = false;      // a group folder that could not be read: listed with why, no sound

    bool damaged() const noexcept { return failure.isNotEmpty(); }
};

/** The library at one moment: every sound file, by group (the top folder first) and then by the
    name shown (after the number that orders a group's sounds, when the file's name has one), in
    natural order ("2" before "10"). */
struct Snapshot
{
    std::vector<Entry> entries;
    juce::StringArray groups;   // every group folder, sounds in it or not, in the same order
    juce::String problem;       // why the folder could not be read, when it could not
    int generation = 0;         // grows whenever anything above changed

    /** The entry of this file, or -1. */
    int indexOf (juce::File const& file) const
    {
        for (size_t i = 0; i < entries.size(); ++i)
            if (entries[i].file == file)
                return (int) i;
        return -1;
    }
};

} // namespace library
