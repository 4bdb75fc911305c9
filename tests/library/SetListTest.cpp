// Set lists: their file's text, the folder's set list files, and the entries that follow a sound
// renamed or moved by the library's file work.

#include "LibraryFixture.h"

#include "library/SetLists.h"
#include "library/SoundLibrary.h"

#include <gtest/gtest.h>

using namespace librarytest;
using library::SetList;
using library::SetListEntry;
using library::SetLists;

namespace
{
// A juce::String made straight from a char pointer expects plain ASCII, so literals with other
// characters go through CharPointer_UTF8.
juce::String utf8 (const char* text) { return juce::String (juce::CharPointer_UTF8 (text)); }

// A failed read is reported with the file's path, but the test goes on with whatever the list then
// holds.
SetList read (juce::File const& file)
{
    SetList list;
    EXPECT_TRUE (SetList::read (file, list).wasOk()) << file.getFullPathName();
    return list;
}

// Overloads the fixture's namesOf, which takes a snapshot of sounds; the argument's type picks
// between them. Damaged lists are marked, so one comparison checks names, order and damage
// together.
juce::StringArray namesOf (std::vector<SetLists::Listed> const& lists)
{
    juce::StringArray out;
    for (auto const& l : lists)
        out.add (l.list.name + (l.damaged() ? " (damaged)" : ""));
    return out;
}
} // namespace

TEST (SetList, TextReadsBackAsTheSameList)
{
    // The same sound stands in the list twice with different labels: entries are places in a
    // running order, not a set of unique sounds. The characters outside ASCII check that names and
    // labels survive the text form.
    SetList list { utf8 ("Friday \xe2\x80\x93 Caf\xc3\xa9"),
                   { { "Blues/Texas Crunch.thrl6p", "Texas Crunch", "Verse" },
                     { "Clean.thrl6p", "Clean", "" },
                     { "Blues/Texas Crunch.thrl6p", "Texas Crunch", utf8 ("Solo \xe2\x99\xab") } } };
    SetList back;
    ASSERT_TRUE (SetList::fromText (list.toText(), back).wasOk());
    EXPECT_EQ (back, list);
    // A title is the label, a middle dot and the sound's name; with an empty label it is the name
    // alone.
    EXPECT_EQ (back.entries[0].title(), utf8 ("Verse \xc2\xb7 Texas Crunch"));
    EXPECT_EQ (back.entries[1].title(), "Clean");
}

TEST (SetList, RefusesTextThatIsNotASetListItKnows)
{
    // Each case pairs a text with a fragment its error message must contain. Entries are numbered
    // from 1 in the messages: the stray 7 comes second in its array and is reported as (2).
    const struct { const char* text; const char* says; } cases[] = {
        { "", "not a set list" },
        { "{ \"format\": \"AmbySetList\", ", "not a set list" },
        { "{ \"format\": \"L6Preset\", \"version\": 1, \"name\": \"x\", \"entries\": [] }", "not a set list" },
        { "[ 1, 2 ]", "not a set list" },
        { "{ \"format\": \"AmbySetList\", \"name\": \"x\", \"entries\": [] }", "without a version" },
        { "{ \"format\": \"AmbySetList\", \"version\": 2, \"name\": \"x\", \"entries\": [] }", "newer version (2)" },
        { "{ \"format\": \"AmbySetList\", \"version\": 1, \"name\": \"x\" }", "damaged set list" },
        { "{ \"format\": \"AmbySetList\", \"version\": 1, \"name\": 3, \"entries\": [] }", "damaged set list" },
        { "{ \"format\": \"AmbySetList\", \"version\": 1, \"name\": \"x\", \"entries\": [ { \"sound\": \"a.thrl6p\" }, 7 ] }",
          "damaged set list entry (2)" },
        { "{ \"format\": \"AmbySetList\", \"version\": 1, \"name\": \"x\", \"entries\": [ { \"sound\": 4 } ] }",
          "damaged set list entry (1)" },
    };
    for (auto const& c : cases)
    {
        // Filled beforehand, to show that a refused text leaves the caller's list name as it was.
        SetList out { "untouched", { { "a", "b", "c" } } };
        const auto r = SetList::fromText (c.text, out);
        EXPECT_TRUE (r.failed()) << c.text;
        EXPECT_TRUE (r.getErrorMessage().contains (c.says)) << c.text << " says " << r.getErrorMessage();
        EXPECT_EQ (out.name, "untouched") << c.text;
    }
}

