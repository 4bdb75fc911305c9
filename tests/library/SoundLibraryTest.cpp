// The library's folder: what a scan lists, which files it calls damaged and why, and the file work.

#include "LibraryFixture.h"

#include "library/NewFile.h"
#include "library/SoundLibrary.h"
#include "library/SoundSearch.h"
#include "library/Trash.h"
#include "thr/BackupFile.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <thread>
#if ! JUCE_WINDOWS
 #include "../FileSizeLimit.h"

 #include <sys/stat.h>
 #include <unistd.h>
#endif

using namespace librarytest;
using library::SoundLibrary;

namespace
{
// The escapes in this file's literals are UTF-8 bytes. CharPointer_UTF8 has JUCE decode them as
// such, while the plain constructor from const char* takes ASCII.
juce::String utf8 (const char* text) { return juce::String (juce::CharPointer_UTF8 (text)); }

// The pointer goes into the snapshot's own entries, so the snapshot has to outlive it. The first
// entry showing the name wins, and nullptr means no entry shows it.
const library::Entry* entryNamed (library::Snapshot const& s, juce::String const& name)
{
    for (auto const& e : s.entries)
        if (e.name == name)
            return &e;
    return nullptr;
}
} // namespace

// Fills a folder with sounds and with things that are not sounds, then checks one scan three ways:
// the order of the entries, the list of groups, and the description made from a tone.
TEST (SoundLibrary, ListsSoundsByGroupWithTheirDescription)
{
    TestFolder t;
    writeSound (t.folder, "Clean.thrl6p", "Clean");
    writeSound (t.folder, "10 Last.thrl6p", "Last");
    writeSound (t.folder, "2 First.thrl6p", "First");
    writeSound (t.folder.getChildFile ("Band/Set 1"), "Lead.thrl6p", "Lead", tone ("THR10_Lead", "Phaser", "StandardSpring"));
    // The extension counts in capitals too.
    writeSound (t.folder.getChildFile ("Ballads"), "Soft.THRL6P", "Soft");
    writeSound (t.folder, "Unnamed.thrl6p", "");                           // the file's name stands in
    t.folder.getChildFile ("Empty group").createDirectory();
    t.folder.getChildFile ("notes.txt").replaceWithText ("not a sound");  // other files are not sounds
    t.folder.getChildFile ("backup.thrl6a").replaceWithText ("{}");
    writeSound (t.folder, ".Clean_temp0123.thrl6p", "Half written");      // a temporary file of a write
    writeSound (t.folder.getChildFile (".hidden"), "Secret.thrl6p", "Secret");

    SoundLibrary library (t.folder);
    const auto snapshot = library.scan();

    // Leading numbers compare by value, so "2 First" comes before "10 Last", where plain text
    // order would turn them round. Numbered sounds come before the others here, and the top of the
    // folder before its groups.
    EXPECT_EQ (namesOf (*snapshot), juce::StringArray ({ "First", "Last", "Clean", "Unnamed",
                                                         "Ballads/Soft", "Band/Set 1/Lead" }));
    // Groups come from the folders and not from the sounds: "Band" holds nothing but another
    // folder and "Empty group" nothing at all, yet both are listed. The hidden folder is not.
    EXPECT_EQ (snapshot->groups, juce::StringArray ({ "Ballads", "Band", "Band/Set 1", "Empty group" }));

    const auto* lead = entryNamed (*snapshot, "Lead");
    // An assertion and not an expectation, because the lines below read through the pointer.
    ASSERT_NE (lead, nullptr);
    EXPECT_FALSE (lead->damaged());
    EXPECT_EQ (lead->group, "Band/Set 1");
    // The bytes c2 b7 are the middle dot between the parts. The three values given to tone() above
    // come back as "Classic Lead", "Phaser" and "Spring"; the compressor and the gate are in the
    // fixture's tone already.
    EXPECT_EQ (lead->description, utf8 ("Classic Lead \xc2\xb7 Compressor \xc2\xb7 Gate \xc2\xb7 Phaser \xc2\xb7 Spring"));
    EXPECT_EQ (entryNamed (*snapshot, "Clean")->description,
               utf8 ("Modern Clean \xc2\xb7 Compressor \xc2\xb7 Gate \xc2\xb7 Chorus \xc2\xb7 Hall"));
    EXPECT_TRUE (snapshot->problem.isEmpty());
}

// The name shown is the one inside the file. An entry's fileName is filled just where the file is
// called something the shown name does not explain, so that such a sound can still be found by its
// file.
TEST (SoundLibrary, AFileNamedOtherwiseShowsItsNameIsFoundByItAndSortedByWhatIsShown)
{
    TestFolder t;
    writeSound (t.folder, "Wonderwall verse.thrl6p", "Crunch");
    writeSound (t.folder, "Amber.thrl6p", "Amber");
    writeSound (t.folder, "Zed.thrl6p", "Able");
    writeSound (t.folder.getChildFile ("Gig"), "2 Solo.thrl6p", "Solo");      // the number orders the group
    writeSound (t.folder.getChildFile ("Gig"), "1 Intro.thrl6p", "Intro");
    writeSound (t.folder, "Slash_Riff.thrl6p", "Slash/Riff");                 // a name a file cannot hold as it is

    SoundLibrary library (t.folder);
    const auto snapshot = library.scan();
    // "Zed.thrl6p" comes first because it shows "Able": what the user reads is what is sorted, not
    // the file names.
    EXPECT_EQ (namesOf (*snapshot), juce::StringArray ({ "Able", "Amber", "Crunch", "Slash/Riff", "Gig/Intro", "Gig/Solo" }));

    juce::StringArray files;
    for (auto const& e : snapshot->entries)
        files.add (e.fileName);
    // In the order of the names above. A number in front ("1 Intro") or a replaced character
    // ("Slash_Riff" for "Slash/Riff") does not make a file named otherwise, so those stay empty.
    EXPECT_EQ (files, juce::StringArray ({ "Zed", "", "Wonderwall verse", "", "", "" }));

    // No shown name holds this word, so the match has to come from fileName, and without regard to
    // case. The results are indices into the snapshot's entries.
    const auto found = library::search (*snapshot, "wonderwall");
    ASSERT_EQ (found.size(), 1u);
    EXPECT_EQ (snapshot->entries[(size_t) found[0]].name, "Crunch");
}

