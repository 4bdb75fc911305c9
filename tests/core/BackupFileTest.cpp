// The backup file: CRC-32, the envelope and its payload, and every check of reading one, in order.

#include "thr/BackupFile.h"
#include "thr/Crc32.h"
#include "thr/JsonText.h"
#include "thr/PresetFile.h"
#include "ToneFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace tonefixtures;

namespace
{
// createTempFile just picks an unused name, so the constructor has to make the folder. The
// destructor removes it with its contents, also when a failed ASSERT leaves the test early.
struct TempDir
{
    juce::File dir = juce::File::createTempFile ("amby-backup");
    TempDir()  { dir.createDirectory(); }
    ~TempDir() { dir.deleteRecursively(); }
};

// Five is the count checkBackup insists on. Names and amps all differ, so swapped entries show up.
// Later tests rely on the positions and names, such as "Lead" at index 2, THR30_JKBass2 at index 3
// and the text "Crunch", so change them together.
std::vector<thr::SetlistPreset> fivePresets()
{
    return { { "Clean", makeTone ("THR30_Carmen", "StereoSquareChorus", "TapeEcho", "StandardSpring") },
             { "Crunch", makeTone ("THR10C_Mini", "L6Flanger", "L6DigitalDelay", "SmallRoom1") },
             { "Lead", makeTone ("THR10_Lead", "Phaser", "TapeEcho", "LargePlate1") },
             { "Bass", makeTone ("THR30_JKBass2", "BiasTremolo", "L6DigitalDelay", "ReallyLargeHall") },
             { "Flat 5", makeTone ("THR10_Flat") } };
}

// The byte count leaves out the terminating zero, which would otherwise become part of the
// payload, its size and its CRC.
juce::MemoryBlock bytesOf (juce::String const& text)
{
    return { text.toRawUTF8(), text.getNumBytesAsUTF8() };
}

juce::MemoryBlock zlib (juce::MemoryBlock const& data, juce::GZIPCompressorOutputStream::WindowBitsValues bits = {})
{
    juce::MemoryOutputStream out;
    {
        // The inner scope matters: the compressor writes the end of its stream when destroyed, so
        // taking the block while it is alive would give a cut-off stream.
        juce::GZIPCompressorOutputStream z (out, -1, bits);
        z.write (data.getData(), data.getSize());
    }
    return out.getMemoryBlock();
}

// Decodes with the framework's own classes rather than thr's reader, so a mistake shared by thr's
// writer and reader can't hide itself.
juce::MemoryBlock inflate (juce::String const& base64)
{
    juce::MemoryOutputStream decoded;
    // EXPECT rather than ASSERT, because the ASSERT macros return without a value and so don't
    // compile in a function that returns one.
    EXPECT_TRUE (juce::Base64::convertFromBase64 (decoded, base64));
    // The true makes the stream keep its own copy; the block is a temporary that is gone after
    // this statement.
    juce::MemoryInputStream in (decoded.getMemoryBlock(), true);
    juce::GZIPDecompressorInputStream z (in);
    juce::MemoryOutputStream out;
    out.writeFromInputStream (z, -1);
    return out.getMemoryBlock();
}

// An accepted backup gives an empty string, since a Result that is ok has no message. Tables can
// therefore write "" for a case that must pass.
juce::String check (juce::var const& envelope)
{
    std::vector<thr::SetlistPreset> out;
    return thr::checkBackup (envelope, out).getErrorMessage();
}

// Size and CRC-32 are those of the given text, however broken it is, so the envelope checks pass
// and the error comes from the payload.
juce::var envelopeOfPayload (juce::String const& payload)
{
    return thr::makeBackupEnvelope ("b", bytesOf (payload), 0);
}

// The change works on the setlist's own array, and the text is made afterwards. The checksum thus
// fits the altered setlist, and the alteration itself is what gets reported.
juce::var setlistWith (std::function<void (juce::Array<juce::var>&)> change)
{
    auto setlist = thr::makeSetlist ("b", fivePresets());
    change (*setlist["presets"].getArray());
    return envelopeOfPayload (thr::toJsonText (setlist));
}

// The named member must exist and be an object, as the pointer is dereferenced unchecked. The
// reference points into the object v shares, so setting a property through it changes the envelope
// itself.
juce::DynamicObject& member (juce::var const& v, char const* name)
{
    return *v[name].getDynamicObject();
}
} // namespace

