#pragma once
// A set list: an ordered list of the library's sounds for a gig or a song, by reference. An entry
// names its sound by its path below the library folder, so one sound may stand in many places and
// many set lists, and a sound that is gone is shown as missing, never replaced by another. The
// sound's name is kept beside the path so that a missing entry still says what it was. The text
// form is the set list file of docs/SetLists.md. Pure; any thread.

#include <juce_core/juce_core.h>

#include <vector>

namespace library
{
struct SetListEntry
{
    juce::String sound;       // the sound file's path below the library folder, "/" between levels
    juce::String soundName;   // the sound's name when the entry was last written
    juce::String label;       // the song part, "Verse"; may be empty

    /** "Verse · Texas Crunch", or the sound's name alone without a label. */
    juce::String title() const;

    bool operator== (SetListEntry const& o) const noexcept
    {
        return sound == o.sound && soundName == o.soundName && label == o.label;
    }
};

struct SetList
{
    /** The extension of set list files. */
    static constexpr const char* extension = ".ambyset";
    /** The value of the file's "format" member. */
    static constexpr const char* formatName = "AmbySetList";
    /** The largest file read as a set list. */
    static constexpr juce::int64 maxFileBytes = 1 << 20;

    juce::String name;
    std::vector<SetListEntry> entries;

    /** The file's text (JSON, "\r\n" line ends). */
    juce::String toText() const;

    /** Reads the file's text; fails, saying why, on anything that is not a set list of a version
        this program knows. Entries whose path is not a plain path below the folder ("..", an
        absolute path) are kept as they are and resolve to no file. */
    static juce::Result fromText (juce::String const& text, SetList& out);

    /** Reads a set list file: at most maxFileBytes, a plain file. */
    static juce::Result read (juce::File const& file, SetList& out);

    /** The file an entry's path names below folder, or none when the path would leave it. */
    static juce::File resolve (juce::File const& folder, juce::String const& sound);

    /** The path of a file below folder as entries hold it; empty when the file is not below it. */
    static juce::String referenceTo (juce::File const& folder, juce::File const& file);

    /** Moves the entry at from to the place to (both clamped into the list); false when nothing
        moved. */
    bool moveEntry (int from, int to);

    bool operator== (SetList const& o) const noexcept { return name == o.name && entries == o.entries; }
};

} // namespace library
