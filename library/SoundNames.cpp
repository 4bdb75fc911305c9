#include "library/SoundNames.h"

namespace library
{
namespace
{
bool unusableInFileName (juce::juce_wchar c) noexcept
{
    return c < 0x20 || c == 0x7f || juce::String ("/\\:*?\"<>|").containsChar (c);
}

bool isDeviceName (juce::String const& name)
{
    // Windows keeps these for devices, with any extension and any case.
    const auto stem = name.upToFirstOccurrenceOf (".", false, false).trimEnd().toUpperCase();
    static const juce::StringArray devices { "CON", "PRN", "AUX", "NUL",
                                             "COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7", "COM8", "COM9",
                                             "LPT1", "LPT2", "LPT3", "LPT4", "LPT5", "LPT6", "LPT7", "LPT8", "LPT9" };
    return devices.contains (stem);
}

/** The text cut to at most maxBytes of UTF-8, at a character's boundary. */
juce::String cutToBytes (juce::String const& text, int maxBytes)
{
    if ((int) text.getNumBytesAsUTF8() <= maxBytes)
        return text;

    juce::String out;
    int bytes = 0;
    for (auto c : text)
    {
        const auto size = (int) juce::CharPointer_UTF8::getBytesRequiredFor (c);
        if (bytes + size > maxBytes)
            break;
        out += juce::String::charToString (c);
        bytes += size;
    }
    return out;
}

/** The unaccented letter of an accented Latin letter of U+00C0..U+017F, or 0. */
juce::juce_wchar unaccented (juce::juce_wchar c) noexcept
{
    // U+00C0 to U+00FF, one letter each; 0 where the character is not a plain accented letter.
    static const char latin1[] = "AAAAAAACEEEEIIII" "DNOOOOO\0OUUUUYTs" "aaaaaaaceeeeiiii" "dnooooo\0ouuuuyty";
    if (c >= 0xC0 && c <= 0xFF)
        return (juce::juce_wchar) (unsigned char) latin1[c - 0xC0];

    // U+0100 to U+017F: pairs of capital and small letters, in alphabetical runs.
    static const char extendedA[] = "AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGgGgGgHhHhIiIiIiIiIiIiJjKkkLlLlLlLlLlNnNnNnnNnOoOoOoOoRrRrRrSsSsSsSsTtTtTtUuUuUuUuUuUuWwYyYZzZzZzs";
    if (c >= 0x100 && c <= 0x17F)
        return (juce::juce_wchar) (unsigned char) extendedA[c - 0x100];

    return 0;
}
} // namespace

juce::String fileNameFor (juce::String const& name)
{
    juce::String out;
    for (auto c : name)
        out += unusableInFileName (c) ? juce::String ("_") : juce::String::charToString (c);

    out = cutToBytes (out.trimCharactersAtStart (" .").trimCharactersAtEnd (" ."), maxFileNameBytes - 1);
    out = out.trimCharactersAtEnd (" .");   // the cut may have left one at the end

    if (out.isEmpty())
        return "Sound";
    if (isDeviceName (out))
        out += "_";
    return out;
}

juce::String ampNameFor (juce::String const& name)
{
    juce::String out;
    for (auto c : name)
    {
        if (c >= 0x20 && c <= 0x7e)
            out += juce::String::charToString (c);
        else if (const auto plain = unaccented (c); plain != 0)
            out += juce::String::charToString (plain);
        else if (c == '\t' || c == '\n' || c == '\r')
            out += " ";
        else
            out += "?";
    }

    while (out.contains ("  "))
        out = out.replace ("  ", " ");
    out = out.trim().substring (0, 63).trimEnd();
    return out.isEmpty() ? juce::String ("Sound") : out;
}

juce::String numberedName (juce::String const& base, int n)
{
    return n <= 1 ? base : base + " " + juce::String (n);
}

} // namespace library
