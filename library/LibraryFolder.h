#pragma once
// Which folder is the sound library: the user's (SoundLibrary::userFolder) unless the demo or a
// test points every user of the library at a folder of its own. Message thread.

#include <juce_core/juce_core.h>

#include <functional>

namespace library
{
/** Set by the demo and the tests; unset means the user's folder. */
std::function<juce::File()>& libraryFolderOverride();

/** The library folder now. */
juce::File libraryFolder();

} // namespace library