// 0xCBF43926 is the well-known check value of CRC-32 for the digits 1 to 9. Lengths leave out the
// terminating zero, and length 0 gives 0 even with a null pointer. The 0xFF bytes cover values
// above 0x7F.
TEST (Crc32, StandardCheckValues)
{
    EXPECT_EQ (thr::crc32 ("123456789", 9), 0xCBF43926u);
    EXPECT_EQ (thr::crc32 ("", 0), 0u);
    EXPECT_EQ (thr::crc32 (nullptr, 0), 0u);
    EXPECT_EQ (thr::crc32 ("The quick brown fox jumps over the lazy dog", 43), 0x414FA339u);
    const uint8_t ff[4] = { 0xFF, 0xFF, 0xFF, 0xFF };
    EXPECT_EQ (thr::crc32 (ff, 4), 0xFFFFFFFFu);
}

TEST (BackupFile, EnvelopeLayout)
{
    const auto e = thr::makeBackup ("THR30II backup", fivePresets(), 1700000000);
    juce::StringArray names, meta, compression;

    // Properties keep the order in which they were set, so these lists pin down the order of the
    // keys as well as their names; a new or moved key fails the comparison.
    for (auto& p : e.getDynamicObject()->getProperties())          names.add (p.name.toString());
    for (auto& p : member (e, "meta").getProperties())              meta.add (p.name.toString());
    for (auto& p : member (e, "compression").getProperties())       compression.add (p.name.toString());

    EXPECT_EQ (names, juce::StringArray ({ "version", "meta", "encoding", "encoded_data", "compression", "schema" }));
    EXPECT_EQ (meta, juce::StringArray ({ "device_version", "device", "application", "modifieddate", "name", "appversion" }));
    EXPECT_EQ (compression, juce::StringArray ({ "crc32", "decompressed_size", "type" }));

    EXPECT_EQ ((int) e["version"], 2);
    EXPECT_EQ ((int) e["meta"]["device"], 2359298);
    EXPECT_EQ ((int) e["meta"]["device_version"], 22020194);
    EXPECT_EQ (e["meta"]["application"].toString(), "");
    EXPECT_EQ ((juce::int64) e["meta"]["modifieddate"], 1700000000);
    EXPECT_EQ (e["meta"]["name"].toString(), "THR30II backup");
    EXPECT_EQ ((int) e["meta"]["appversion"], 0);
    EXPECT_EQ (e["encoding"].toString(), "Base64");
    EXPECT_EQ (e["compression"]["type"].toString(), "zlib");
    EXPECT_EQ (e["schema"].toString(), "L6Setlist");

    // The payload: exactly decompressed_size bytes with that CRC-32, parsing as the setlist.
    const auto payload = inflate (e["encoded_data"].toString());
    EXPECT_EQ ((juce::int64) e["compression"]["decompressed_size"], (juce::int64) payload.getSize());
    // Compared as 64-bit numbers because a CRC-32 can exceed 2147483647, the largest int.
    EXPECT_EQ ((juce::int64) e["compression"]["crc32"], (juce::int64) thr::crc32 (payload.getData(), payload.getSize()));

    juce::var setlist;
    ASSERT_TRUE (thr::parseJson (payload.toString(), setlist).wasOk());
    EXPECT_EQ (setlist["meta"]["name"].toString(), "THR30II backup");
    ASSERT_EQ (setlist["presets"].size(), 5);
    EXPECT_EQ (setlist["presets"][2]["meta"]["name"].toString(), "Lead");
    // The last preset also has to pass the check for a single preset, so a setlist entry has the
    // same shape as a preset file's data.
    EXPECT_TRUE (thr::checkPreset (setlist["presets"][4]).wasOk());
}

