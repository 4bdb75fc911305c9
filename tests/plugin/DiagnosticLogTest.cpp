// The diagnostic log a user switches on with AMBY_CONTROL_LOG: which file the variable names, that
// the link then writes its conversation there, and the log's writer: lines of several writers on
// one file all kept, rotation by rename, callers never waiting for the disk, and no link followed
// in a folder others can write (on Windows, in any folder).

#include "HarnessFixture.h"
#include "thr/DiagnosticLog.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <future>
#include <optional>
#include <set>
#include <string>
#include <thread>

#if JUCE_WINDOWS
 #ifndef NOMINMAX
  #define NOMINMAX
 #endif
 #include <windows.h>
#else
 #include <sys/stat.h>
 #include <unistd.h>
#endif

using namespace synctest;
using thr::DiagnosticLog;

namespace
{
#if ! JUCE_WINDOWS
/** Sets HOME for the life of the object. */
struct HomeAt
{
    explicit HomeAt (juce::File const& folder)
    {
        if (const char* h = std::getenv ("HOME"))
            saved = h;
        ::setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
    }
    ~HomeAt()
    {
        if (saved)
            ::setenv ("HOME", saved->c_str(), 1);
        else
            ::unsetenv ("HOME");
    }
    std::optional<std::string> saved;
};
#endif

juce::StringArray linesOf (juce::File const& f)
{
    juce::StringArray lines;
    lines.addLines (f.loadFileAsString());
    lines.removeEmptyStrings();
    return lines;
}
} // namespace

TEST (DiagnosticLog, TheVariableNamesTheFile)
{
    // A relative name lands in the home folder, not in the host's working folder.
    struct Case { const char* value; juce::File expected; };
   #if JUCE_WINDOWS
    const auto h = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    const Case cases[] {
        { "",                       {} },
        { "   ",                    {} },
        { "C:\\logs\\amby.log",     juce::File ("C:\\logs\\amby.log") },
        { "logs\\amby.log",         h.getChildFile ("logs\\amby.log") },
        { "logs/amby.log",          h.getChildFile ("logs\\amby.log") },
        { "amby.log",               h.getChildFile ("amby.log") },
        { "~/amby.log",             h.getChildFile ("amby.log") },
        { "~\\amby.log",            h.getChildFile ("amby.log") },
        { " C:\\spaced.log ",       juce::File ("C:\\spaced.log") },
    };
   #else
    juce::TemporaryFile folder;
    ASSERT_TRUE (folder.getFile().createDirectory());
    const HomeAt home (folder.getFile());
    const auto h = folder.getFile();

    const Case cases[] {
        { "",                  {} },
        { "   ",               {} },
        { "/tmp/amby.log",     juce::File ("/tmp/amby.log") },
        { "logs/amby.log",     h.getChildFile ("logs/amby.log") },
        { "amby.log",          h.getChildFile ("amby.log") },
        { "~/amby.log",        h.getChildFile ("amby.log") },
        { " /tmp/spaced.log ", juce::File ("/tmp/spaced.log") },
    };
   #endif
    for (auto const& c : cases)
        EXPECT_EQ (AmpSync::logFileFrom (c.value).getFullPathName(), c.expected.getFullPathName()) << "\"" << c.value << "\"";
}

TEST (DiagnosticLog, TheLinkWritesItsConversationThere)
{
    juce::TemporaryFile log (".log");
    auto& settings = AmpSync::linkSettings();
    const auto saved = settings.logFile;
    settings.logFile = log.getFile();

    {
        SyncHarness t;
        settings.logFile = saved;
        ASSERT_TRUE (t.connect());
    }

    // The link's writer is gone with the link, and wrote everything before it went.
    const auto text = log.getFile().loadFileAsString();
    EXPECT_TRUE (text.isNotEmpty());
    EXPECT_TRUE (text.containsIgnoreCase ("connected")) << text.substring (0, 400);
}

TEST (DiagnosticLog, EveryLineOfEveryWriterIsKept)
{
    // The links of one process share one writer; writers of other processes append to the same
    // file at the same time (two writers here), and no line of either is lost or overwritten.
    juce::TemporaryFile log (".log");
    EXPECT_EQ (DiagnosticLog::shared (log.getFile()).get(), DiagnosticLog::shared (log.getFile()).get());

    DiagnosticLog first (log.getFile()), second (log.getFile());
    constexpr int perWriter = 2000;
    auto write = [] (DiagnosticLog& writer, const char* who)
    {
        for (int i = 0; i < perWriter; ++i)
            writer.add (juce::String (who) + " line " + juce::String (i) + " with some text to make it longer");
    };
    std::thread a (write, std::ref (first), "first"), b (write, std::ref (second), "second");
    a.join();
    b.join();
    ASSERT_TRUE (first.flush (20000));
    ASSERT_TRUE (second.flush (20000));

    const auto lines = linesOf (log.getFile());
    std::set<juce::String> distinct (lines.begin(), lines.end());
    EXPECT_EQ (lines.size(), 2 * perWriter);
    EXPECT_EQ (distinct.size(), (size_t) (2 * perWriter));
    for (auto who : { "first", "second" })
        EXPECT_TRUE (distinct.count (juce::String (who) + " line " + juce::String (perWriter - 1) + " with some text to make it longer"));
}

