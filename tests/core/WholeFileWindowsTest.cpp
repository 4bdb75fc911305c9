// Whole-file writes on Windows while another program holds the target open (an antivirus or an
// indexer, here the test): the write waits for it briefly, and when it is held for longer the old
// file is kept and no temporary file is left.
#include "thr/WholeFile.h"

#include <gtest/gtest.h>

#if JUCE_WINDOWS
 #ifndef NOMINMAX
  #define NOMINMAX
 #endif
 #include <windows.h>

 #include <thread>

namespace
{
/** The target opened by someone else without delete sharing: it cannot be replaced meanwhile. */
HANDLE holdOpen (juce::File const& f)
{
    return CreateFileW (f.getFullPathName().toWideCharPointer(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}
} // namespace

TEST (WholeFileWindows, ATargetHeldOpenIsReplacedOnceReleasedOrKeptWhole)
{
    struct Case
    {
        const char* what;
        int heldMs;   // how long the other program holds it; -1: through the whole write
        bool written;
    };
    const Case cases[] {
        { "held for a moment", 300, true },
        { "held throughout", -1, false },
    };

    for (auto const& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::TemporaryFile folderName;
        const auto folder = folderName.getFile();
        ASSERT_TRUE (folder.createDirectory());
        const auto file = folder.getChildFile ("held.thrl6p");
        ASSERT_TRUE (file.replaceWithText ("old content"));

        const HANDLE other = holdOpen (file);
        ASSERT_NE (other, INVALID_HANDLE_VALUE);
        // Released by a thread of its own after heldMs (the write retries meanwhile), or by the test after the write.
        std::thread release;
        if (c.heldMs >= 0)
            release = std::thread ([other, ms = c.heldMs] { Sleep ((DWORD) ms); CloseHandle (other); });

        const auto result = thr::writeWholeFile (file, juce::String ("new content"));
        EXPECT_EQ (result.wasOk(), c.written) << result.getErrorMessage();
        if (! c.written)   // the message says why, in the system's words
            EXPECT_TRUE (result.getErrorMessage().startsWith ("could not replace it: ")
                         && result.getErrorMessage().length() > 22) << result.getErrorMessage();

        if (release.joinable())
            release.join();
        else
            CloseHandle (other);

        EXPECT_EQ (file.loadFileAsString(), c.written ? "new content" : "old content");
        EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1) << "a temporary file is left";
        folder.deleteRecursively();
    }
}
#endif