// The scan has to judge a file as opening it does. Each case is therefore compared with the answer
// of openingSays for the same file and not with a fixed text, so the two cannot drift apart
// unnoticed.
TEST (SoundLibrary, DamagedAndForeignFilesAreListedWithWhatOpeningThemSays)
{
    TestFolder t;
    auto preset = thr::makePresetFile ("X", tone());
    // A juce::var shares its object when copied. Without clone() the changes below would land in
    // preset itself and run into the later cases.
    auto otherAmp = preset.clone();
    otherAmp.getProperty ("data", {}).getDynamicObject()->setProperty ("device", 1234);
    auto backup = thr::makeBackup ("B", {}, 0);
    auto noTone = preset.clone();
    noTone.getProperty ("data", {}).getDynamicObject()->removeProperty ("tone");
    auto badAsset = preset.clone();
    tonefixtures::group (badAsset.getProperty ("data", {}).getProperty ("tone", {}), "THRGroupAmp").setProperty ("@asset", "Nobody");

    struct Case { const char* file; juce::String text; };
    // The first three are not JSON at all. The others are well-formed JSON that fails later: on
    // the device, the kind of file, the missing tone or the amplifier's asset.
    const Case cases[] = {
        { "Not json.thrl6p", "{ \"schema\": " },
        { "Empty.thrl6p", "" },
        { "Binary.thrl6p", juce::String::charToString (0xfffd) + "\x01\x02" },
        { "Other amp.thrl6p", thr::toJsonText (otherAmp) },
        { "A backup.thrl6p", thr::toJsonText (backup) },
        { "No tone.thrl6p", thr::toJsonText (noTone) },
        { "Unknown amp.thrl6p", thr::toJsonText (badAsset) },
    };
    for (auto const& c : cases)
        t.folder.getChildFile (c.file).replaceWithText (c.text);

    SoundLibrary library (t.folder);
    const auto snapshot = library.scan();
    // The loop below passes on an empty list, so the count is what shows that each file got an
    // entry.
    ASSERT_EQ (snapshot->entries.size(), std::size (cases));   // none dropped

    for (auto const& e : snapshot->entries)
    {
        EXPECT_TRUE (e.damaged()) << e.file.getFileName();
        EXPECT_EQ (e.failure, openingSays (e.file)) << e.file.getFileName();
        // A damaged entry shows its failure where a good one shows its description.
        EXPECT_EQ (e.description, e.failure);
        // The file's name is shown even where the JSON still holds the readable name "X", as in
        // "Other amp.thrl6p".
        EXPECT_EQ (e.name, e.file.getFileNameWithoutExtension());
    }
}

#if ! JUCE_WINDOWS   // no named pipes in a folder there
// Opening a pipe for reading waits until someone opens it for writing. Nobody does here, so a scan
// that opened it would hang the test and not just fail it.
TEST (SoundLibrary, FilesNoPresetCanBeAreRefusedWithoutReadingThem)
{
    TestFolder t;
    // A good sound beside the other two shows that refusing them does not end the scan.
    writeSound (t.folder, "Good.thrl6p", "Good");
    ASSERT_EQ (::mkfifo (t.folder.getChildFile ("Pipe.thrl6p").getFullPathName().toRawUTF8(), 0600), 0);
    {
        // The braces close the stream, so the file has its full size before the scan looks at it.
        juce::FileOutputStream big (t.folder.getChildFile ("Huge.thrl6p"));
        // One byte past the limit, to test the check right at its edge. The true fills the block
        // with zeros.
        juce::MemoryBlock block ((size_t) SoundLibrary::maxSoundFileBytes + 1, true);
        big.write (block.getData(), block.getSize());
    }

    SoundLibrary library (t.folder);
    const auto snapshot = library.scan();   // a pipe must not hold it up

    // Refused files are still listed, each with its reason.
    ASSERT_EQ (snapshot->entries.size(), 3u);
    EXPECT_EQ (entryNamed (*snapshot, "Pipe")->failure, "not a plain file (a pipe or a device): it is not opened");
    EXPECT_TRUE (entryNamed (*snapshot, "Huge")->failure.startsWith ("too large for a preset"));
    EXPECT_FALSE (entryNamed (*snapshot, "Good")->damaged());
}
#endif

// Trouble with the folder itself comes back as text in the snapshot's problem. scan() still
// returns a snapshot then, so callers can read it without a check for null.
TEST (SoundLibrary, AMissingFolderIsAProblemNotACrash)
{
    TestFolder t;
    // Neither of the two levels exists yet, so createFolder() below has to make both.
    SoundLibrary library (t.folder.getChildFile ("Amby Control/Sounds"));
    EXPECT_TRUE (library.scan()->problem.startsWith ("no folder "));

    ASSERT_TRUE (library.createFolder().wasOk());
    EXPECT_TRUE (library.getFolder().isDirectory());
    EXPECT_TRUE (library.scan()->problem.isEmpty());

    t.folder.getChildFile ("a file").replaceWithText ("x");
    // The path exists but is a file. That gives a message of its own, since creating the folder
    // cannot help there.
    SoundLibrary onAFile (t.folder.getChildFile ("a file"));
    EXPECT_FALSE (onAFile.createFolder().wasOk());
    EXPECT_TRUE (onAFile.scan()->problem.startsWith ("not a folder: "));
}

