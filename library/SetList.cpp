/*
 * Turns a set list into JSON text and back, and translates between sound files and the relative
 * paths that entries hold. read checks a file's size, loads it and hands the text to fromText,
 * which fills a list of its own and gives it to the caller only when every entry has passed.
 * referenceTo makes the paths; resolve checks them when they are used, not while the list is read.
 */
#include "library/SetList.h"

#include "thr/JsonText.h"

#include <algorithm>

namespace library
{
namespace
{
// toText writes this number and fromText refuses a larger one, so a reader built with 1 turns down
// a file marked 2.
constexpr int formatVersion = 1;

juce::String middleDot()
{
    return juce::String (juce::CharPointer_UTF8 (" \xc2\xb7 "));
}

/** A path as entries hold it: relative, "/" between levels, no "." or ".." step, no empty step. */
bool isPlainRelativePath (juce::String const& path)
{
    if (path.isEmpty() || path.startsWithChar ('/') || path.containsChar ('\\') || path.containsChar (':')
        || path.containsChar (0))
        return false;
    // An empty step comes from a doubled slash: "a//b" splits into "a", "" and "b" and is refused.
    for (auto const& step : juce::StringArray::fromTokens (path, "/", {}))
        if (step.isEmpty() || step == "." || step == "..")
            return false;
    return true;
}
} // namespace

juce::String SetListEntry::title() const
{
    // A label of blanks counts as no label, so no stray dot stands before the sound's name.
    return label.trim().isEmpty() ? soundName : label.trim() + middleDot() + soundName;
}

juce::String SetList::toText() const
{
    juce::Array<juce::var> list;
    for (auto const& e : entries)
    {
        auto* item = new juce::DynamicObject();
        item->setProperty ("sound", e.sound);
        item->setProperty ("name", e.soundName);
        item->setProperty ("label", e.label);
        list.add (juce::var (item));
    }

    auto* root = new juce::DynamicObject();
    root->setProperty ("format", formatName);
    root->setProperty ("version", formatVersion);
    root->setProperty ("name", name);
    root->setProperty ("entries", list);
    return thr::toJsonText (juce::var (root));
}

juce::Result SetList::fromText (juce::String const& text, SetList& out)
{
    juce::var root;
    if (auto r = thr::parseJson (text, root); r.failed())
        return juce::Result::fail ("not a set list: " + r.getErrorMessage());
    if (! root.isObject() || root.getProperty ("format", {}).toString() != formatName)
        return juce::Result::fail ("not a set list");

    const auto& version = root.getProperty ("version", {});
    // Compared as a double, so a fraction is not cut to a whole number: 0.5 fails here, and 1.5
    // fails below as newer than 1.
    if (! (version.isInt() || version.isInt64() || version.isDouble()) || (double) version < 1)
        return juce::Result::fail ("a set list without a version");
    if ((double) version > formatVersion)
        return juce::Result::fail ("a set list of a newer version (" + version.toString() + ")");

    const auto& name = root.getProperty ("name", {});
    // getProperty returns a temporary var, but it shares its array with root, so the pointer stays
    // good while root lives.
    const auto* items = root.getProperty ("entries", {}).getArray();
    if (! name.isString() || items == nullptr)
        return juce::Result::fail ("a damaged set list");

    SetList read;
    read.name = name.toString();
    for (auto const& item : *items)
    {
        const auto& sound = item.getProperty ("sound", {});
        const auto& soundName = item.getProperty ("name", {});
        const auto& label = item.getProperty ("label", {});
        // A missing name or label is void and reads as empty text; only sound is required. The
        // number in the message counts from 1: with two entries read, the bad one is entry 3.
        if (! item.isObject() || ! sound.isString() || ! (soundName.isString() || soundName.isVoid())
            || ! (label.isString() || label.isVoid()))
            return juce::Result::fail ("a damaged set list entry (" + juce::String ((int) read.entries.size() + 1) + ")");
        read.entries.push_back ({ sound.toString(), soundName.toString(), label.toString() });
    }
    out = std::move (read);
    return juce::Result::ok();
}

juce::Result SetList::read (juce::File const& file, SetList& out)
{
    if (! file.existsAsFile())
        return juce::Result::fail ("file not found: " + file.getFullPathName());
    if (file.getSize() > maxFileBytes)
        return juce::Result::fail ("too large for a set list");

    juce::FileInputStream in (file);
    if (in.failedToOpen())
        return juce::Result::fail ("could not read " + file.getFullPathName());
    juce::MemoryBlock bytes;
    // The file may grow after the size check, so the limit is tested again on what was read.
    // Asking for one byte more than the limit tells a file of exactly 1048576 bytes, which is
    // accepted, from a longer one.
    in.readIntoMemoryBlock (bytes, maxFileBytes + 1);
    if ((juce::int64) bytes.getSize() > maxFileBytes)
        return juce::Result::fail ("too large for a set list");
    return fromText (juce::String::createStringFromData (bytes.getData(), (int) bytes.getSize()), out);
}

juce::File SetList::resolve (juce::File const& folder, juce::String const& sound)
{
    if (! isPlainRelativePath (sound))
        return {};
    return folder.getChildFile (sound);
}

juce::String SetList::referenceTo (juce::File const& folder, juce::File const& file)
{
    if (! file.isAChildOf (folder))
        return {};
    return file.getRelativePathFrom (folder).replaceCharacter ('\\', '/');
}

bool SetList::moveEntry (int from, int to)
{
    const auto n = (int) entries.size();
    if (n == 0)
        return false;
    from = std::clamp (from, 0, n - 1);
    // to is the entry's place in the finished list. In A B C D, moving 0 to 2 first leaves B C D,
    // then gives B C A D. After the erase n - 1 entries remain, so the largest to is the end,
    // where insert appends.
    to = std::clamp (to, 0, n - 1);
    if (from == to)
        return false;
    auto moved = std::move (entries[(size_t) from]);
    entries.erase (entries.begin() + from);
    entries.insert (entries.begin() + to, std::move (moved));
    return true;
}

} // namespace library
