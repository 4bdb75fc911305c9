#pragma once
// Writing a file whole or not at all: the content goes to a hidden temporary sibling, every byte of
// it is checked to have reached the file and the file is synced to the disk, and only then does it
// replace the target (the folder is synced after that, so that the new name survives a power
// cut). When anything fails the target keeps its old content (or stays absent), the temporary
// file is removed, and the failure says why. A replaced file keeps its permissions.

#include <juce_core/juce_core.h>

#include <functional>

namespace thr
{
/** Writes through write(), which returns false when it could not produce the content. */
juce::Result writeWholeFile (juce::File const& target, std::function<bool (juce::OutputStream&)> const& write);

/** Writes text as UTF-8 without a byte-order mark, with "\r\n" line ends (as
    juce::File::replaceWithText does with its default arguments). */
juce::Result writeWholeFile (juce::File const& target, juce::String const& text);

/** Creates file, which must not exist, with exactly these bytes, synced to the disk; with the
    permissions of likeFile when that is an existing file (otherwise the usual ones for a new file).
    On failure the file may be left behind, partly written: the caller removes it. */
juce::Result writeNewFileBytes (juce::File const& file, const void* data, size_t size, juce::File const& likeFile = {});

/** Makes a change of names in folder (a file made, moved or removed) reach the disk. Does nothing
    where the system offers no such thing. */
void syncFolder (juce::File const& folder);

} // namespace thr
