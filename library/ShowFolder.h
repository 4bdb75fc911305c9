#pragma once
// Opening a folder in the desktop's file manager.

#include <juce_core/juce_core.h>

namespace library
{
/** Opens the folder in the file manager; false when that could not be started. On Linux
    xdg-open is started with the folder as its one argument, never through a shell, so that no
    character of the folder's name can change the command; it runs detached from this process. */
bool showFolder (juce::File const& folder);
}
