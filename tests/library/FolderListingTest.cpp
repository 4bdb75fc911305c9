// Names another program chose: a file name is bytes, not necessarily text. Decoding them, listing
// a library that holds them, and removing a folder that holds them.

#include "LibraryFixture.h"

#include "library/FolderListing.h"
#include "library/SoundLibrary.h"

#include <gtest/gtest.h>

#include <string>
#if ! JUCE_WINDOWS
 #include <fcntl.h>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

using namespace librarytest;
using library::FolderListing;
using library::SoundLibrary;

namespace
{
juce::String utf8 (const char* text) { return juce::String (juce::CharPointer_UTF8 (text)); }
const char* const fffd = "\xef\xbf\xbd";

struct CraftedName
{
    const char* what;
    std::string bytes;
    const char* shown;   // as UTF-8
};

// Every one is a name a folder can hold; the first ones made the framework write past its buffer.
const CraftedName craftedNames[] = {
    { "overlong zero", "Lead\xc0\x80" + std::string (200, 'A'), nullptr },
    { "overlong slash", "x\xc0\xafy", "x\xef\xbf\xbd\xef\xbf\xbdy" },
    { "CP1252", "Caf\xe9 cr\xe8me", "Caf\xef\xbf\xbd cr\xef\xbf\xbdme" },
    { "lone continuation bytes", "\x80\xbf" "abc", "\xef\xbf\xbd\xef\xbf\xbd" "abc" },
    { "cut short at the end", "End\xe2\x82", "End\xef\xbf\xbd\xef\xbf\xbd" },
    { "cut short before text", "\xf0\x9f\x8e" "x", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd" "x" },
    { "a surrogate", "s\xed\xa0\x80", "s\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd" },
    { "beyond U+10FFFF", "\xf4\x90\x80\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd" },
    { "bytes no sequence starts with", "\xfe\xff", "\xef\xbf\xbd\xef\xbf\xbd" },
};
} // namespace

TEST (FolderListing, NamesDecodeWithoutReadingPastThemAndReplaceWhatIsNotText)
{
    struct Case { const char* what; std::string bytes; const char* text; bool exact; };
    const Case cases[] = {
        { "plain", "Clean.thrl6p", "Clean.thrl6p", true },
        { "accents and a symbol", "Caf\xc3\xa9 \xe2\x80\x94 \xf0\x9f\x8e\xb8", "Caf\xc3\xa9 \xe2\x80\x94 \xf0\x9f\x8e\xb8", true },
        { "empty", "", "", true },
        { "a zero inside", std::string ("a\0b", 3), "a\xef\xbf\xbd" "b", false },
    };
    for (auto const& c : cases)
    {
        bool exact = ! c.exact;
        EXPECT_EQ (FolderListing::textOf (c.bytes.data(), c.bytes.size(), &exact), utf8 (c.text)) << c.what;
        EXPECT_EQ (exact, c.exact) << c.what;
    }
    for (auto const& c : craftedNames)
    {
        bool exact = true;
        const auto text = FolderListing::textOf (c.bytes.data(), c.bytes.size(), &exact);
        EXPECT_FALSE (exact) << c.what;
        EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (text.toRawUTF8(), (int) text.getNumBytesAsUTF8())) << c.what;
        if (c.shown != nullptr)
            EXPECT_EQ (text, utf8 (c.shown)) << c.what;
        else
            EXPECT_EQ (text, utf8 ("Lead\xef\xbf\xbd\xef\xbf\xbd") + juce::String::repeatedString ("A", 200)) << c.what;
    }

    // UTF-16, as Windows names files: a pair is one character, a lone half is not text.
    const char16_t pair[] = { u'G', 0xd83c, 0xdfb8 };
    const char16_t lone[] = { u'G', 0xd83c, u'x', 0xdfb8 };
    bool exact = false;
    EXPECT_EQ (FolderListing::textOf (pair, 3, &exact), utf8 ("G\xf0\x9f\x8e\xb8"));
    EXPECT_TRUE (exact);
    EXPECT_EQ (FolderListing::textOf (lone, 4, &exact), utf8 ("G\xef\xbf\xbdx\xef\xbf\xbd"));
    EXPECT_FALSE (exact);
}