// A scan returns the snapshot it already has as long as nothing changed, so callers can tell a
// change by the pointer or by the generation, which grows.
TEST (SoundLibrary, AScanSeesEveryChangeAndOnlyChanges)
{
    TestFolder t;
    const auto clean = writeSound (t.folder, "Clean.thrl6p", "Clean");
    SoundLibrary library (t.folder);

    const auto first = library.scan();
    const auto again = library.scan();
    // This compares the pointers, not the contents: an equal but newly built snapshot would fail
    // here.
    EXPECT_EQ (again, first);   // nothing changed: the same snapshot
    EXPECT_EQ (again->generation, first->generation);

    // Rewritten at once with a text of the same length: the stamp still tells.
    writeSound (t.folder, "Clean.thrl6p", "Cleen");
    const auto renamed = library.scan();
    EXPECT_GT (renamed->generation, first->generation);
    // "Cleen" has as many letters as "Clean", so the file's size alone would not give the change
    // away.
    EXPECT_EQ (namesOf (*renamed), juce::StringArray ({ "Cleen" }));

    writeSound (t.folder, "Lead.thrl6p", "Lead");
    EXPECT_EQ (namesOf (*library.scan()), juce::StringArray ({ "Cleen", "Lead" }));

    clean.deleteFile();
    EXPECT_EQ (namesOf (*library.scan()), juce::StringArray ({ "Lead" }));

    // A file damaged after it was read is damaged from the next scan on.
    t.folder.getChildFile ("Lead.thrl6p").replaceWithText ("{");
    // "Clean.thrl6p" is gone by now, so the one entry left is the damaged sound. at() throws if
    // the list is empty, where an index would read past its end.
    EXPECT_TRUE (library.scan()->entries.at (0).damaged());
}

// The quick scan, asked for by the second argument, goes by the folders. Making, removing or
// renaming a file changes the folder that holds it, while writing into an existing file does not.
TEST (SoundLibrary, AQuickScanSeesEveryFileMadeRemovedOrRenamedByItsFolder)
{
    TestFolder t;
    writeSound (t.folder, "Clean.thrl6p", "Clean");
    writeSound (t.folder.getChildFile ("Gig"), "Lead.thrl6p", "Lead");
    SoundLibrary library (t.folder);
    const auto first = library.scan();
    // No function to stop the scan is given here, hence the nullptr.
    EXPECT_EQ (library.scan (nullptr, true), first);   // quiet: the same snapshot

    struct Case { const char* what; std::function<void()> change; juce::StringArray names; };
    // The cases run in this order on one folder and build on each other: the "Solo" added by the
    // first is the file the second renames to "Outro". Moving or leaving out a case changes the
    // names the later ones expect.
    const Case cases[] = {
        { "a sound added to a group", [&] { writeSound (t.folder.getChildFile ("Gig"), "Solo.thrl6p", "Solo"); },
          { "Clean", "Gig/Lead", "Gig/Solo" } },
        { "a sound renamed in a group", [&] { t.folder.getChildFile ("Gig/Solo.thrl6p").moveFileTo (t.folder.getChildFile ("Gig/Outro.thrl6p")); },
          { "Clean", "Gig/Lead", "Gig/Outro" } },
        { "a sound removed at the top", [&] { t.folder.getChildFile ("Clean.thrl6p").deleteFile(); }, { "Gig/Lead", "Gig/Outro" } },
        { "a new group", [&] { writeSound (t.folder.getChildFile ("Gig/Encore"), "Last.thrl6p", "Last"); },
          { "Gig/Lead", "Gig/Outro", "Gig/Encore/Last" } },
    };
    // Goes by file names and not by shown names, because renaming the file leaves the name inside
    // alone: "Outro.thrl6p" still shows "Solo", so namesOf would not see that change.
    const auto filesOf = [] (library::Snapshot const& s)
    {
        juce::StringArray out;
        for (auto const& e : s.entries)
            out.add ((e.group.isEmpty() ? juce::String() : e.group + "/") + e.file.getFileNameWithoutExtension());
        return out;
    };
    for (auto const& c : cases)
    {
        c.change();
        EXPECT_EQ (filesOf (*library.scan (nullptr, true)), c.names) << c.what;
    }

    // Written over in place, the folder does not tell: the next scan of every file does.
    const auto lead = t.folder.getChildFile ("Gig/Lead.thrl6p");
    juce::var root;
    ASSERT_TRUE (thr::parseJsonFile (lead, root).wasOk());
    root.getProperty ("data", {}).getProperty ("meta", {}).getDynamicObject()->setProperty ("name", "Leed");
    {
        // A FileOutputStream opens the existing file and starts at its end, so it is set back to 0
        // and cut off before writing. replaceWithText would not do here: it writes a temporary
        // file beside this one and swaps the two, which changes the folder.
        juce::FileOutputStream out (lead);
        ASSERT_TRUE (out.openedOk());
        out.setPosition (0);
        out.truncate();
        out.writeText (thr::toJsonText (root), false, false, "\r\n");
    }
    // A scan without the quick flag looks at the files themselves and finds "Leed". "Solo" is the
    // sound in "Outro.thrl6p", shown by its name inside.
    EXPECT_EQ (namesOf (*library.scan()), juce::StringArray ({ "Gig/Leed", "Gig/Solo", "Gig/Encore/Last" }));
}

// A stopped scan must not leave half a list behind that looks like a whole one.
TEST (SoundLibrary, AScanAskedToStopKeepsNothing)
{
    TestFolder t;
    for (int i = 0; i < 5; ++i)
        writeSound (t.folder, juce::String (i) + ".thrl6p", juce::String (i));
    SoundLibrary library (t.folder);

    int asked = 0;
    // The function says no twice and yes from the third question on, so the scan has begun when it
    // is stopped. The result is nullptr, which keeps "stopped" apart from "nothing found".
    EXPECT_EQ (library.scan ([&] { return ++asked > 2; }), nullptr);
    // latest() still gives a snapshot and not nullptr; it is empty because no scan has finished
    // yet.
    EXPECT_TRUE (library.latest()->entries.empty());
    // The next scan has to find all five, including any file the stopped one had reached.
    EXPECT_EQ (library.scan()->entries.size(), 5u);
}

