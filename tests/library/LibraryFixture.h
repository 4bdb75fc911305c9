#pragma once
// A library folder of the test's own, and sound files to put into it.

#include "library/FolderListing.h"
#include "library/SoundLibrary.h"
#include "tests/core/ToneFixtures.h"
#include "thr/JsonText.h"
#include "thr/PresetFile.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <cstdlib>
#include <string>

// How the tests' failures show the framework's strings, lists and files.
namespace juce
{
inline void PrintTo (String const& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo (StringArray const& a, std::ostream* os) { *os << "{ \"" << a.joinIntoString ("\", \"").toStdString() << "\" }"; }
inline void PrintTo (File const& f, std::ostream* os) { *os << f.getFullPathName().toStdString(); }
} // namespace juce

namespace librarytest
{
/** A new folder that nobody else can have made (mkdtemp; on Windows the user's own temporary
    folder), removed with all it holds at the end. */
struct TestFolder
{
    TestFolder()
    {
       #if JUCE_WINDOWS
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("amby-library", {}, false);
        folder.createDirectory();
       #else
        auto pattern = (juce::File::getSpecialLocation (juce::File::tempDirectory).getFullPathName()
                        + "/amby-library-XXXXXX").toStdString();
        if (::mkdtemp (pattern.data()) != nullptr)
            folder = juce::File (pattern);
       #endif
    }
    ~TestFolder() { library::FolderListing::removeRecursively (folder); }

    juce::File folder;
};

/** A tone with this amp and effects, the echo switched off. */
inline juce::var tone (juce::String const& amp = "THR30_Carmen", juce::String const& effect = "StereoSquareChorus",
                       juce::String const& reverb = "ReallyLargeHall")
{
    auto t = tonefixtures::makeTone (amp, effect, "TapeEcho", reverb);
    tonefixtures::group (t, "THRGroupFX3EffectEcho").setProperty ("@enabled", false);
    return t;
}

/** Writes a sound file as the save-file button writes it. */
inline juce::File writeSound (juce::File const& folder, juce::String const& fileName, juce::String const& name,
                              juce::var const& t = tone())
{
    folder.createDirectory();
    auto file = folder.getChildFile (fileName);
    EXPECT_TRUE (thr::writePresetFile (file, name, t).wasOk());
    return file;
}

/** What opening a file through the open-file button says of it ("ok" when it opens). */
inline juce::String openingSays (juce::File const& file)
{
    thr::PresetSound sound;
    const auto r = thr::readPresetFile (file, sound);
    return r.wasOk() ? juce::String ("ok") : r.getErrorMessage();
}

/** The names of a snapshot's entries, "group/name" below the top folder. */
inline juce::StringArray namesOf (library::Snapshot const& s)
{
    juce::StringArray out;
    for (auto const& e : s.entries)
        out.add (e.group.isEmpty() ? e.name : e.group + "/" + e.name);
    return out;
}

/** The preset name written inside a sound file. */
inline juce::String nameInside (juce::File const& file)
{
    juce::var root;
    if (thr::parseJsonFile (file, root).failed())
        return "(unreadable)";
    return root.getProperty ("data", {}).getProperty ("meta", {}).getProperty ("name", {}).toString();
}

/** The visible files and folders of a folder, by name, hidden ones (temporary files) counted apart. */
inline juce::StringArray visibleChildren (juce::File const& folder, int* hidden = nullptr)
{
    juce::StringArray out;
    for (auto const& f : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
    {
        if (f.getFileName().startsWithChar ('.'))
        {
            if (hidden != nullptr)
                ++*hidden;
            continue;
        }
        out.add (f.getFileName());
    }
    out.sortNatural();
    return out;
}

} // namespace librarytest
