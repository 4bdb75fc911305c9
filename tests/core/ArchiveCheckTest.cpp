// The written preset and backup files, checked by an independent decoder (tests/tools/
// check_archive.py: Python's own zlib, base64, json and binascii). With AMBY_ARCHIVE_DIR set, the
// files are written there and kept, so that a later test step can run the decoder on them.

#include "thr/BackupFile.h"
#include "thr/JsonText.h"
#include "thr/PresetFile.h"
#include "ToneFixtures.h"
#include "tests/tools/ArchiveChecker.h"

#include <gtest/gtest.h>

using namespace tonefixtures;

namespace
{
using archivecheck::pythonAvailable;

archivecheck::Outcome runDecoder (juce::File const& folder) { return archivecheck::checkFolder (folder); }

// Returns five presets, the number a backup must hold, with only the first name left to the
// caller. The quotes and the backslash in two of the names must be escaped in JSON.
std::vector<thr::SetlistPreset> presetsFor (juce::String const& firstName)
{
    return { { firstName, makeTone ("THR30_Carmen", "StereoSquareChorus", "TapeEcho", "StandardSpring") },
             { "Crunch", makeTone ("THR10C_Mini", "L6Flanger", "L6DigitalDelay", "SmallRoom1") },
             { "Lead \"2\"", makeTone ("THR10_Lead", "Phaser", "TapeEcho", "LargePlate1") },
             { "Back\\slash", makeTone ("THR30_JKBass2", "BiasTremolo", "L6DigitalDelay", "ReallyLargeHall") },
             { "x", makeTone ("THR10_Flat") } };
}

/** Writes the sample files: two backups and three single presets, with names that need escaping
    and a file name outside ASCII. */
void writeSamples (juce::File const& folder)
{
    // The bytes are UTF-8 and are named as such for the conversion. The literal is split before
    // "backup" because b is a hex digit and would be read as part of \x9c.
    const auto accented = juce::String (juce::CharPointer_UTF8 ("S\xc3\xb6ren \xe2\x80\x9c" "backup\xe2\x80\x9d"));

    // A failed ASSERT leaves only this function, and it needs a void return type. The calling test
    // records the failure but carries on after the call.
    ASSERT_TRUE (thr::writeBackupFile (folder.getChildFile ("THR30II backup.thrl6a"), presetsFor ("Clean")).wasOk());
    // 63 characters is the longest name that is still valid for a preset.
    ASSERT_TRUE (thr::writeBackupFile (folder.getChildFile (accented + ".thrl6a"), presetsFor (juce::String::repeatedString ("n", 63))).wasOk());
    ASSERT_TRUE (thr::writePresetFile (folder.getChildFile ("Swirl.thrl6p"), "Swirl", makeTone ("THR10C_DC30", "Phaser")).wasOk());
    // A single preset may be written with an empty name, which a backup refuses when it is read.
    ASSERT_TRUE (thr::writePresetFile (folder.getChildFile ("Empty name.thrl6p"), "", makeTone()).wasOk());
    ASSERT_TRUE (thr::writePresetFile (folder.getChildFile ("Accents.thrl6p"), accented, makeTone ("THR10_Bass_Mesa")).wasOk());
}
} // namespace

TEST (ArchiveFiles, IndependentDecoderAcceptsWrittenFiles)
{
    // An unset variable gives an empty string, and that choice decides both the folder and whether
    // it is removed at the end.
    const auto kept = juce::SystemStats::getEnvironmentVariable ("AMBY_ARCHIVE_DIR", {});
    const auto folder = kept.isNotEmpty() ? juce::File (kept) : juce::File::createTempFile ("amby-archive");

    // Clears what an earlier run left behind, since the line count below expects five files and no
    // more. Whatever else is in the folder named by AMBY_ARCHIVE_DIR goes too.
    folder.deleteRecursively();
    ASSERT_TRUE (folder.createDirectory());
    writeSamples (folder);

    // Checked only after the samples are written, so a kept folder is filled even where Python is
    // not found.
    if (! pythonAvailable())
    {
        // GTEST_SKIP returns from the test, so the temporary folder has to be removed before it.
        if (kept.isEmpty())
            folder.deleteRecursively();

        GTEST_SKIP() << "python3 not found; files not checked by the independent decoder";
    }

    const auto d = runDecoder (folder);
    EXPECT_EQ (d.exitCode, 0) << d.output;
    // upToFirstOccurrenceOf returns the whole text when the word is not found, so equality means
    // that no file was reported as FAILED.
    EXPECT_EQ (d.output.upToFirstOccurrenceOf ("FAILED", false, false), d.output);
    // One line of output is expected for each of the five samples. The trim keeps line breaks at
    // the ends out of the count.
    EXPECT_EQ (juce::StringArray::fromLines (d.output.trim()).size(), 5) << d.output;

    if (kept.isEmpty())
        folder.deleteRecursively();
}

TEST (ArchiveFiles, IndependentDecoderRejectsDamagedFiles)
{
    if (! pythonAvailable())
        GTEST_SKIP() << "python3 not found";

    // The change edits the envelope in place, and reason is a piece of text the decoder's output
    // must contain, so a rejection for some other cause does not pass.
    struct Case { const char* what; std::function<void (juce::var&)> change; const char* reason; };

    const Case cases[] = {
        { "crc", [] (juce::var& e) { e["compression"].getDynamicObject()->setProperty ("crc32", (juce::int64) e["compression"]["crc32"] ^ 4); }, "crc32" },
        { "size", [] (juce::var& e) { e["compression"].getDynamicObject()->setProperty ("decompressed_size", 3); }, "decompressed_size" },
        { "order", [] (juce::var& e) { auto s = e["schema"]; e.getDynamicObject()->removeProperty ("schema");
                                         // A property that is set again after removal goes to the
                                         // end. Removing both and adding schema before version
                                         // leaves the values alone and ends the envelope with
                                         // schema, version.
                                         auto v = e["version"]; e.getDynamicObject()->removeProperty ("version");
                                         e.getDynamicObject()->setProperty ("schema", s); e.getDynamicObject()->setProperty ("version", v); }, "envelope members" },
        { "payload with LF line ends", [] (juce::var& e)
          {
              // Size and CRC-32 are right for these bytes; only the line ends are not the writer's.
              const auto text = thr::toJsonText (thr::makeSetlist ("damaged", presetsFor ("Clean"))).replace ("\r\n", "\n");
              // Replaces the whole envelope instead of editing a member, so the size and CRC-32
              // are worked out anew from the changed text.
              e = thr::makeBackupEnvelope ("damaged", juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()), 1700000000);
          }, "payload line ends" },
    };

    for (auto& c : cases)
    {
        // A folder of its own for each case ties the exit code and the output to one damaged file.
        const auto folder = juce::File::createTempFile ("amby-damaged");
        ASSERT_TRUE (folder.createDirectory());
        const auto file = folder.getChildFile ("damaged.thrl6a");

        // Built anew for each case, because the changes write into the envelope's own objects.
        auto envelope = thr::makeBackup ("damaged", presetsFor ("Clean"), 1700000000);
        c.change (envelope);
        ASSERT_TRUE (file.replaceWithText (juce::JSON::toString (envelope)));

        const auto d = runDecoder (folder);
        EXPECT_EQ (d.exitCode, 1) << c.what << ": " << d.output;
        EXPECT_TRUE (d.output.contains (c.reason)) << c.what << ": " << d.output;
        folder.deleteRecursively();
    }
}