// A taken name gets a number, counted within one group. The three calls cover the free name, the
// taken one, and the same name in another group.
TEST (SoundLibrary, NewSoundsNeverReplaceAnother)
{
    TestFolder t;
    SoundLibrary library (t.folder);

    juce::File a, b, c;
    // An empty group stands for the top of the folder.
    ASSERT_TRUE (library.addSound ({}, "Clean", tone(), a).wasOk());
    ASSERT_TRUE (library.addSound ({}, "Clean", tone ("THR10_Lead"), b).wasOk());
    ASSERT_TRUE (library.addSound ("Songs", "Clean", tone(), c).wasOk());   // another group: the name is free there

    EXPECT_EQ (a.getFileName(), "Clean.thrl6p");
    EXPECT_EQ (b.getFileName(), "Clean 2.thrl6p");
    EXPECT_EQ (nameInside (b), "Clean 2");   // the name inside follows the file's
    EXPECT_EQ (c, t.folder.getChildFile ("Songs/Clean.thrl6p"));
    EXPECT_EQ (namesOf (*library.scan()), juce::StringArray ({ "Clean", "Clean 2", "Songs/Clean" }));
    EXPECT_EQ (openingSays (b), "ok");

    // visibleChildren counts the hidden files on the side. A leftover temporary file begins with a
    // dot and would show up just here.
    int hidden = 0;
    visibleChildren (t.folder, &hidden);
    EXPECT_EQ (hidden, 0);   // no temporary file left behind
}

// Characters a file name cannot hold are replaced in the file's name alone. The sound keeps the
// typed text inside, and the list shows that.
TEST (SoundLibrary, NamesWithAnyTextKeepTheirTextInside)
{
    TestFolder t;
    SoundLibrary library (t.folder);
    // The literal is split after \x9c because a hex escape takes in as many hex digits as follow:
    // the "be" of "ber" would become part of it.
    const auto name = utf8 ("AC/DC: \xc3\x9c""ber \xf0\x9f\x8e\xb8 \"Live\"?");

    juce::File made, renamed;
    ASSERT_TRUE (library.addSound ({}, name, tone(), made).wasOk());
    // Each refused character becomes one underscore, with no runs joined: the closing quote and
    // the question mark give the two at the end.
    EXPECT_EQ (made.getFileName(), utf8 ("AC_DC_ \xc3\x9c""ber \xf0\x9f\x8e\xb8 _Live__.thrl6p"));
    EXPECT_EQ (nameInside (made), name);
    EXPECT_EQ (namesOf (*library.scan()), juce::StringArray ({ name }));

    const auto other = utf8 ("\xe6\x97\xa5\xe6\x9c\xac / \xd0\xa0\xd0\xbe\xd0\xba");
    ASSERT_TRUE (library.rename (made, other, renamed).wasOk());
    EXPECT_EQ (renamed.getFileName(), utf8 ("\xe6\x97\xa5\xe6\x9c\xac _ \xd0\xa0\xd0\xbe\xd0\xba.thrl6p"));
    EXPECT_EQ (nameInside (renamed), other);
    // Renaming leaves no second copy under the old name.
    EXPECT_FALSE (made.exists());
}

// One folder goes through the whole test, so each step counts on the names the earlier ones left.
// The list near the end checks the sum of them.
TEST (SoundLibrary, RenameDuplicateAndMove)
{
    TestFolder t;
    SoundLibrary library (t.folder);
    writeSound (t.folder, "Lead.thrl6p", "Lead");
    const auto clean = writeSound (t.folder, "Clean.thrl6p", "Clean");
    const auto numbered = writeSound (t.folder.getChildFile ("Gig"), "2 Crunch.thrl6p", "Crunch");
    const auto damaged = t.folder.getChildFile ("Broken.thrl6p");
    damaged.replaceWithText ("{ broken");

    juce::File made;
    ASSERT_TRUE (library.rename (clean, "Lead", made).wasOk());   // taken: a number, inside too
    EXPECT_EQ (made.getFileName(), "Lead 2.thrl6p");
    EXPECT_EQ (nameInside (made), "Lead 2");
    EXPECT_FALSE (clean.exists());

    // The number in front is the sound's place in its group. "Heavy" was typed without one, so the
    // 2 of "2 Crunch" stays.
    ASSERT_TRUE (library.rename (numbered, "Heavy", made).wasOk());   // keeps its place in the group
    EXPECT_EQ (made.getFileName(), "2 Heavy.thrl6p");

    ASSERT_TRUE (library.rename (damaged, "Still broken", made).wasOk());   // content kept as it was
    EXPECT_EQ (made.loadFileAsString(), "{ broken");

    // A copy gets "copy" after its name, and a number after that once this name is taken too.
    ASSERT_TRUE (library.duplicate (t.folder.getChildFile ("Lead.thrl6p"), made).wasOk());
    EXPECT_EQ (made.getFileName(), "Lead copy.thrl6p");
    EXPECT_EQ (nameInside (made), "Lead copy");
    ASSERT_TRUE (library.duplicate (t.folder.getChildFile ("Lead.thrl6p"), made).wasOk());
    EXPECT_EQ (made.getFileName(), "Lead copy 2.thrl6p");
    // Renaming takes a damaged file, as above, but duplicating refuses it.
    EXPECT_FALSE (library.duplicate (t.folder.getChildFile ("Still broken.thrl6p"), made).wasOk());

    // Puts a "Lead" into the group first, so that the move below meets a taken name.
    writeSound (t.folder.getChildFile ("Gig"), "Lead.thrl6p", "Lead");
    ASSERT_TRUE (library.moveToGroup (t.folder.getChildFile ("Lead.thrl6p"), "Gig", made).wasOk());
    EXPECT_EQ (made, t.folder.getChildFile ("Gig/Lead 2.thrl6p"));   // the one there stays
    EXPECT_EQ (nameInside (made), "Lead 2");
    // made is both the sound to move and the place for the answer, here and in the next call.
    ASSERT_TRUE (library.moveToGroup (made, "New group", made).wasOk());   // made when missing
    EXPECT_EQ (made, t.folder.getChildFile ("New group/Lead 2.thrl6p"));
    ASSERT_TRUE (library.moveToGroup (made, {}, made).wasOk());
    // The top already has a "Lead 2", the renamed "Clean". The new number goes after the whole
    // name, so it becomes "Lead 2 2" and not "Lead 3".
    EXPECT_EQ (made, t.folder.getChildFile ("Lead 2 2.thrl6p"));

    // "Gig/Heavy" comes before "Gig/Lead" because its file is "2 Heavy.thrl6p" and the other has
    // no number.
    EXPECT_EQ (namesOf (*library.scan()),
               juce::StringArray ({ "Lead 2", "Lead 2 2", "Lead copy", "Lead copy 2", "Still broken", "Gig/Heavy", "Gig/Lead" }));
    EXPECT_FALSE (library.rename (t.folder.getChildFile ("Gone.thrl6p"), "X", made).wasOk());
    EXPECT_FALSE (library.rename (t.folder.getChildFile ("Lead 2.thrl6p"), "  ", made).wasOk());
}