// The payload is the setlist's text as the framework's own writer lays it out, Windows line ends
// included, so that its size and CRC-32 are those of that writer's text for the same presets (whose
// numbers both write alike here).
TEST (BackupFile, PayloadIsTheFrameworkWritersTextOfTheSetlist)
{
    // Levels in steps of 1/64: numbers whose text is the same from either writer.
    auto presets = fivePresets();
    // Rounds 0.3, for example, to 19 / 64 = 0.296875, which binary holds exactly. Entries of the
    // tone that aren't objects and settings that aren't doubles are left alone. Replacing a value
    // under its existing name neither moves nor adds a property, so the index loop stays valid.
    for (auto& p : presets)
        for (auto& g : p.tone.getDynamicObject()->getProperties())
            if (auto* settings = g.value.getDynamicObject())
                for (int i = 0; i < settings->getProperties().size(); ++i)
                    if (const auto v = settings->getProperties().getValueAt (i); v.isDouble())
                        settings->setProperty (settings->getProperties().getName (i), std::round ((double) v * 64.0) / 64.0);

    // Must come after the rounding, as the setlist below is built from the same rounded presets.
    const auto e = thr::makeBackup ("THR30II backup", presets, 1700000000);
    const auto payload = inflate (e["encoded_data"].toString());
    const auto expected = juce::JSON::toString (thr::makeSetlist ("THR30II backup", presets));

    EXPECT_EQ (payload.toString(), expected);
    // With every CR LF pair taken out, no single CR or LF may be left over.
    EXPECT_EQ (payload.toString().replace ("\r\n", "").indexOfAnyOf ("\r\n"), -1);
    // The recorded size counts UTF-8 bytes, not characters.
    EXPECT_EQ ((juce::int64) e["compression"]["decompressed_size"], (juce::int64) expected.getNumBytesAsUTF8());
    EXPECT_EQ ((juce::int64) e["compression"]["crc32"], (juce::int64) thr::crc32 (expected.toRawUTF8(), expected.getNumBytesAsUTF8()));
}

TEST (BackupFile, WrittenFileReadsBackTheSamePresets)
{
    TempDir temp;
    const auto file = temp.dir.getChildFile ("THR30II backup.thrl6a");
    // Whole seconds, cut down like the stored date, so the lower bound still holds when the file
    // is written within the same second. The second reading after the write gives the upper bound.
    const auto before = juce::Time::currentTimeMillis() / 1000;
    ASSERT_TRUE (thr::writeBackupFile (file, fivePresets()).wasOk());

    juce::var root;
    ASSERT_TRUE (thr::parseJsonFile (file, root).wasOk());
    // No name is passed to writeBackupFile; it comes from the file name without its extension.
    EXPECT_EQ (root["meta"]["name"].toString(), "THR30II backup");
    EXPECT_GE ((juce::int64) root["meta"]["modifieddate"], before);
    EXPECT_LE ((juce::int64) root["meta"]["modifieddate"], juce::Time::currentTimeMillis() / 1000);
    EXPECT_FALSE (root["encoded_data"].toString().containsAnyOf ("\r\n =")
                  && root["encoded_data"].toString().trimCharactersAtEnd ("=").containsChar ('='));

    std::vector<thr::SetlistPreset> presets;
    const auto r = thr::readBackupFile (file, presets);
    ASSERT_TRUE (r.wasOk()) << r.getErrorMessage();
    ASSERT_EQ (presets.size(), 5u);

    const auto original = fivePresets();

    for (size_t i = 0; i < 5; ++i)
    {
        EXPECT_EQ (presets[i].name, original[i].name);
        // Compares the tones as text, because two vars holding objects are equal just when they
        // share the same object, and these were built separately.
        EXPECT_EQ (thr::toJsonText (presets[i].tone), thr::toJsonText (original[i].tone)) << i;
    }
}

