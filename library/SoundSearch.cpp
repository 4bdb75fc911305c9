#include "library/SoundSearch.h"

#include <string>

namespace library
{
namespace
{
/** The small letter of a capital one; the character itself for anything else. The framework's own
    lower case follows the process's locale, which a host sets as it likes (often "C", where it
    leaves every accented letter alone). */
juce::juce_wchar lower (juce::juce_wchar c) noexcept
{
    if (c < 0x80)
        return c >= 'A' && c <= 'Z' ? c + 32 : c;
    if ((c >= 0xC0 && c <= 0xDE && c != 0xD7) || (c >= 0x391 && c <= 0x3AB && c != 0x3A2) || (c >= 0x410 && c <= 0x42F))
        return c + 32;
    if (c >= 0x400 && c <= 0x40F)
        return c + 80;
    if (c == 0x178)
        return 0xFF;
    // Latin Extended-A alternates capital and small letters, the even one first, but for three runs.
    if (c >= 0x100 && c <= 0x17F && c != 0x130 && c != 0x131 && c != 0x138 && c != 0x149 && c != 0x17F)
    {
        const bool oddFirst = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        return ((c & 1) == 0) != oddFirst ? c + 1 : c;
    }
    if (c >= 0x460 && c <= 0x4FF && (c & 1) == 0 && ! (c >= 0x482 && c <= 0x489) && c != 0x4C0)
        return c + 1;
    return c;
}

std::vector<std::string> wordsOf (juce::String const& query)
{
    std::vector<std::string> words;
    for (auto const& w : juce::StringArray::fromTokens (query, " \t\r\n", {}))
        if (w.isNotEmpty())
            words.push_back (searchable (w));
    return words;
}

bool holdsAll (std::string const& text, std::vector<std::string> const& words)
{
    for (auto const& w : words)
        if (text.find (w) == std::string::npos)
            return false;
    return true;
}
} // namespace

std::string searchable (juce::String const& text)
{
    std::string out;
    out.reserve (text.getNumBytesAsUTF8());
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto byte = (unsigned char) *p.getAddress();
        if (byte < 0x80)
        {
            out += (char) (byte >= 'A' && byte <= 'Z' ? byte + 32 : byte);
            ++p;
            continue;
        }
        char utf8[8] = {};
        juce::CharPointer_UTF8 writer (utf8);
        writer.write (lower (p.getAndAdvance()));
        writer.writeNull();
        out += utf8;
    }
    return out;
}

std::vector<int> search (Snapshot const& snapshot, juce::String const& query)
{
    const auto words = wordsOf (query);
    std::vector<int> found;
    found.reserve (snapshot.entries.size());
    for (size_t i = 0; i < snapshot.entries.size(); ++i)
        if (holdsAll (snapshot.entries[i].searchText, words))
            found.push_back ((int) i);
    return found;
}

std::vector<int> searchWithin (Snapshot const& snapshot, juce::String const& query, std::vector<int> const& earlier)
{
    const auto words = wordsOf (query);
    std::vector<int> found;
    found.reserve (earlier.size());
    for (auto i : earlier)
        if (i >= 0 && (size_t) i < snapshot.entries.size() && holdsAll (snapshot.entries[(size_t) i].searchText, words))
            found.push_back (i);
    return found;
}

bool narrows (juce::String const& query, juce::String const& earlier)
{
    // Every earlier word must be within some word of the new query: then each text holding the new
    // words holds the earlier ones too.
    const auto now = wordsOf (query);
    for (auto const& old : wordsOf (earlier))
    {
        bool within = false;
        for (auto const& w : now)
            within = within || w.find (old) != std::string::npos;
        if (! within)
            return false;
    }
    return true;
}

} // namespace library