// The sound's own file must not count as a taken name, or typing "Lead" for "Lead" would end as
// "Lead 2".
TEST (SoundLibrary, RenamingToItsOwnNameOrANewNumberKeepsTheSoundInPlace)
{
    struct Case { const char* what; const char* file; const char* inside; const char* typed; const char* madeFile; const char* madeInside; };
    // A typed number is a place or a part of the name, depending on the file. "2 Heavy.thrl6p"
    // holds "Heavy", so its 2 is a place: typing "3 Heavy" changes the file and leaves "Heavy"
    // inside. "Riff.thrl6p" has no place, so the 2 of "2 Riff" belongs to the name and goes inside
    // as well.
    const Case cases[] = {
        { "its own name", "Lead.thrl6p", "Lead", "Lead", "Lead.thrl6p", "Lead" },
        { "only the case", "verse.thrl6p", "verse", "Verse", "Verse.thrl6p", "Verse" },
        { "the file's own name, another inside", "Wonderwall verse.thrl6p", "Crunch", "Wonderwall verse", "Wonderwall verse.thrl6p", "Wonderwall verse" },
        { "a new number in a group of five", "2 Heavy.thrl6p", "Heavy", "3 Heavy", "3 Heavy.thrl6p", "Heavy" },
        { "the same number", "4 Solo.thrl6p", "Solo", "4 Solo", "4 Solo.thrl6p", "Solo" },
        { "a number before a plain name", "Riff.thrl6p", "Riff", "2 Riff", "2 Riff.thrl6p", "2 Riff" },
    };
    for (auto const& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A new folder for each case, so that no name is taken by the case before.
        TestFolder t;
        SoundLibrary library (t.folder);
        const auto sound = writeSound (t.folder, c.file, c.inside);
        juce::File made;
        ASSERT_TRUE (library.rename (sound, c.typed, made).wasOk());
        EXPECT_EQ (made.getFileName(), c.madeFile);
        EXPECT_EQ (nameInside (made), c.madeInside);
        int hidden = 0;
        EXPECT_EQ (visibleChildren (t.folder, &hidden), juce::StringArray ({ c.madeFile }));   // nothing beside it
        EXPECT_EQ (hidden, 0);
        EXPECT_EQ (openingSays (made), "ok");
    }
}

// Each preset's place goes into its file name as a number. A later scan lists the files in that
// order, and presetsOf gives back the same five without the numbers.
TEST (SoundLibrary, GroupsOfFiveKeepTheirOrderAndComeWhole)
{
    TestFolder t;
    SoundLibrary library (t.folder);

    std::vector<thr::SetlistPreset> five;
    // "Clean" is there twice on purpose: the numbers make the files "1 Clean" and "4 Clean", so
    // neither needs another name.
    for (auto const& name : { "Clean", "Crunch", "Lead", "Clean", "Ambient" })
        five.push_back ({ name, tone() });

    juce::String made;
    ASSERT_TRUE (library.addGroup ("Amp 2027-01-02 14.30", five, made).wasOk());
    EXPECT_EQ (made, "Amp 2027-01-02 14.30");
    EXPECT_EQ (visibleChildren (t.folder.getChildFile (made)),
               juce::StringArray ({ "1 Clean.thrl6p", "2 Crunch.thrl6p", "3 Lead.thrl6p", "4 Clean.thrl6p", "5 Ambient.thrl6p" }));

    ASSERT_TRUE (library.addGroup ("Amp 2027-01-02 14.30", five, made).wasOk());
    // A taken group name is counted up as a whole, and the five are not mixed into the group that
    // is there.
    EXPECT_EQ (made, "Amp 2027-01-02 14.30 2");

    std::vector<juce::File> files;
    // The comparison below is exact, so the second group, whose name just goes on with " 2", stays
    // out. The entries come in the order of their numbers, which presetsOf depends on for the
    // places.
    const auto snapshot = library.scan();
    for (auto const& e : snapshot->entries)
        if (e.group == "Amp 2027-01-02 14.30")
            files.push_back (e.file);
    std::vector<thr::SetlistPreset> back;
    ASSERT_TRUE (SoundLibrary::presetsOf (files, back).wasOk());
    ASSERT_EQ (back.size(), 5u);
    for (size_t i = 0; i < 5; ++i)
    {
        EXPECT_EQ (back[i].name, five[i].name);
        // Compared as text, because two juce::var objects are equal just when they are the same
        // object.
        EXPECT_EQ (thr::toJsonText (back[i].tone), thr::toJsonText (five[i].tone));
    }

    int hidden = 0;
    visibleChildren (t.folder, &hidden);
    EXPECT_EQ (hidden, 0);
}