// A name without an extension gets .thrl6a added. The parent folder "gone" doesn't exist, and the
// write reports that with the full path instead of creating it.
TEST (BackupFile, WriteSetsTheExtensionAndFailsWithoutTouchingAnything)
{
    TempDir temp;
    ASSERT_TRUE (thr::writeBackupFile (temp.dir.getChildFile ("plain"), fivePresets()).wasOk());
    EXPECT_TRUE (temp.dir.getChildFile ("plain.thrl6a").existsAsFile());

    const auto unreachable = temp.dir.getChildFile ("gone").getChildFile ("b.thrl6a");
    EXPECT_EQ (thr::writeBackupFile (unreachable, fivePresets()).getErrorMessage(), "could not write " + unreachable.getFullPathName() + ": no such folder");
}

TEST (BackupFile, ReadFailuresOfTheFile)
{
    TempDir temp;
    const auto missing = temp.dir.getChildFile ("none.thrl6a");
    const auto preset = temp.dir.getChildFile ("single.thrl6p");
    // A sound preset file parses as JSON, so it gets as far as the schema check and is refused
    // there.
    ASSERT_TRUE (thr::writePresetFile (preset, "p", makeTone()).wasOk());
    const auto text = temp.dir.getChildFile ("text.thrl6a");
    // The error position is line and column: column 3 is the b, where a quoted property name
    // should start.
    text.replaceWithText ("{ broken");

    std::vector<thr::SetlistPreset> out;
    EXPECT_EQ (thr::readBackupFile (missing, out).getErrorMessage(), "file not found: " + missing.getFullPathName());
    EXPECT_EQ (thr::readBackupFile (preset, out).getErrorMessage(), "not an amp backup file (schema 'L6Preset')");
    EXPECT_EQ (thr::readBackupFile (text, out).getErrorMessage(), "not a JSON file: 1:3: error: Expected a property name in double-quotes");
}

