#pragma once
// Giving a file a name that no other file has, even when another program (another Amby Control
// on the same folder) picks the same name at the same moment: the content is written whole to a
// hidden temporary sibling first, and then the name is taken in one step that fails, instead of
// replacing, when the name exists. A failure leaves no trace and changes no other file.

#include <juce_core/juce_core.h>

namespace library
{
enum class Claimed
{
    done,        // the file has the name now
    nameTaken,   // a file or folder of that name exists; nothing was changed
    failed       // it could not be written or moved; nothing was changed
};

/** Writes text (UTF-8, "\r\n" line ends, as preset files are written) to target, which must not
    exist yet. The name is given only once every byte is on the disk. On failure, why (when given)
    says what went wrong. */
Claimed writeNewFile (juce::File const& target, juce::String const& text, juce::String* why = nullptr);

/** Gives an existing file or folder a new name (in the same file system) that must not exist yet.
    A folder is moved with everything in it. */
Claimed moveToNewName (juce::File const& source, juce::File const& target);

} // namespace library