// The backup is checked as a whole before a group appears, so a bad one leaves nothing to clear
// away.
TEST (SoundLibrary, ABackupBecomesAGroupOnlyWhenItChecksOut)
{
    TestFolder t;
    // The library gets a folder of its own, so the backup files beside it do not turn up among its
    // children.
    SoundLibrary library (t.folder.getChildFile ("Sounds"));

    std::vector<thr::SetlistPreset> five;
    for (auto const& name : { "One", "Two", "Three", "Four", "Five" })
        five.push_back ({ name, tone() });
    const auto backup = t.folder.getChildFile ("Saturday gig.thrl6a");
    ASSERT_TRUE (thr::writeBackupFile (backup, five).wasOk());

    juce::String made;
    ASSERT_TRUE (library.addBackup (backup, made).wasOk());
    // The group is named after the backup's file, without the extension.
    EXPECT_EQ (made, "Saturday gig");
    // The order of the backup, not of the alphabet, which would put "Five" first.
    EXPECT_EQ (namesOf (*library.scan()),
               juce::StringArray ({ "Saturday gig/One", "Saturday gig/Two", "Saturday gig/Three", "Saturday gig/Four", "Saturday gig/Five" }));

    // A damaged backup: the same failure as restoring it, and no group at all.
    const auto damaged = t.folder.getChildFile ("Damaged.thrl6a");
    // Four more characters in front of the encoded data leave the JSON readable, so the failure
    // has to come from checking the content.
    damaged.replaceWithText (backup.loadFileAsString().replace ("\"encoded_data\": \"", "\"encoded_data\": \"AAAA"));
    std::vector<thr::SetlistPreset> ignored;
    const auto restoring = thr::readBackupFile (damaged, ignored);
    ASSERT_TRUE (restoring.failed());
    const auto adding = library.addBackup (damaged, made);
    EXPECT_EQ (adding.getErrorMessage(), restoring.getErrorMessage());
    int hidden = 0;
    // Neither a group "Damaged" nor a hidden, half-made one is left.
    EXPECT_EQ (visibleChildren (library.getFolder(), &hidden), juce::StringArray ({ "Saturday gig" }));
    EXPECT_EQ (hidden, 0);
}

// presetsOf turns each sound's name into one of plain ASCII for the amplifier, so "Crème" loses
// its accent. The sound's own file is not written.
TEST (SoundLibrary, PresetsOfFiveSoundsTakeNamesTheAmpAccepts)
{
    TestFolder t;
    std::vector<juce::File> files { writeSound (t.folder, "a.thrl6p", utf8 ("Cr\xc3\xa8me")),
                                    writeSound (t.folder, "b.thrl6p", "Plain") };
    std::vector<thr::SetlistPreset> presets;
    ASSERT_TRUE (SoundLibrary::presetsOf (files, presets).wasOk());
    EXPECT_EQ (presets[0].name, "Creme");
    EXPECT_EQ (presets[1].name, "Plain");

    files.push_back (t.folder.getChildFile ("c.thrl6p"));
    files.back().replaceWithText ("[");
    // presets still holds the two from above. The third file fails after two good ones, so filling
    // the vector while reading would show as a changed size.
    const auto r = SoundLibrary::presetsOf (files, presets);
    EXPECT_TRUE (r.getErrorMessage().startsWith ("c.thrl6p: not a JSON file")) << r.getErrorMessage();
    EXPECT_EQ (presets.size(), 2u);   // unchanged by the failure
}

#if JUCE_LINUX   // the freedesktop.org trash; elsewhere the system's own
// With true, remove() puts the file into the trash's "files" and a record of its origin into
// "info", both under the same name. With false it deletes the file for good.
TEST (SoundLibrary, DeletedSoundsGoToTheTrashWithTheirRecord)
{
    TestFolder t;
    // XDG_DATA_HOME says where the trash lies. Pointing it into the test's folder keeps the user's
    // own trash out of this.
    const auto dataHome = t.folder.getChildFile ("data");
    const auto old = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {});
    ::setenv ("XDG_DATA_HOME", dataHome.getFullPathName().toRawUTF8(), 1);
    const auto restore = [&] { ::setenv ("XDG_DATA_HOME", old.toRawUTF8(), 1); };

    SoundLibrary library (t.folder.getChildFile ("Sounds"));
    const auto first = writeSound (library.getFolder(), "Clean.thrl6p", "Clean");

    EXPECT_FALSE (library::hasTrash());   // no desktop made one: none is made up
    // Without a trash the call fails and the sound stays; it does not fall back to deleting.
    EXPECT_FALSE (library.remove (first, true).wasOk());
    EXPECT_TRUE (first.exists());

    dataHome.getChildFile ("Trash").createDirectory();
    EXPECT_TRUE (library::hasTrash());
    ASSERT_TRUE (library.remove (first, true).wasOk());
    EXPECT_FALSE (first.exists());
    EXPECT_TRUE (dataHome.getChildFile ("Trash/files/Clean.thrl6p").existsAsFile());
    const auto record = dataHome.getChildFile ("Trash/info/Clean.thrl6p.trashinfo").loadFileAsString();
    // The path is stored with escapes, a space as %20. Of the date just the "20" of the year is
    // checked, as the rest depends on the clock.
    EXPECT_TRUE (record.startsWith ("[Trash Info]\nPath=" + first.getFullPathName().replace (" ", "%20") + "\nDeletionDate=20"))
        << record;

    // A second sound of the same name keeps the first in the trash.
    writeSound (library.getFolder(), "Clean.thrl6p", "Clean");
    ASSERT_TRUE (library.remove (first, true).wasOk());
    // The number goes before the extension, so the file in the trash is still a .thrl6p.
    EXPECT_TRUE (dataHome.getChildFile ("Trash/files/Clean.2.thrl6p").existsAsFile());
    EXPECT_TRUE (dataHome.getChildFile ("Trash/info/Clean.2.thrl6p.trashinfo").existsAsFile());

    // A name too long for its record's name still goes, under a shorter name; its record keeps
    // where it was.
    const auto longName = juce::String::repeatedString (utf8 ("\xc3\xa9"), 100) + juce::String::repeatedString ("x", 45) + ".thrl6p";
    const auto longSound = library.getFolder().getChildFile (longName);
    ASSERT_EQ (::rename (writeSound (library.getFolder(), "Long.thrl6p", "Long").getFullPathName().toRawUTF8(),
                         longSound.getFullPathName().toRawUTF8()), 0);
    // 100 letters of two bytes, 45 of one and 7 for the extension make 252, within the usual limit
    // of 255 bytes. ".trashinfo" adds 10, and 262 is too long for the record.
    ASSERT_EQ (longSound.getFileName().getNumBytesAsUTF8(), 252u);
    ASSERT_TRUE (library.remove (longSound, true).wasOk());
    EXPECT_FALSE (longSound.exists());
    const auto inTrash = dataHome.getChildFile ("Trash/info").findChildFiles (juce::File::findFiles, false, "*.thrl6p.trashinfo");
    bool kept = false;
    // The shortened name is not laid down here, so the record is found by the path it keeps:
    // %C3%A9 is the escaped form of the letter the long name begins with.
    for (auto const& r : inTrash)
        kept = kept || r.loadFileAsString().contains ("/Sounds/%C3%A9%C3%A9");
    EXPECT_TRUE (kept);

    writeSound (library.getFolder(), "Lead.thrl6p", "Lead");
    ASSERT_TRUE (library.remove (library.getFolder().getChildFile ("Lead.thrl6p"), false).wasOk());
    EXPECT_TRUE (library.scan()->entries.empty());
    EXPECT_TRUE (library.remove (library.getFolder().getChildFile ("Lead.thrl6p"), false).wasOk());   // gone already
    restore();
}