TEST (DiagnosticLog, APassedLimitRenamesTheFileAndStartsANewOne)
{
    juce::TemporaryFile log (".log");
    const auto old = log.getFile().getSiblingFile (log.getFile().getFileName() + ".1");
    DiagnosticLog writer (log.getFile(), 1000);

    // 50 bytes a line: the 21st line finds the file at its limit.
    auto line = [] (int i) { return "line " + juce::String (i).paddedLeft ('0', 3) + juce::String::repeatedString ("x", 41); };
    for (int i = 0; i < 30; ++i)
    {
        writer.add (line (i));
        ASSERT_TRUE (writer.flush (20000));
    }

    const auto before = linesOf (old), now = linesOf (log.getFile());
    ASSERT_EQ (before.size(), 20);
    ASSERT_EQ (now.size(), 10);
    EXPECT_EQ (before[0], line (0));
    EXPECT_EQ (before[19], line (19));
    EXPECT_EQ (now[0], line (20));

    // The next rotation replaces the older file.
    for (int i = 30; i < 51; ++i)
    {
        writer.add (line (i));
        ASSERT_TRUE (writer.flush (20000));
    }
    EXPECT_EQ (linesOf (old)[0], line (20));
    EXPECT_EQ (linesOf (log.getFile())[0], line (40));
    old.deleteFile();
}

TEST (DiagnosticLog, AddingNeverWaitsForTheDisk)
{
    // The disk stalls on the first batch; adding lines from another thread returns all the same.
    // The link's MIDI input thread adds its lines this way and holds no lock of the link then.
    juce::TemporaryFile log (".log");
    juce::WaitableEvent stalled, release { true };
    DiagnosticLog writer (log.getFile(), DiagnosticLog::defaultRotateAt, [&]
    {
        stalled.signal();
        release.wait (30000);
    });

    writer.add ("first");
    ASSERT_TRUE (stalled.wait (20000));
    auto adding = std::async (std::launch::async, [&]
    {
        for (int i = 0; i < 100; ++i)
            writer.add ("more " + juce::String (i));
    });
    const auto returned = adding.wait_for (std::chrono::seconds (20)) == std::future_status::ready;
    release.signal();
    adding.wait();
    EXPECT_TRUE (returned) << "adding waited for the stalled write";

    ASSERT_TRUE (writer.flush (20000));
    EXPECT_EQ (linesOf (log.getFile()).size(), 101);
}

