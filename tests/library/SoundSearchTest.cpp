// The library's search over name, group, amp model and the blocks switched on.

#include "LibraryFixture.h"

#include "library/SoundSearch.h"

#include <gtest/gtest.h>

using namespace librarytest;

namespace
{
// Decodes the escaped bytes as UTF-8, so that "\xc3\x89" becomes the single letter É and not two
// characters.
juce::String utf8 (const char* text) { return juce::String (juce::CharPointer_UTF8 (text)); }

struct SearchFixture : ::testing::Test
{
    SearchFixture()
    {
        writeSound (folder.folder, "Clean.thrl6p", "Clean");                                               // Modern Clean, Chorus, Hall
        writeSound (folder.folder.getChildFile ("Metal"), "Djent.thrl6p", "Djent", tone ("THR10X_Brown2", "Phaser", "StandardSpring"));
        writeSound (folder.folder.getChildFile ("Songs"), "Intro.thrl6p", utf8 ("\xc3\x89t\xc3\xa9 Intro"), tone ("THR10C_DC30", "BiasTremolo", "LargePlate1"));
        // A lone brace is not valid JSON, so this entry has no tone to search: "gate" finds the
        // other three sounds but not this one.
        folder.folder.getChildFile ("Broken.thrl6p").replaceWithText ("{");
        // The scan comes after the four files are written, because the tests search this snapshot
        // and not the folder.
        snapshot = library.scan();
    }

    // The search gives indices into the snapshot's entries. Their names are kept in result order,
    // so a comparison checks the order as well as the matches.
    juce::StringArray found (juce::String const& query) const
    {
        juce::StringArray names;
        for (auto i : library::search (*snapshot, query))
            names.add (snapshot->entries[(size_t) i].name);
        return names;
    }

    // Declared before the library, whose initializer reads it; members are built in this order and
    // destroyed in reverse.
    TestFolder folder;
    library::SoundLibrary library { folder.folder };
    std::shared_ptr<const library::Snapshot> snapshot;
};
} // namespace

TEST_F (SearchFixture, EveryWordMustBeFoundWhateverItsCase)
{
    const auto intro = utf8 ("\xc3\x89t\xc3\xa9 Intro");
    struct Case { juce::String query; juce::StringArray names; };
    // All the words must match within one entry: "chorus" fits only Clean and "metal" only Djent,
    // so "chorus metal" finds nothing. A blank query lists everything, the damaged file included.
    const Case cases[] = {
        { "", { "Broken", "Clean", "Djent", intro } },
        { "   ", { "Broken", "Clean", "Djent", intro } },
        { "clean", { "Clean" } },                           // name (and amp model "Modern Clean")
        { "MODERN", { "Clean", "Djent" } },                 // amp models "Modern Clean", "Modern Hi Gain"
        { "metal", { "Djent" } },                           // group
        { "phaser", { "Djent" } },                          // effect type
        { "tremolo plate", { intro } },                     // two blocks
        { "classic", { intro } },                           // "Classic Crunch"
        { "songs intro", { intro } },
        { utf8 ("\xc3\xa9t\xc3\xa9"), { intro } },           // the name's own letters, lower case
        { "gate", { "Clean", "Djent", intro } },
        { "broken", { "Broken" } },                         // a damaged file is found by its name
        { "chorus metal", {} },
        { "xyz", {} },
    };
    for (auto const& c : cases)
        EXPECT_EQ (found (c.query), c.names) << c.query;
}

TEST_F (SearchFixture, NarrowingFromTheLastResultFindsTheSame)
{
    struct Case { const char* earlier; const char* query; bool narrows; };
    const Case cases[] = {
        { "", "c", true },
        { "c", "cl", true },
        { "cl", "clean", true },
        { "clean", "clean hall", true },
        { "gate", "gate modern", true },
        { "modern", "mod", false },      // shorter: finds more
        { "clean hall", "clean", false },
        { "chorus", "phaser", false },
    };
    for (auto const& c : cases)
    {
        // The new query goes first and the earlier one second, the reverse of the order in Case.
        EXPECT_EQ (library::narrows (c.query, c.earlier), c.narrows) << c.earlier << " -> " << c.query;
        // Other pairs cannot reuse the earlier result: "chorus" leaves only Clean, and looking for
        // "phaser" within that would miss Djent.
        if (c.narrows)
        {
            EXPECT_EQ (library::searchWithin (*snapshot, c.query, library::search (*snapshot, c.earlier)),
                       library::search (*snapshot, c.query))
                << c.query;
        }
    }
}