// A file cannot be renamed from one file system to another, so the home trash cannot simply take
// this sound. It goes to a folder at the top of its own disk, named .Trash- and the user's number.
TEST (SoundLibrary, ASoundOnAnotherDiskGoesToThatDisksTrash)
{
    // The temporary folder and the shared memory are two file systems here.
    TestFolder home;
    // mkdtemp writes the folder's real name over the X's, so it needs a string it may change.
    // pattern is the path afterwards.
    auto pattern = std::string ("/dev/shm/amby-trash-XXXXXX");
    ASSERT_NE (::mkdtemp (pattern.data()), nullptr);
    const juce::File other (pattern);
    struct stat a {}, b {};
    ASSERT_EQ (::stat (home.folder.getFullPathName().toRawUTF8(), &a), 0);
    ASSERT_EQ (::stat (other.getFullPathName().toRawUTF8(), &b), 0);
    // Were both on one device, the home trash would be the right place and the checks below would
    // mean nothing.
    ASSERT_NE (a.st_dev, b.st_dev) << "the test needs two file systems";

    const auto old = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {});
    ::setenv ("XDG_DATA_HOME", home.folder.getFullPathName().toRawUTF8(), 1);
    // The home trash exists, so it is passed over because of the disk and not because it is
    // missing.
    home.folder.getChildFile ("Trash").createDirectory();

    SoundLibrary library (other.getChildFile ("Sounds"));
    const auto sound = writeSound (library.getFolder(), "Other disk.thrl6p", "Other disk");
    const auto trash = juce::File ("/dev/shm").getChildFile (".Trash-" + juce::String ((int) ::getuid()));
    // Asked before the sound is removed, since removing it may create this folder. The clean-up
    // below depends on the answer.
    const bool trashWasThere = trash.isDirectory();

    const auto r = library.remove (sound, true);
    EXPECT_TRUE (r.wasOk()) << r.getErrorMessage();
    EXPECT_FALSE (sound.exists());
    const auto inTrash = trash.getChildFile ("files").getChildFile (sound.getFileName());
    const auto record = trash.getChildFile ("info").getChildFile (sound.getFileName() + ".trashinfo");
    EXPECT_TRUE (inTrash.existsAsFile());
    // On another disk the path is written from the top of that disk, without /dev/shm, unlike the
    // full path in the home trash's record.
    EXPECT_TRUE (record.loadFileAsString().startsWith ("[Trash Info]\nPath=" + other.getFileName() + "/Sounds/Other%20disk.thrl6p\n"))
        << record.loadFileAsString();

    // Only what this test put there goes again.
    inTrash.deleteFile();
    record.deleteFile();
    // rmdir takes away empty folders alone, so anything else that got into the trash meanwhile
    // stays, and so do the folders around it.
    if (! trashWasThere)
    {
        ::rmdir (trash.getChildFile ("files").getFullPathName().toRawUTF8());
        ::rmdir (trash.getChildFile ("info").getFullPathName().toRawUTF8());
        ::rmdir (trash.getFullPathName().toRawUTF8());
    }
    library::FolderListing::removeRecursively (other);
    ::setenv ("XDG_DATA_HOME", old.toRawUTF8(), 1);
}
#endif