TEST (SetList, EntriesNeverNameAFileOutsideTheLibrary)
{
    TestFolder t;
    // A reference is a path relative to the library folder, with forward slashes. "./Clean.thrl6p"
    // and "Blues//Clean.thrl6p" are refused although they would lead inside, so only the plain
    // spelling of a path is accepted.
    const struct { const char* path; bool inside; } cases[] = {
        { "Blues/Texas Crunch.thrl6p", true },
        { "Clean.thrl6p", true },
        { "", false },
        { "../Clean.thrl6p", false },
        { "Blues/../../Clean.thrl6p", false },
        { "/etc/passwd", false },
        { "Blues//Clean.thrl6p", false },
        { "C:\\Windows\\win.ini", false },
        { "./Clean.thrl6p", false },
    };
    for (auto const& c : cases)
    {
        const auto file = SetList::resolve (t.folder, c.path);
        // resolve() answers a refused path with an empty File, so one comparison covers both
        // outcomes.
        EXPECT_EQ (file != juce::File(), c.inside) << c.path;
        if (c.inside)
        {
            EXPECT_TRUE (file.isAChildOf (t.folder)) << c.path;
            // Turning the file back into a reference must give the very same text.
            EXPECT_EQ (SetList::referenceTo (t.folder, file), c.path);
        }
    }
    // A file beside the library folder has no reference: the answer is an empty string, which
    // resolve() refuses in turn.
    EXPECT_EQ (SetList::referenceTo (t.folder, t.folder.getSiblingFile ("other.thrl6p")), "");
}

TEST (SetList, MovesAnEntryToAnotherPlace)
{
    // The target is the index the entry has once it is moved: taking A from ABC leaves BC, and
    // putting it at 2 gives BCA. Targets past the end mean the last place (99 acts as 2) and a
    // negative source means the first entry (-5 acts as 0). A move to its own place reports false.
    const struct { int from, to; const char* order; bool moved; } cases[] = {
        { 0, 2, "BCA", true }, { 2, 0, "CAB", true }, { 1, 1, "ABC", false },
        { 0, 99, "BCA", true }, { -5, 1, "BAC", true },
    };
    for (auto const& c : cases)
    {
        SetList list { "x", { { "A", "", "" }, { "B", "", "" }, { "C", "", "" } } };
        EXPECT_EQ (list.moveEntry (c.from, c.to), c.moved);
        juce::String order;
        for (auto const& e : list.entries)
            order << e.sound;
        EXPECT_EQ (order, c.order) << c.from << " to " << c.to;
    }
    // With no entries there is no index to clamp to, so the move must report false.
    SetList empty;
    EXPECT_FALSE (empty.moveEntry (0, 1));
}

TEST (SetLists, ListsTheFolderSetListsInNaturalOrderApartFromTheSounds)
{
    TestFolder t;
    writeSound (t.folder, "Clean.thrl6p", "Clean");
    SetLists lists (t.folder);
    juce::File a, b, c, d;
    ASSERT_TRUE (lists.create ("10 Sunday", a).wasOk());
    ASSERT_TRUE (lists.create ("2 Friday", b).wasOk());
    ASSERT_TRUE (lists.create ("2 Friday", c).wasOk());   // the name is taken: "2 Friday 2"
    ASSERT_TRUE (lists.create ("Demo: a/b", d).wasOk());
    // A blank name is refused, and d must still hold the file made just before, as the checks
    // below use it.
    EXPECT_TRUE (lists.create ("  ", d).failed());
    t.folder.getChildFile ("Broken.ambyset").replaceWithText ("{ nope");
    t.folder.getChildFile (".hidden.ambyset").replaceWithText ("{}");

    EXPECT_EQ (c.getFileName(), "2 Friday 2.ambyset");
    // Characters unfit for a file name become underscores in the file's name only; the list inside
    // keeps the name as typed.
    EXPECT_EQ (d.getFileName(), "Demo_ a_b.ambyset");
    EXPECT_EQ (read (d).name, "Demo: a/b");
    const auto found = lists.scan();
    // Natural order compares numbers by value, so 2 comes before 10. The damaged file has no
    // readable name and shows its file name instead, and the hidden file is left out.
    EXPECT_EQ (namesOf (found), juce::StringArray ({ "2 Friday", "2 Friday 2", "10 Sunday", "Broken (damaged)", "Demo: a/b" }));

    // The sounds' scan does not take a set list for a sound.
    library::SoundLibrary sounds (t.folder);
    EXPECT_EQ (namesOf (*sounds.scan()), juce::StringArray ({ "Clean" }));
}