// Each row damages a good envelope and names the one error expected. Rows with two faults fix the
// order of the checks: schema, then encoding and compression type, then Base64, then size and
// CRC-32.
TEST (BackupFile, EnvelopeChecksInOrder)
{
    using Change = std::function<void (juce::var&)>;
    struct Case { const char* what; Change change; const char* error; };

    // Replaces just the data. The size and crc32 fields still describe the original payload, so
    // whatever is put in has to inflate to exactly that to be accepted.
    auto setData = [] (juce::var& e, juce::MemoryBlock const& compressed)
    {
        e.getDynamicObject()->setProperty ("encoded_data", juce::Base64::toBase64 (compressed.getData(), compressed.getSize()));
    };

    const Case cases[] = {
        { "schema of a preset file", [] (juce::var& e) { e.getDynamicObject()->setProperty ("schema", "L6Preset"); },
          "not an amp backup file (schema 'L6Preset')" },
        { "no schema", [] (juce::var& e) { e.getDynamicObject()->removeProperty ("schema"); },
          "not an amp backup file (schema '')" },
        { "schema checked before encoding", [] (juce::var& e) { e.getDynamicObject()->setProperty ("schema", "x");
                                                                  // The wrong encoding alone would give "unknown
                                                                  // encoding / compression"; seeing the schema error
                                                                  // shows that the schema is looked at first.
                                                                  e.getDynamicObject()->setProperty ("encoding", "hex"); },
          "not an amp backup file (schema 'x')" },
        { "other encoding", [] (juce::var& e) { e.getDynamicObject()->setProperty ("encoding", "base64"); },
          "unknown encoding / compression" },
        { "other compression", [] (juce::var& e) { member (e, "compression").setProperty ("type", "gzip"); },
          "unknown encoding / compression" },
        { "no compression record", [] (juce::var& e) { e.getDynamicObject()->removeProperty ("compression"); },
          "unknown encoding / compression" },
        { "line break in the data", [] (juce::var& e) { auto d = e["encoded_data"].toString();
                                                          // 40 characters are ten whole Base64 groups, so the
                                                          // groups on both sides stay intact and the line
                                                          // break is the only fault.
                                                          e.getDynamicObject()->setProperty ("encoded_data", d.substring (0, 40) + "\n" + d.substring (40)); },
          "damaged file (Base64)" },
        { "short last group", [] (juce::var& e) { e.getDynamicObject()->setProperty ("encoded_data", e["encoded_data"].toString() + "QQ"); },
          "damaged file (Base64)" },
        { "padding in second place", [] (juce::var& e) { e.getDynamicObject()->setProperty ("encoded_data", "A===" + e["encoded_data"].toString()); },
          "damaged file (Base64)" },
        { "Base64 checked before the size", [] (juce::var& e) { e.getDynamicObject()->setProperty ("encoded_data", "@@@@");
                                                                  // The text in crc32 would fail by itself with the
                                                                  // size / CRC32 message, so the Base64 message proves
                                                                  // that the data is decoded first.
                                                                  member (e, "compression").setProperty ("crc32", "x"); },
          "damaged file (Base64)" },
        { "size one too large", [] (juce::var& e) { member (e, "compression").setProperty ("decompressed_size", (juce::int64) e["compression"]["decompressed_size"] + 1); },
          "damaged file (size / CRC32)" },
        { "size missing", [] (juce::var& e) { member (e, "compression").removeProperty ("decompressed_size"); },
          "damaged file (size / CRC32)" },
        { "size absurd", [] (juce::var& e) { member (e, "compression").setProperty ("decompressed_size", 1e300); },
          "damaged file (size / CRC32)" },
        { "crc32 as text", [] (juce::var& e) { member (e, "compression").setProperty ("crc32", e["compression"]["crc32"].toString()); },
          "damaged file (size / CRC32)" },
        { "crc32 wrong", [] (juce::var& e) { member (e, "compression").setProperty ("crc32", (juce::int64) e["compression"]["crc32"] ^ 1); },
          "damaged file (size / CRC32)" },
        { "crc32 as bool", [] (juce::var& e) { member (e, "compression").setProperty ("crc32", true); },
          "damaged file (size / CRC32)" },
        { "empty data", [] (juce::var& e) { e.getDynamicObject()->setProperty ("encoded_data", ""); },
          "damaged file (size / CRC32)" },
        { "gzip stream", [setData] (juce::var& e) { setData (e, zlib (inflate (e["encoded_data"].toString()), juce::GZIPCompressorOutputStream::windowBitsGZIP)); },
          "damaged file (size / CRC32)" },
        { "flipped compressed byte", [setData] (juce::var& e) { juce::MemoryOutputStream d;
                                                                  juce::Base64::convertFromBase64 (d, e["encoded_data"].toString());
                                                                  auto block = d.getMemoryBlock();
                                                                  // The middle byte lies in the compressed data, away
                                                                  // from the header, and the length stays the same.
                                                                  block[block.getSize() / 2] ^= 0x55;
                                                                  setData (e, block); },
          "damaged file (size / CRC32)" },
        { "cut short", [setData] (juce::var& e) { juce::MemoryOutputStream d;
                                                    juce::Base64::convertFromBase64 (d, e["encoded_data"].toString());
                                                    auto block = d.getMemoryBlock();
                                                    // A zlib stream ends in a 4-byte checksum, so losing
                                                    // 20 bytes removes compressed data too.
                                                    block.setSize (block.getSize() - 20);
                                                    setData (e, block); },
          "damaged file (size / CRC32)" },
        { "numbers as doubles", [] (juce::var& e) { member (e, "compression").setProperty ("crc32", (double) (juce::int64) e["compression"]["crc32"]);
                                                      // Both numbers are whole and small enough for a
                                                      // double to hold exactly, so this row expects
                                                      // acceptance. A bool or a text in crc32 is refused
                                                      // in the rows above.
                                                      member (e, "compression").setProperty ("decompressed_size", (double) (juce::int64) e["compression"]["decompressed_size"]); },
          "" },
    };

    for (auto& c : cases)
    {
        // Built anew for each row, since a change edits the envelope's objects in place and would
        // otherwise carry over into the next row.
        auto e = thr::makeBackup ("b", fivePresets(), 0);
        c.change (e);
        EXPECT_EQ (check (e), c.error) << c.what;
    }
}

