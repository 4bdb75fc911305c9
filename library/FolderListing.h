#pragma once
// Reading folders without trusting the names in them. A file name is whatever bytes (on Windows,
// whatever 16-bit units) another program chose: not necessarily text. The framework's own
// decoding sizes its buffer by the decoded text and copies the raw bytes, so a crafted name (an
// overlong "\xC0\x80", a CP1252 name) writes past the buffer; its folder listings and recursive
// delete decode names that way. Everything here decodes with the length and replaces what is not
// text with U+FFFD, and works on the raw names where it acts on the file system.

#include "library/LibraryEntry.h"

#include <juce_core/juce_core.h>

#include <functional>

namespace library
{
class FolderListing
{
public:
    /** The text of a name of length bytes; every byte that does not start a valid UTF-8 sequence
        (overlong, a surrogate, beyond U+10FFFF, cut short, a lone continuation byte, a zero)
        becomes U+FFFD. exact, when given, says whether the name was valid text as it is. */
    static juce::String textOf (const char* bytes, size_t length, bool* exact = nullptr);

    /** The same for a UTF-16 name of length units: a lone surrogate becomes U+FFFD. */
    static juce::String textOf (const char16_t* units, size_t length, bool* exact = nullptr);

    /** One entry of a folder. */
    struct Item
    {
        juce::File file;
        juce::String name;
        bool folder = false;     // a folder, or a link to one
        bool link = false;       // a symbolic link (or a junction)
        bool exactName = true;   // the name, and the path above it, are text as they are: file names the entry
        bool hidden = false;     // starts with "." (and, on Windows, marked hidden)
        FileStamp stamp;         // from the listing's own look at the entry (a link: at what it leads to)
    };

    /** Walks the folder and every folder below it that is not hidden (links to folders followed,
        a folder reached twice, a loop, entered once). item is called for every entry that is not
        hidden, before a folder is entered, and returns false to stop the walk; unreadable is called
        for a folder below top that cannot be listed, with why; entered, when given, for every
        folder listed (top too) whose path is text, with its stamp. False when item stopped it or
        top cannot be listed (why, then, in problem). */
    static bool walk (juce::File const& top,
                      std::function<bool (Item const&)> const& item,
                      std::function<void (juce::File const&, juce::String const&)> const& unreadable,
                      juce::String* problem = nullptr,
                      std::function<void (juce::File const&, FileStamp const&)> const& entered = nullptr);

    /** The entries of one folder that are not hidden, as walk gives them, without entering the
        folders among them. */
    static bool list (juce::File const& folder, std::function<bool (Item const&)> const& item, juce::String* problem = nullptr);

    /** The stamp of a folder as the system has it now (its time changes when an entry in it is
        made, removed or renamed); a default stamp when it cannot be looked at. */
    static FileStamp folderStamp (juce::File const& folder);

    /** Deletes a file, or a folder with everything in it (links deleted, never followed), by the raw
        names of what it holds. False when anything remains. */
    static bool removeRecursively (juce::File const& target);
};

} // namespace library
