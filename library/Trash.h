#pragma once
// The desktop's trash, where a deleted sound can still be found and put back. On Linux the trash of
// the freedesktop.org desktops (the user's own, in $XDG_DATA_HOME/Trash), used only when a desktop
// has made it; elsewhere the system's own.

#include <juce_core/juce_core.h>

namespace library
{
/** Whether there is a trash to move files to on this computer. */
bool hasTrash();

/** Moves a file or a folder into the trash, with the record the desktop's file manager needs to put
    it back. False when there is no trash or it cannot take this file (another file system, say):
    the file is then where it was. */
bool moveToTrash (juce::File const& file);

/** The folder of the trash that moveToTrash uses on Linux: $XDG_DATA_HOME/Trash, or
    ~/.local/share/Trash. */
juce::File homeTrashFolder();

} // namespace library