TEST (BackupFile, InflatedSizeIsBounded)
{
    // A small file that would inflate beyond the bound fails as damaged even when its size and CRC
    // fields match, instead of filling memory.
    juce::MemoryBlock big (thr::maxBackupPayload + 1, true);
    // The block is all zero bytes, one more than allowed, and shrinks so far that its Base64 text
    // stays under 100000 characters.
    auto bomb = thr::makeBackupEnvelope ("b", big, 0);
    EXPECT_LT (bomb["encoded_data"].toString().length(), 100000);
    EXPECT_EQ (check (bomb), "damaged file (size / CRC32)");

    // Exactly at the bound it is read and goes on to the next check.
    juce::MemoryBlock spaces (thr::maxBackupPayload);
    // Spaces are blank JSON text, which ends like the empty payload in the next test with the
    // preset count error. Getting that message shows that size and CRC-32 passed, so the bound
    // itself is still allowed.
    spaces.fillWith (' ');
    EXPECT_EQ (check (thr::makeBackupEnvelope ("b", spaces, 0)), "backup must hold 5 presets");
}

// The rows fix this order: JSON, then tone and device of the presets, then the count, then the
// names. The envelopes are finished before the loop, so here nothing is changed per row.
TEST (BackupFile, PayloadChecksInOrder)
{
    struct Case { const char* what; juce::var envelope; juce::String error; };

    // Positions are line and column. In the broken JSON, column 14 is the } that follows the open
    // bracket. For 100 brackets the error sits at column 65, so 64 levels are accepted and the
    // next one is refused.
    const Case cases[] = {
        { "not JSON", envelopeOfPayload ("presets"), "damaged file (JSON): 1:1: error: Expected '{' or '['" },
        { "broken JSON", envelopeOfPayload ("{\"presets\": [}"), "damaged file (JSON): 1:14: error: Syntax error" },
        { "too deep", envelopeOfPayload (juce::String::repeatedString ("[", 100)), "damaged file (JSON): 1:65: error: Nesting too deep" },
        { "empty payload", envelopeOfPayload (""), "backup must hold 5 presets" },
        { "presets not a list", envelopeOfPayload ("{\"presets\": {}}"), "backup must hold 5 presets" },
        { "a list", envelopeOfPayload ("[1, 2, 3, 4, 5]"), "backup must hold 5 presets" },
        { "four presets", setlistWith ([] (auto& list) { list.remove (4); }), "backup must hold 5 presets" },
        { "six presets", setlistWith ([] (auto& list) { list.add (list[0].clone()); }), "backup must hold 5 presets" },
        { "third for device 1, six presets", setlistWith ([] (auto& list) { list.add (list[0].clone());
                                                                            // The count is wrong as well, with six entries here
                                                                            // and four in the next row, yet the device is what
                                                                            // gets reported: a preset for another amp is found
                                                                            // before the number of presets is judged. The clone
                                                                            // keeps the added entry from sharing its object with
                                                                            // the first.
                                                                            list[2].getDynamicObject()->setProperty ("device", 1); }),
          "preset for another amp (device 1)" },
        { "third for device 1, four presets", setlistWith ([] (auto& list) { list.remove (4);
                                                                             list[2].getDynamicObject()->setProperty ("device", 1); }),
          "preset for another amp (device 1)" },
        { "no tone", setlistWith ([] (auto& list) { list[1].getDynamicObject()->removeProperty ("tone"); }), "not a THR preset (no tone block)" },
        { "device as text", setlistWith ([] (auto& list) { list[3].getDynamicObject()->setProperty ("device", "x"); }), "preset for another amp (no device)" },
        { "a preset is a number", setlistWith ([] (auto& list) { list.set (0, 7); }), "not a THR preset (no tone block)" },
        { "count before names", setlistWith ([] (auto& list) { list.remove (4); member (list[0], "meta").setProperty ("name", ""); }),
          "backup must hold 5 presets" },
        { "empty name", setlistWith ([] (auto& list) { member (list[2], "meta").setProperty ("name", ""); }), "preset name not usable: " },
        { "no meta", setlistWith ([] (auto& list) { list[2].getDynamicObject()->removeProperty ("meta"); }), "preset name not usable: " },
        { "64 characters", setlistWith ([] (auto& list) { member (list[0], "meta").setProperty ("name", juce::String::repeatedString ("x", 64)); }),
          "preset name not usable: " + juce::String::repeatedString ("x", 64) },
        { "first unusable name", setlistWith ([] (auto& list) { member (list[1], "meta").setProperty ("name", juce::String (juce::CharPointer_UTF8 ("Gr\xc3\xbc\xc3\x9f" "e")));
                                                                // Entries 1 and 3 both have unusable names; the
                                                                // message must quote the earlier one. The literal is
                                                                // split before its e, which would otherwise be read
                                                                // as part of the hex escape.
                                                                member (list[3], "meta").setProperty ("name", ""); }),
          "preset name not usable: " + juce::String (juce::CharPointer_UTF8 ("Gr\xc3\xbc\xc3\x9f" "e")) },
    };

    for (auto& c : cases)
        EXPECT_EQ (check (c.envelope), c.error) << c.what;
}

