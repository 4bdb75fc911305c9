// Files that replace a good one: on a disk that takes only part of the new content the good file
// stays as it was, byte for byte, and the failure says why; a replaced file keeps its permissions.

#include "thr/BackupFile.h"
#include "thr/PresetFile.h"
#include "thr/WholeFile.h"
#include "ToneFixtures.h"

#include <gtest/gtest.h>

#if ! JUCE_WINDOWS
 #include "../FileSizeLimit.h"

 #include <sys/stat.h>

using namespace tonefixtures;

namespace
{
struct TempDir
{
    juce::File dir = juce::File::createTempFile ("amby-whole");
    TempDir()  { dir.createDirectory(); }
    ~TempDir() { dir.deleteRecursively(); }
};

std::vector<thr::SetlistPreset> fivePresets()
{
    return { { "Clean", makeTone() }, { "Crunch", makeTone ("THR10C_Mini") }, { "Lead", makeTone ("THR10_Lead") },
             { "Bass", makeTone ("THR30_JKBass2") }, { "Flat", makeTone ("THR10_Flat") } };
}

struct Writer
{
    const char* what;
    const char* fileName;
    std::function<juce::Result (juce::File const&)> write;
    bool namesThePath;   // the file functions' texts start with "could not write <path>: "
};

const Writer writers[] = {
    { "backup", "Good.thrl6a", [] (juce::File const& f) { return thr::writeBackupFile (f, fivePresets()); }, true },
    { "preset", "Good.thrl6p", [] (juce::File const& f) { return thr::writePresetFile (f, "Lead", makeTone ("THR10_Lead")); }, true },
    { "text", "Good.txt", [] (juce::File const& f) { return thr::writeWholeFile (f, juce::String::repeatedString ("new ", 2000)); }, false },
};

mode_t modeOf (juce::File const& f)
{
    struct stat st {};
    return ::stat (f.getFullPathName().toRawUTF8(), &st) == 0 ? (st.st_mode & 07777) : 0;
}
} // namespace

TEST (WholeFile, ADiskThatTakesPartOfTheFileLeavesTheGoodOneAlone)
{
    // A good file of 6,800 bytes, and a disk that takes 1,000 bytes of a file.
    const auto good = juce::String::repeatedString ("good file ", 680);

    for (auto const& w : writers)
    {
        SCOPED_TRACE (w.what);
        TempDir temp;
        const auto target = temp.dir.getChildFile (w.fileName);
        ASSERT_TRUE (target.replaceWithText (good, false, false, nullptr));

        const auto message = testfiles::underFileSizeLimit (1000, [&] { return w.write (target).getErrorMessage(); });

        const juce::String reason = "File too large";
        EXPECT_EQ (message, w.namesThePath ? "could not write " + target.getFullPathName() + ": " + reason : reason);
        EXPECT_EQ (target.getSize(), good.length()) << "the good file is not whole";
        EXPECT_TRUE (target.loadFileAsString() == good) << "the good file changed";
        EXPECT_EQ (temp.dir.findChildFiles (juce::File::findFilesAndDirectories, false, "*").size(), 1)
            << "a temporary file was left";

        // Without the limit the same work succeeds.
        EXPECT_TRUE (w.write (target).wasOk());
        EXPECT_FALSE (target.loadFileAsString() == good);
    }
}

TEST (WholeFile, AReplacedFileKeepsItsPermissions)
{
    for (const mode_t mode : { mode_t (0600), mode_t (0640), mode_t (0604) })
    {
        SCOPED_TRACE (juce::String::toHexString ((int) mode));
        for (auto const& w : writers)
        {
            SCOPED_TRACE (w.what);
            TempDir temp;
            const auto target = temp.dir.getChildFile (w.fileName);
            ASSERT_TRUE (target.replaceWithText ("old"));
            ASSERT_EQ (::chmod (target.getFullPathName().toRawUTF8(), mode), 0);

            ASSERT_TRUE (w.write (target).wasOk());
            EXPECT_EQ (modeOf (target), mode);
        }
    }
}
#endif