#if ! JUCE_WINDOWS   // Windows names are UTF-16: no byte name can be made there
TEST (FolderListing, ALibraryHoldingCraftedNamesIsListedAndRemoved)
{
    TestFolder t;
    writeSound (t.folder, "Good.thrl6p", "Good");
    const auto top = t.folder.getFullPathName().toStdString();
    for (auto const& c : craftedNames)
    {
        // A sound file of the name, and a group of the name holding a sound.
        const auto file = top + "/" + c.bytes + ".thrl6p";
        const int fd = ::open (file.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        ASSERT_GE (fd, 0) << c.what;
        ::close (fd);
        const auto dir = top + "/" + c.bytes;
        ASSERT_EQ (::mkdir (dir.c_str(), 0755), 0) << c.what;
        ASSERT_TRUE (thr::writePresetFile (juce::File (t.folder.getFullPathName() + "/tmp.thrl6p"), "Inside", tone()).wasOk());
        ASSERT_EQ (::rename ((top + "/tmp.thrl6p").c_str(), (dir + "/Inside.thrl6p").c_str()), 0) << c.what;
    }

    SoundLibrary library (t.folder);
    const auto snapshot = library.scan();
    ASSERT_EQ (snapshot->entries.size(), 1 + 2 * std::size (craftedNames));   // none left out
    for (auto const& e : snapshot->entries)
    {
        if (e.name == "Good")
        {
            EXPECT_FALSE (e.damaged());
            continue;
        }
        // Never opened by a name that is not its own: listed with what to do.
        EXPECT_EQ (e.failure, "its name is not text Amby Control can use: rename it in your file manager") << e.name;
    }
    EXPECT_EQ (snapshot->groups, juce::StringArray());   // no sound can be moved into them

    // A folder of them goes whole: nothing is left behind.
    const auto inner = t.folder.getChildFile ("Inner");
    ASSERT_EQ (::rename ((top + "/" + craftedNames[0].bytes).c_str(), (top + "/Inner").c_str()), 0);
    ASSERT_EQ (::rename ((top + "/" + craftedNames[1].bytes).c_str(), (top + "/Inner/" + craftedNames[1].bytes).c_str()), 0);
    EXPECT_TRUE (FolderListing::removeRecursively (inner));
    struct stat info {};
    EXPECT_NE (::lstat ((top + "/Inner").c_str(), &info), 0);

    EXPECT_TRUE (FolderListing::removeRecursively (t.folder));
    EXPECT_NE (::lstat (top.c_str(), &info), 0);
}

TEST (FolderListing, LinksToFoldersAreFollowedOnceAndOthersListedWithWhy)
{
    TestFolder t, cloud;
    writeSound (cloud.folder, "Synced.thrl6p", "Synced");
    const auto lib = t.folder.getChildFile ("Sounds");
    writeSound (lib, "Clean.thrl6p", "Clean");
    const auto sounds = lib.getFullPathName().toStdString();
    ASSERT_EQ (::symlink (cloud.folder.getFullPathName().toRawUTF8(), (sounds + "/Cloud").c_str()), 0);
    ASSERT_EQ (::symlink (sounds.c_str(), (sounds + "/Loop").c_str()), 0);              // back to the top
    ASSERT_EQ (::symlink ("/nowhere/at/all", (sounds + "/Gone.thrl6p").c_str()), 0);    // a link that leads nowhere
    ASSERT_EQ (::mkfifo ((sounds + "/Pipe.thrl6p").c_str(), 0600), 0);

    SoundLibrary library (lib);
    const auto snapshot = library.scan();

    EXPECT_EQ (namesOf (*snapshot), juce::StringArray ({ "Clean", "Gone", "Loop", "Pipe", "Cloud/Synced" }));
    EXPECT_EQ (snapshot->groups, juce::StringArray ({ "Cloud" }));
    const auto failure = [&] (juce::String const& name)
    {
        for (auto const& e : snapshot->entries)
            if (e.name == name)
                return e.failure;
        return juce::String ("(not listed)");
    };
    EXPECT_EQ (failure ("Synced"), "");
    EXPECT_EQ (failure ("Loop"), "this group could not be read: a link to a folder listed already");
    EXPECT_EQ (failure ("Gone"), "could not be read (a link that leads nowhere?)");
    EXPECT_EQ (failure ("Pipe"), "not a plain file (a pipe or a device): it is not opened");
}
#endif