#if JUCE_WINDOWS
TEST (DiagnosticLog, ARotationByAnotherWriterWhileThisOneWaitsKeepsTheHistory)
{
    // Another writer (the test, as another process) holds the writers' lock while this writer has
    // opened the file, at its limit, and waits for the lock. The other one rotates: the history
    // goes to "<name>.1", and a new file holds its newest line. This writer must then write into
    // the new file, not rotate again (which renamed the new file over the history).
    juce::TemporaryFile log (".log");
    const auto path = log.getFile().getFullPathName();
    const auto old = log.getFile().getSiblingFile (log.getFile().getFileName() + ".1");
    const auto history = juce::String::repeatedString ("h", 1500) + "\n";
    ASSERT_TRUE (log.getFile().replaceWithText (history, false, false, "\n"));

    const HANDLE other = CreateFileW (path.toWideCharPointer(), FILE_READ_DATA | FILE_APPEND_DATA,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE (other, INVALID_HANDLE_VALUE);
    OVERLAPPED place { 0, 0, { { 0, 0x7fffffff } }, nullptr };   // the writers' lock
    ASSERT_TRUE (LockFileEx (other, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &place));

    juce::WaitableEvent aboutToWrite;
    DiagnosticLog writer (log.getFile(), 1000, [&] { aboutToWrite.signal(); });
    writer.add ("newest of this writer");
    ASSERT_TRUE (aboutToWrite.wait (20000));
    juce::Thread::sleep (200);   // it opens the file and waits for the lock (were it later, it would follow the name anyway)

    ASSERT_TRUE (MoveFileExW (path.toWideCharPointer(), old.getFullPathName().toWideCharPointer(), MOVEFILE_REPLACE_EXISTING));
    ASSERT_TRUE (log.getFile().replaceWithText ("newest of the other writer\n", false, false, "\n"));
    UnlockFileEx (other, 0, 1, 0, &place);
    CloseHandle (other);

    ASSERT_TRUE (writer.flush (20000));
    EXPECT_EQ (old.loadFileAsString(), history);
    EXPECT_EQ (linesOf (log.getFile()), juce::StringArray ({ "newest of the other writer", "newest of this writer" }));
    old.deleteFile();
}

TEST (DiagnosticLog, ARotationThatFailsIsReportedAndTheFileStopsGrowing)
{
    // The older file's name is taken by a folder: the rename cannot replace it.
    juce::TemporaryFile log (".log");
    const auto old = log.getFile().getSiblingFile (log.getFile().getFileName() + ".1");
    ASSERT_TRUE (old.getChildFile ("kept").create().wasOk());
    {
        DiagnosticLog writer (log.getFile(), 1000);
        for (int i = 0; i < 100; ++i)
        {
            writer.add ("line " + juce::String (i).paddedLeft ('0', 3) + juce::String::repeatedString ("x", 41));
            ASSERT_TRUE (writer.flush (20000));
        }
        EXPECT_TRUE (writer.problem().startsWith ("cannot rename to " + old.getFullPathName() + ": ")) << writer.problem();
    }
    EXPECT_LT (log.getFile().getSize(), 1000 + 100);
    EXPECT_TRUE (old.getChildFile ("kept").existsAsFile());
    old.deleteRecursively();
}

TEST (DiagnosticLog, OnlyAPlainFileOfItsOwnIsWritten)
{
    juce::TemporaryFile folderName;
    const auto folder = folderName.getFile();
    ASSERT_TRUE (folder.createDirectory());
    juce::TemporaryFile victim (".txt");
    ASSERT_TRUE (victim.getFile().replaceWithText ("mine\n", false, false, "\n"));

    // A pipe somebody serves: opening it does not wait, and nothing is written into it.
    const auto pipeName = "\\\\.\\pipe\\amby-log-test-" + juce::String ((int) GetCurrentProcessId());
    const HANDLE server = CreateNamedPipeW (pipeName.toWideCharPointer(), PIPE_ACCESS_INBOUND, PIPE_TYPE_BYTE | PIPE_NOWAIT,
                                            1, 4096, 4096, 0, nullptr);
    ASSERT_NE (server, INVALID_HANDLE_VALUE);

    struct Case { const char* name; juce::File at; std::function<bool (juce::File const&)> make; };
    const Case cases[] {
        { "hard link", folder.getChildFile ("amby.log"), [&] (juce::File const& at)
          { return CreateHardLinkW (at.getFullPathName().toWideCharPointer(), victim.getFile().getFullPathName().toWideCharPointer(), nullptr) != 0; } },
        { "named pipe", juce::File (pipeName), [] (juce::File const&) { return true; } },
    };
    for (auto const& c : cases)
    {
        SCOPED_TRACE (c.name);
        ASSERT_TRUE (c.make (c.at)) << "could not make the " << c.name;
        {
            DiagnosticLog writer (c.at);
            writer.add ("a line");
            ASSERT_TRUE (writer.flush (20000)) << "the writer hangs";
            EXPECT_TRUE (writer.problem().isNotEmpty());
        }
        EXPECT_EQ (victim.getFile().loadFileAsString(), "mine\n");
    }

    char received[16];
    DWORD n = 0;
    EXPECT_FALSE (ReadFile (server, received, sizeof (received), &n, nullptr) && n > 0) << "a line went into the pipe";
    CloseHandle (server);
    folder.deleteRecursively();
}
#else
TEST (DiagnosticLog, InAFolderOthersCanWriteNoLinkIsFollowed)
{
    juce::TemporaryFile folderName;
    const auto folder = folderName.getFile();
    ASSERT_TRUE (folder.createDirectory());
    ASSERT_EQ (::chmod (folder.getFullPathName().toRawUTF8(), 01777), 0);
    juce::TemporaryFile victim (".txt");
    ASSERT_TRUE (victim.getFile().replaceWithText ("mine\n", false, false, "\n"));

    struct Case { const char* name; std::function<bool (juce::File const&)> make; };
    const Case cases[] {
        { "symbolic link", [&] (juce::File const& at) { return ::symlink (victim.getFile().getFullPathName().toRawUTF8(), at.getFullPathName().toRawUTF8()) == 0; } },
        { "hard link", [&] (juce::File const& at) { return ::link (victim.getFile().getFullPathName().toRawUTF8(), at.getFullPathName().toRawUTF8()) == 0; } },
        { "named pipe", [] (juce::File const& at) { return ::mkfifo (at.getFullPathName().toRawUTF8(), 0600) == 0; } },
    };
    for (auto const& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto at = folder.getChildFile ("amby.log");
        if (! c.make (at))
        {
            ADD_FAILURE() << "could not make the " << c.name << ": " << std::strerror (errno);
            continue;
        }
        {
            DiagnosticLog writer (at);
            writer.add ("a line");
            ASSERT_TRUE (writer.flush (20000)) << "the writer hangs";
            EXPECT_TRUE (writer.problem().isNotEmpty());
        }
        EXPECT_EQ (victim.getFile().loadFileAsString(), "mine\n");
        ::unlink (at.getFullPathName().toRawUTF8());
    }
    folder.deleteRecursively();
}
#endif
