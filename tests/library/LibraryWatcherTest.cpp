// The watcher's thread: changes made by another program reach the snapshot without anyone asking.

#include "LibraryFixture.h"

#include "library/LibraryWatcher.h"

#include <gtest/gtest.h>

#include <thread>

using namespace librarytest;

namespace
{
/** Waits until the condition holds; false after the limit. */
bool eventually (std::function<bool()> const& condition, int limitMs = 20000)
{
    // The limit counts in milliseconds, like the counter it is added to.
    const auto end = juce::Time::getMillisecondCounterHiRes() + limitMs;
    // The condition is tested before the clock, so it gets at least one try even with a limit of
    // 0.
    while (! condition())
    {
        if (juce::Time::getMillisecondCounterHiRes() > end)
            return false;
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }
    return true;
}
} // namespace

// Each step changes the folder behind the watcher's back and then polls latest() until the
// snapshot shows it, since the scan runs on another thread at a time the test cannot know.
TEST (LibraryWatcher, ChangesFromOutsideAppearWhileItRuns)
{
    TestFolder t;
    library::SoundLibrary library (t.folder);
    // Declared after the library it reads, so it is destroyed first, and the folder goes last.
    library::LibraryWatcher watcher (library, 20);

    writeSound (t.folder, "Before.thrl6p", "Before");
    watcher.setRunning (true);
    ASSERT_TRUE (eventually ([&] { return namesOf (*watcher.latest()) == juce::StringArray ({ "Before" }); }));

    writeSound (t.folder.getChildFile ("Gig"), "Added.thrl6p", "Added");
    ASSERT_TRUE (eventually ([&] { return namesOf (*watcher.latest()) == juce::StringArray ({ "Before", "Gig/Added" }); }));

    t.folder.getChildFile ("Before.thrl6p").deleteFile();
    ASSERT_TRUE (eventually ([&] { return namesOf (*watcher.latest()) == juce::StringArray ({ "Gig/Added" }); }));

    // Stopped, it reads nothing more; started again, it catches up.
    watcher.setRunning (false);
    // Taken after the stop, so that an equal count later means no scan was finished in between.
    const auto scans = watcher.scansDone();
    writeSound (t.folder, "Later.thrl6p", "Later");
    std::this_thread::sleep_for (std::chrono::milliseconds (100));
    EXPECT_EQ (watcher.scansDone(), scans);
    EXPECT_EQ (namesOf (*watcher.latest()), juce::StringArray ({ "Gig/Added" }));
    watcher.setRunning (true);
    // Sounds at the top of the folder come before those in groups, hence "Later" ahead of
    // "Gig/Added".
    EXPECT_TRUE (eventually ([&] { return namesOf (*watcher.latest()) == juce::StringArray ({ "Later", "Gig/Added" }); }));
}

TEST (LibraryWatcher, StopsWhileAScanIsUnderWay)
{
    TestFolder t;
    for (int i = 0; i < 400; ++i)
        writeSound (t.folder, juce::String (i) + ".thrl6p", juce::String (i));

    for (int round = 0; round < 5; ++round)
    {
        library::SoundLibrary library (t.folder);   // cold each time: every file is read
        library::LibraryWatcher watcher (library, 10);
        watcher.setRunning (true);
        // Waits of 0, 3, 6, 9 and 12 ms let the stop fall at different points of the scan.
        std::this_thread::sleep_for (std::chrono::milliseconds (round * 3));
        watcher.setRunning (false);
        EXPECT_FALSE (watcher.isRunning());
        const auto n = watcher.latest()->entries.size();
        EXPECT_TRUE (n == 0 || n == 400) << n;   // a stopped scan keeps nothing half-read
    }
}
