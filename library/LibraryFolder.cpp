/*
 * Asks a replaceable function, empty at first, for the folder at each call, so a change applies at
 * once.
 */
#include "library/LibraryFolder.h"

#include "library/SoundLibrary.h"

namespace library
{
std::function<juce::File()>& libraryFolderOverride()
{
    static std::function<juce::File()> folder;
    return folder;
}

juce::File libraryFolder()
{
    return libraryFolderOverride() != nullptr ? libraryFolderOverride()() : SoundLibrary::userFolder();
}

} // namespace library