TEST (BackupFile, PayloadThatIsNotUtf8IsReadWithoutHarm)
{
    // The checksum matches, so the bytes are taken as they are; the name they give is then refused.
    auto text = thr::toJsonText (thr::makeSetlist ("b", fivePresets()));
    // The @ marks the byte to overwrite and keeps the name at six characters.
    auto payload = bytesOf (text.replace ("\"Crunch\"", "\"Cr@nch\""));
    // This is a character index, used below as a byte offset; the two agree as long as the text
    // before the name is plain ASCII.
    const auto at = payload.toString().indexOf ("Cr@nch");
    ASSERT_GT (at, 0);
    // Offset 2 from the C is the @. The byte 0xFF can't occur in valid UTF-8.
    static_cast<char*> (payload.getData())[at + 2] = (char) 0xFF;

    std::vector<thr::SetlistPreset> out;
    // The envelope is made after the byte is changed, so its checksum covers the bad byte and the
    // refusal has to come from the name check.
    const auto r = thr::checkBackup (thr::makeBackupEnvelope ("b", payload, 0), out);
    // Just the start is compared, because the rest of the message depends on how the bad byte is
    // turned into text.
    EXPECT_TRUE (r.getErrorMessage().startsWith ("preset name not usable: ")) << r.getErrorMessage();
    // A refused backup must leave no presets in the list, not even the good one that comes before
    // the bad name.
    EXPECT_TRUE (out.empty());
}

TEST (BackupFile, CheckedPresetsComeOutInOrder)
{
    std::vector<thr::SetlistPreset> out;
    ASSERT_TRUE (thr::checkBackup (thr::makeBackup ("b", fivePresets(), 0), out).wasOk());
    ASSERT_EQ (out.size(), 5u);
    EXPECT_EQ (out[0].name, "Clean");
    EXPECT_EQ (out[4].name, "Flat 5");
    // Checks a tone as well as the names, so a name paired with another preset's tone would be
    // noticed at index 3.
    EXPECT_EQ (out[3].tone["THRGroupAmp"]["@asset"].toString(), "THR30_JKBass2");
}
