#pragma once
// Names in the sound library: a sound's or a group's name may hold any text; its file or folder
// name is that text with what no file system of the supported systems can hold replaced, and the
// amplifier's preset name is the nearest name the amplifier takes. Pure; any thread.

#include <juce_core/juce_core.h>

namespace library
{
/** The longest file or folder name made from a name, in UTF-8 bytes (file systems allow 255). */
inline constexpr int maxFileNameBytes = 200;

/** A file or folder name for a name: "/ \ : * ? \" < > |" and control characters become "_",
    spaces and dots at either end are dropped (Windows drops them itself), a name Windows keeps for
    a device ("CON", "NUL", "COM1" …) gets "_" added, and the whole is cut to maxFileNameBytes at a
    character's boundary. Never empty: "Sound" when nothing is left. Never starts with a dot, which
    would hide it. */
juce::String fileNameFor (juce::String const& name);

/** The name the amplifier takes for a sound: 1 to 63 printable ASCII characters. Accented Latin
    letters lose their accents, other characters outside printable ASCII become "?", runs of
    spaces close up; "Sound" when nothing is left. */
juce::String ampNameFor (juce::String const& name);

/** The n-th name tried for base when the ones before are taken: "base", "base 2", "base 3" … */
juce::String numberedName (juce::String const& base, int n);

} // namespace library