// The two libraries share nothing but the folder, as two running programs would. What keeps their
// sounds apart has to be the file system, not a lock inside one object.
TEST (SoundLibrary, TwoLibrariesOnOneFolderSeeEachOtherAndNeverOverwrite)
{
    TestFolder t;
    SoundLibrary one (t.folder), two (t.folder);

    juce::File made;
    ASSERT_TRUE (one.addSound ({}, "From one", tone(), made).wasOk());
    EXPECT_EQ (namesOf (*two.scan()), juce::StringArray ({ "From one" }));

    // Both add sounds of the same name at the same time: every one of them is kept, whole.
    constexpr int each = 25;
    // Runs on both threads at once. Failures are counted in an atomic and checked after both have
    // ended.
    auto add = [] (SoundLibrary& library, juce::String const& amp, std::atomic<int>& failures)
    {
        for (int i = 0; i < each; ++i)
        {
            juce::File f;
            if (library.addSound ({}, "Clean", tone (amp), f).failed())
                ++failures;
        }
    };
    std::atomic<int> failures { 0 };
    std::thread a ([&] { add (one, "THR30_Carmen", failures); });
    std::thread b ([&] { add (two, "THR10_Lead", failures); });
    a.join();
    b.join();
    EXPECT_EQ (failures.load(), 0);

    const auto snapshot = one.scan();
    // 25 from each thread and the first "From one" make 51. A sound written over by the other
    // thread would be missing here.
    ASSERT_EQ (snapshot->entries.size(), (size_t) (2 * each + 1));
    juce::StringArray names;
    for (auto const& e : snapshot->entries)
    {
        EXPECT_FALSE (e.damaged()) << e.file.getFileName();
        // A thread that loses a name to the other has to take the next number inside the sound as
        // well as in the file's name.
        EXPECT_EQ (e.name, e.file.getFileNameWithoutExtension());
        names.add (e.name);
    }
    // The false makes the comparison mind the case. If any two sounds showed the same name, the
    // count would fall below 51.
    names.removeDuplicates (false);
    EXPECT_EQ (names.size(), 2 * each + 1);
    EXPECT_EQ (namesOf (*two.scan()), namesOf (*snapshot));
}

#if ! JUCE_WINDOWS
// Every file in a folder and below, by its path in it, with its content.
std::map<juce::String, juce::String> contentsOf (juce::File const& folder)
{
    std::map<juce::String, juce::String> contents;
    for (auto const& f : folder.findChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles, true, "*"))
        contents[f.getRelativePathFrom (folder)] = f.loadFileAsString();
    // Hidden files get an entry without their content, so a leftover temporary file makes the maps
    // before and after differ.
    for (auto const& f : folder.findChildFiles (juce::File::findFilesAndDirectories, true, "*"))
        if (f.isHidden())
            contents[f.getRelativePathFrom (folder)] = "(hidden)";
    return contents;
}

TEST (NewFile, ADiskThatTakesPartOfASoundChangesNothing)
{
    // Adding, renaming and moving into a group that has the name all write the sound anew (the
    // last two then remove the old file), on a disk that takes 1,000 bytes of a file; a sound's
    // file is several times that.
    struct Case
    {
        const char* what;
        std::function<juce::Result (SoundLibrary const&, juce::File const& existing)> work;
    };
    const Case cases[] = {
        { "add", [] (SoundLibrary const& l, juce::File const&) { juce::File made; return l.addSound ({}, "Other", tone(), made); } },
        { "rename", [] (SoundLibrary const& l, juce::File const& s) { juce::File made; return l.rename (s, "Bigger", made); } },
        { "move", [] (SoundLibrary const& l, juce::File const& s) { juce::File made; return l.moveToGroup (s, "Group", made); } },
    };

    for (auto const& c : cases)
    {
        SCOPED_TRACE (c.what);
        TestFolder t;
        SoundLibrary library (t.folder);
        juce::File existing, inGroup;
        ASSERT_TRUE (library.addSound ({}, "Big", tone(), existing).wasOk());
        // The same name in the group forces the move to find a new one, and so to write the sound
        // anew and not just rename its file.
        ASSERT_TRUE (library.addSound ("Group", "Big", tone(), inGroup).wasOk());
        // If the file fitted into the limit, the work would succeed and the test would show
        // nothing.
        ASSERT_GT (existing.getSize(), 1000);
        const auto before = contentsOf (t.folder);

        const auto message = testfiles::underFileSizeLimit (1000, [&] { return c.work (library, existing).getErrorMessage(); });

        EXPECT_TRUE (message.startsWith ("could not write " + t.folder.getFullPathName())) << message;
        // This is the system's own text for a file over its size limit, passed on to the user
        // behind the path.
        EXPECT_TRUE (message.endsWith (": File too large")) << message;
        EXPECT_TRUE (contentsOf (t.folder) == before) << "the library changed";

        // The same work on the same files now succeeds, so it was the limit that stopped it, and
        // the failed try left nothing in its way.
        EXPECT_TRUE (c.work (library, existing).wasOk());   // and without the limit it is done
    }
}
#endif

// Both functions take a name just when it is free, and tell a taken name apart from any other
// failure. The caller can then try the next number for the one and give up on the other.
TEST (NewFile, ANameThatIsTakenIsLeftAlone)
{
    TestFolder t;
    const auto target = t.folder.getChildFile ("Taken.thrl6p");
    target.replaceWithText ("first");

    EXPECT_EQ (library::writeNewFile (target, "second"), library::Claimed::nameTaken);
    EXPECT_EQ (target.loadFileAsString(), "first");

    const auto other = t.folder.getChildFile ("Other.thrl6p");
    other.replaceWithText ("other");
    EXPECT_EQ (library::moveToNewName (other, target), library::Claimed::nameTaken);
    // A refused move leaves the source where it was.
    EXPECT_TRUE (other.existsAsFile());

    // Folders move whole, with what is in them, under the same rule as files.
    const auto dir = t.folder.getChildFile ("dir");
    dir.getChildFile ("inside").createDirectory();
    EXPECT_EQ (library::moveToNewName (dir, t.folder.getChildFile ("moved")), library::Claimed::done);
    EXPECT_TRUE (t.folder.getChildFile ("moved/inside").isDirectory());
    t.folder.getChildFile ("again").createDirectory();
    t.folder.getChildFile ("again/x").replaceWithText ("x");
    // The folder in the way is neither replaced nor merged with the moved one.
    EXPECT_EQ (library::moveToNewName (t.folder.getChildFile ("moved"), t.folder.getChildFile ("again")),
               library::Claimed::nameTaken);

    // The parent folder is missing, so no other name would help: this is failed and not nameTaken.
    EXPECT_EQ (library::writeNewFile (t.folder.getChildFile ("missing/x.thrl6p"), "x"), library::Claimed::failed);
    int hidden = 0;
    visibleChildren (t.folder, &hidden);
    EXPECT_EQ (hidden, 0);
}