TEST (SetLists, RenamesDuplicatesAndDeletesWhole)
{
    TestFolder t;
    SetLists lists (t.folder);
    juce::File made, renamed, copy;
    ASSERT_TRUE (lists.create ("Friday", { { "Clean.thrl6p", "Clean", "Intro" } }, made).wasOk());
    // Here renamed only receives the new file's path; the rename below overwrites it.
    ASSERT_TRUE (lists.create ("Saturday", renamed).wasOk());

    // The name of another set list is taken: the renamed one gets a number, and keeps its entries.
    ASSERT_TRUE (lists.rename (made, "Saturday", renamed).wasOk());
    EXPECT_FALSE (made.exists());
    EXPECT_EQ (renamed.getFileName(), "Saturday 2.ambyset");
    // The number goes into the name stored in the list as well as into the file name, so the two
    // stay alike.
    EXPECT_EQ (read (renamed), (SetList { "Saturday 2", { { "Clean.thrl6p", "Clean", "Intro" } } }));

    ASSERT_TRUE (lists.duplicate (renamed, copy).wasOk());
    EXPECT_EQ (read (copy), (SetList { "Saturday 2 copy", { { "Clean.thrl6p", "Clean", "Intro" } } }));

    ASSERT_TRUE (lists.remove (copy, false).wasOk());
    // The copy is gone, and neither the rename nor the duplicate has left another visible file
    // behind.
    EXPECT_EQ (visibleChildren (t.folder), juce::StringArray ({ "Saturday 2.ambyset", "Saturday.ambyset" }));

    // A damaged file is not renamed over: it stays as it is.
    const auto broken = t.folder.getChildFile ("Broken.ambyset");
    broken.replaceWithText ("{ nope");
    EXPECT_TRUE (lists.rename (broken, "Fixed", made).failed());
    EXPECT_EQ (broken.loadFileAsString(), "{ nope");
}

TEST (SetLists, FollowASoundRenamedOrMovedAndShowAVanishedOneAsMissing)
{
    TestFolder t;
    // This sound is in a group and gets two entries in one list, while the other one stays put
    // throughout, so its entries must never change.
    const auto crunch = writeSound (t.folder.getChildFile ("Blues"), "Texas Crunch.thrl6p", "Texas Crunch");
    const auto clean = writeSound (t.folder, "Clean.thrl6p", "Clean");
    library::SoundLibrary sounds (t.folder);
    SetLists lists (t.folder);

    juce::File friday, sunday;
    // entryFor() turns the file into its path below the library folder; without a third argument
    // the label is empty.
    ASSERT_TRUE (lists.create ("Friday", { lists.entryFor (crunch, "Texas Crunch", "Verse"), lists.entryFor (clean, "Clean"),
                                           lists.entryFor (crunch, "Texas Crunch", "Outro") }, friday).wasOk());
    ASSERT_TRUE (lists.create ("Sunday", { lists.entryFor (clean, "Clean") }, sunday).wasOk());
    const auto broken = t.folder.getChildFile ("Broken.ambyset");
    // The text names the sound about to be renamed but breaks off before its end, so any rewriting
    // of it would show.
    broken.replaceWithText ("{ \"entries\": [ \"Blues/Texas Crunch.thrl6p\" ");
    const auto sundayText = sunday.loadFileAsString();

    juce::File renamed, moved;
    // The rename is asked of the sound library alone, and the set list files must follow on disk.
    // That is why the list is read again after each step.
    ASSERT_TRUE (sounds.rename (crunch, "Austin Crunch", renamed).wasOk());
    auto list = read (friday);
    ASSERT_EQ (list.entries.size(), 3u);
    // Path and name change in both entries of the sound, while each keeps its own label.
    EXPECT_EQ (list.entries[0], (SetListEntry { "Blues/Austin Crunch.thrl6p", "Austin Crunch", "Verse" }));
    EXPECT_EQ (list.entries[2], (SetListEntry { "Blues/Austin Crunch.thrl6p", "Austin Crunch", "Outro" }));
    EXPECT_EQ (list.entries[1], (SetListEntry { "Clean.thrl6p", "Clean", "" }));

    ASSERT_TRUE (sounds.moveToGroup (renamed, "Texas", moved).wasOk());
    list = read (friday);
    // A move changes only the folder part of the path. The group "Texas" did not exist before and
    // is made by the move.
    EXPECT_EQ (list.entries[0].sound, "Texas/Austin Crunch.thrl6p");
    EXPECT_FALSE (lists.isMissing (list.entries[0]));
    EXPECT_EQ (lists.soundOf (list.entries[0]), moved);

    // Set lists that do not hold the sound, and damaged ones, are not written.
    EXPECT_EQ (sunday.loadFileAsString(), sundayText);
    EXPECT_EQ (broken.loadFileAsString(), "{ \"entries\": [ \"Blues/Texas Crunch.thrl6p\" ");

    // Gone by another program's hand, even with a sound of another name put in the folder: the
    // entry keeps what it named and is missing.
    ASSERT_TRUE (moved.deleteFile());
    // The name inside this file is the one the entry holds; only the file name differs. An entry
    // must therefore be matched by its path, or it would wrongly latch on to this sound.
    writeSound (t.folder.getChildFile ("Texas"), "Austin Crunch 2.thrl6p", "Austin Crunch");
    list = read (friday);
    EXPECT_EQ (list.entries[0], (SetListEntry { "Texas/Austin Crunch.thrl6p", "Austin Crunch", "Verse" }));
    EXPECT_TRUE (lists.isMissing (list.entries[0]));
    EXPECT_FALSE (lists.isMissing (list.entries[1]));
}
