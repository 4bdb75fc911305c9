#pragma once
// Writing a file whole or not at all: the content goes to a hidden temporary sibling, is flushed to
// the disk, and only then replaces the target. When anything fails the target keeps its old
// content (or stays absent) and the temporary file is removed.

#include <juce_core/juce_core.h>

#include <functional>

namespace thr
{
/** Writes through write(), which returns false when it could not produce the content. */
bool writeWholeFile (juce::File const& target, std::function<bool (juce::OutputStream&)> const& write);

/** Writes text as UTF-8 without a byte-order mark, with "\r\n" line ends (as
    juce::File::replaceWithText does with its default arguments). */
bool writeWholeFile (juce::File const& target, juce::String const& text);

} // namespace thr
