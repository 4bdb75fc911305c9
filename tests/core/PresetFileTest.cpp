// The single-preset file: layout, whole-file writing, and opening with every failure text.

#include "thr/BackupFile.h"
#include "thr/JsonText.h"
#include "thr/PresetFile.h"
#include "thr/WholeFile.h"
#include "ToneFixtures.h"

#include <gtest/gtest.h>

#if ! JUCE_WINDOWS
 #include <sys/stat.h>
#endif

#include <functional>
#include <map>

using namespace tonefixtures;

namespace
{
// Each test that touches the disk makes its own folder, so names such as a.thrl6p can't collide
// between tests. The destructor deletes it with its contents, also when an ASSERT leaves the test
// early.
struct TempDir
{
    // createTempFile only picks an unused path and makes nothing there, so the constructor can
    // turn that path into a folder.
    juce::File dir = juce::File::createTempFile ("amby-preset");
    TempDir()  { dir.createDirectory(); }
    ~TempDir() { dir.deleteRecursively(); }
    juce::File file (juce::String const& name) const { return dir.getChildFile (name); }
};

// Gives the names in stored order, and StringArray compares element by element, so the layout
// checks pin the order of the members as well as their presence. A value that is no object gives
// an empty list.
juce::StringArray memberNames (juce::var const& v)
{
    juce::StringArray names;

    if (auto* o = v.getDynamicObject())
        for (auto& p : o->getProperties())
            names.add (p.name.toString());

    return names;
}

// Reduces an open to its error text, which is empty on success. The sound that was read is thrown
// away, so this suits the failure cases only.
juce::String open (juce::File const& file)
{
    thr::PresetSound sound;
    return thr::readPresetFile (file, sound).getErrorMessage();
}
} // namespace

TEST (PresetFile, LayoutOfTheFileAndThePreset)
{
    const auto tone = makeTone();
    const auto root = thr::makePresetFile ("Warm Lead", tone);

    EXPECT_EQ (memberNames (root), juce::StringArray ({ "data", "meta", "schema", "version" }));
    EXPECT_EQ (memberNames (root["meta"]), juce::StringArray ({ "original", "pbn", "premium" }));
    EXPECT_EQ (root["schema"].toString(), "L6Preset");
    // The type is checked before the cast, because (int) would also convert a double or a text to
    // 5.
    EXPECT_TRUE (root["version"].isInt() && (int) root["version"] == 5);

    const auto preset = root["data"];
    EXPECT_EQ (memberNames (preset), juce::StringArray ({ "meta", "device", "tone", "device_version" }));
    EXPECT_EQ (memberNames (preset["meta"]), juce::StringArray ({ "name", "tnid" }));
    EXPECT_EQ (preset["meta"]["name"].toString(), "Warm Lead");
    // 0x240002 is 2359298 in decimal, the number the device cases of CheckPreset are written with.
    EXPECT_EQ ((int) preset["device"], 0x240002);
    EXPECT_EQ ((int) preset["device_version"], 0x1500062);
    // This compares pointers, not contents: the preset refers to the very tone object it was
    // given. A later change to the tone would therefore show in the preset too.
    EXPECT_EQ (preset["tone"].getDynamicObject(), tone.getDynamicObject());
    EXPECT_TRUE (thr::checkPreset (preset).wasOk());
}

TEST (PresetFile, CheckPreset)
{
    struct Case { const char* what; std::function<void (juce::DynamicObject&)> change; const char* error; };

    // The device must be stored as an integer. 2359298 as text or as a double is refused as no
    // device, while the same number as a 64-bit integer passes, with an empty error text. 1 << 40
    // is 1099511627776, whose low 32 bits are all zero, so the full number in its message shows
    // that nothing was cut to an int on the way.
    const Case cases[] = {
        { "no tone", [] (juce::DynamicObject& p) { p.removeProperty ("tone"); }, "not a THR preset (no tone block)" },
        { "tone not an object", [] (juce::DynamicObject& p) { p.setProperty ("tone", "x"); }, "not a THR preset (no tone block)" },
        { "device missing", [] (juce::DynamicObject& p) { p.removeProperty ("device"); }, "preset for another amp (no device)" },
        { "device as text", [] (juce::DynamicObject& p) { p.setProperty ("device", "2359298"); }, "preset for another amp (no device)" },
        { "device as double", [] (juce::DynamicObject& p) { p.setProperty ("device", 2359298.0); }, "preset for another amp (no device)" },
        { "another device", [] (juce::DynamicObject& p) { p.setProperty ("device", 1); }, "preset for another amp (device 1)" },
        { "64-bit device", [] (juce::DynamicObject& p) { p.setProperty ("device", (juce::int64) 1 << 40); }, "preset for another amp (device 1099511627776)" },
        { "64-bit THR30II", [] (juce::DynamicObject& p) { p.setProperty ("device", (juce::int64) 2359298); }, "" },
    };

    for (auto& c : cases)
    {
        // A new preset for every case, since the change edits the object in place and would
        // otherwise carry over into the next one. The const covers only the var, not the object it
        // refers to.
        const auto preset = thr::makePreset ("n", makeTone());
        c.change (*preset.getDynamicObject());
        EXPECT_EQ (thr::checkPreset (preset).getErrorMessage(), c.error) << c.what;
    }

    // A value that is no object at all must end in an error text like any other bad preset, not in
    // a null object being used.
    EXPECT_EQ (thr::checkPreset (juce::var (5)).getErrorMessage(), "not a THR preset (no tone block)");
}

TEST (PresetFile, SavedFileOpensToTheSameSound)
{
    TempDir temp;
    const auto file = temp.file ("Phaser Sound.thrl6p");
    // The file name and the stored name differ on purpose: the sound must come back as Swirl, so a
    // stored name wins over the name of the file.
    ASSERT_TRUE (thr::writePresetFile (file, "Swirl", makeTone ("THR10C_DC30", "Phaser", "L6DigitalDelay", "StandardSpring")).wasOk());

    thr::PresetSound sound;
    const auto r = thr::readPresetFile (file, sound);
    ASSERT_TRUE (r.wasOk()) << r.getErrorMessage();
    EXPECT_EQ (sound.name, "Swirl");

    // The four type slots come first, in unit order, as choice indexes.
    ASSERT_GE (sound.values.size(), 4u);
    EXPECT_EQ (sound.values[0].slot, ambyc::ampModel);   EXPECT_EQ (sound.values[0].value, 17);   // Classic Crunch
    EXPECT_EQ (sound.values[1].slot, ambyc::fxType);     EXPECT_EQ (sound.values[1].value, 2);    // Phaser
    EXPECT_EQ (sound.values[2].slot, ambyc::echoType);   EXPECT_EQ (sound.values[2].value, 1);
    EXPECT_EQ (sound.values[3].slot, ambyc::reverbType); EXPECT_EQ (sound.values[3].value, 0);    // Spring

    // emplace refuses a slot that is already there, so the loop below fails on a slot set twice.
    // Collecting with operator[] would let the later value hide the earlier one.
    std::map<int, double> bySlot;

    for (auto& v : sound.values)
        EXPECT_TRUE (bySlot.emplace (v.slot, v.value).second) << "slot " << v.slot << " set twice";

    // Phaser has Speed and Feedback; Spring has Decay (its Time) and Tone but no Pre Delay.
    EXPECT_EQ (bySlot.count (ambyc::fxSpeed), 1u);
    // count looks without inserting. Operator[] would add a missing slot with the value 0, so the
    // presence checks come before the lookups by value.
    EXPECT_EQ (bySlot.count (ambyc::fxFeedback), 1u);
    EXPECT_EQ (bySlot.count (ambyc::fxDepth), 0u);
    EXPECT_EQ (bySlot.count (ambyc::reverbDecay), 1u);
    EXPECT_EQ (bySlot.count (ambyc::reverbPreDelay), 0u);
    EXPECT_EQ (bySlot.count (ambyc::guitar), 0u);
    EXPECT_EQ (bySlot.count (ambyc::preset), 0u);

    // The comparison is exact in double. A 0.01 narrowed to a float and widened again would be
    // about 0.00999999978 and fail here, while -60.25 is exact in both types.
    EXPECT_EQ (bySlot[ambyc::gain], 0.01);
    EXPECT_EQ (bySlot[ambyc::gateThreshold], -60.25);
    EXPECT_EQ (bySlot[ambyc::cabinet], 3);
    EXPECT_EQ (bySlot[ambyc::compOn], 1);
    // 5 amp + cab + 3 gate + 3 comp + 4 effect + 6 echo + 4 reverb, after the 4 types
    EXPECT_EQ (sound.values.size(), 4u + 26u);
}

TEST (PresetFile, AmpWithoutCabinetDropsTheCabinetValue)
{
    thr::PresetSound sound;
    ASSERT_TRUE (thr::presetSound (thr::makePresetFile ("b", makeTone ("THR10_Bass_Eden_Marcus")), "f", sound).wasOk());

    // The slot must be absent altogether, not present with some neutral value.
    for (auto& v : sound.values)
        EXPECT_NE (v.slot, ambyc::cabinet);

    EXPECT_EQ (sound.values[0].value, 21);   // Classic Bass
}

TEST (PresetFile, EmptyMetaNameTakesTheFileName)
{
    TempDir temp;
    const auto file = temp.file ("My Sound.thrl6p");
    ASSERT_TRUE (thr::writePresetFile (file, "", makeTone()).wasOk());

    thr::PresetSound sound;
    ASSERT_TRUE (thr::readPresetFile (file, sound).wasOk());
    // The name comes from the file without its extension.
    EXPECT_EQ (sound.name, "My Sound");
}

TEST (PresetFile, OpenFailures)
{
    TempDir temp;

    // Returns the file so that a case can create it inside the table. All the files therefore
    // exist before the first one is opened.
    auto write = [&] (juce::String const& name, juce::String const& text)
    {
        auto f = temp.file (name);
        f.replaceWithText (text);
        return f;
    };

    // Starts from a complete, valid preset and lets the case spoil one thing, so the error text
    // can only come from that change. The root is handed over by reference, and its nested objects
    // are edited in place.
    auto presetText = [] (std::function<void (juce::var&)> change)
    {
        auto root = thr::makePresetFile ("n", makeTone());
        change (root);
        return juce::JSON::toString (root);
    };

    const auto missing = temp.file ("missing.thrl6p");
    const auto folder = temp.file ("folder.thrl6p");
    // A folder that carries the preset extension must give the same message as a path with nothing
    // at it.
    folder.createDirectory();

    struct Case { juce::File file; juce::String error; };

    // The texts show how far each file gets: JSON syntax, then the schema, then the tone block and
    // the device, then the settings within the tone. Positions are line:column counted from 1, so
    // in the minus case 1:12 points at the '-' itself. Device 2359299 is one above the accepted
    // number.
    const Case cases[] = {
        { missing, "file not found: " + missing.getFullPathName() },
        { folder, "file not found: " + folder.getFullPathName() },
        { write ("text.thrl6p", "just text"), "not a JSON file: 1:1: error: Expected '{' or '['" },
        { write ("minus.thrl6p", "{\"schema\": -"), "not a JSON file: 1:12: error: Syntax error in number" },
        { write ("empty.thrl6p", ""), "not a single preset file (schema '')" },
        { write ("array.thrl6p", "[1, 2]"), "not a single preset file (schema '')" },
        { write ("backup.thrl6p", presetText ([] (juce::var& r) { r.getDynamicObject()->setProperty ("schema", "L6Setlist"); })),
          "not a single preset file (schema 'L6Setlist')" },
        { write ("notone.thrl6p", presetText ([] (juce::var& r) { r["data"].getDynamicObject()->removeProperty ("tone"); })),
          "not a THR preset (no tone block)" },
        { write ("nodata.thrl6p", presetText ([] (juce::var& r) { r.getDynamicObject()->removeProperty ("data"); })),
          "not a THR preset (no tone block)" },
        { write ("device.thrl6p", presetText ([] (juce::var& r) { r["data"].getDynamicObject()->setProperty ("device", 2359299); })),
          "preset for another amp (device 2359299)" },
        { write ("devtext.thrl6p", presetText ([] (juce::var& r) { r["data"].getDynamicObject()->setProperty ("device", "THR30II"); })),
          "preset for another amp (no device)" },
        { write ("tone.thrl6p", presetText ([] (juce::var& r) { group (r["data"]["tone"], "THRGroupGate").setProperty ("Decay", juce::var()); })),
          "THRGroupGate: Decay missing" },
    };

    for (auto& c : cases)
        EXPECT_EQ (open (c.file), c.error) << c.file.getFileName();
}

TEST (PresetFile, FailedOpenProducesNothing)
{
    thr::PresetSound sound;
    // A recognisable name put in beforehand shows whether a failed call has touched the caller's
    // sound.
    sound.name = "before";
    auto root = thr::makePresetFile ("n", makeTone());
    // The group is changed inside root itself, because nested objects are shared by reference.
    group (root["data"]["tone"], "THRGroupFX4EffectReverb").setProperty ("@asset", "Cathedral");

    EXPECT_EQ (thr::presetSound (root, "f", sound).getErrorMessage(), "THRGroupFX4EffectReverb: type 'Cathedral' not supported yet");
    EXPECT_EQ (sound.name, "before");
    EXPECT_TRUE (sound.values.empty());
}

#if ! JUCE_WINDOWS
TEST (PresetFile, OnlyPlainFilesOfAFileSizeAreRead)
{
    // A pipe named like a preset or backup would hold up the window that opens it; a huge file
    // is no THR30II file.
    TempDir temp;
    const auto pipe = temp.file ("pipe.thrl6a");
    // Opening a FIFO for reading blocks until something opens it for writing, and nothing does
    // here. The kind of file must be found out before it is opened, or this test would hang
    // instead of failing.
    ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);
    const auto huge = temp.file ("huge.thrl6p");
    {
        // Seeking to the limit and writing one byte gives a file of maxJsonFileBytes + 1, one byte
        // too many, without writing all the content before it. The block closes the stream, so the
        // byte is on disk before the file is read.
        juce::FileOutputStream out (huge);
        ASSERT_TRUE (out.openedOk());
        ASSERT_TRUE (out.setPosition (thr::maxJsonFileBytes));
        out.writeByte (' ');
    }

    struct Case { juce::File file; const char* text; };
    const Case cases[] { { pipe, "not a plain file: " }, { huge, "too large for a THR30II file: " } };
    for (auto const& c : cases)
    {
        juce::var root;
        const auto r = thr::parseJsonFile (c.file, root);
        EXPECT_TRUE (r.getErrorMessage().startsWith (c.text)) << r.getErrorMessage();
        std::vector<thr::SetlistPreset> presets;
        EXPECT_TRUE (thr::readBackupFile (c.file, presets).failed());
    }
}
#endif

TEST (PresetFile, WrittenTextUsesWindowsLineEnds)
{
    TempDir temp;
    const auto file = temp.file ("a.thrl6p");
    ASSERT_TRUE (thr::writePresetFile (file, "A", makeTone()).wasOk());

    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    const auto text = bytes.toString();
    EXPECT_TRUE (text.startsWith ("{\r\n  \"data\": {\r\n"));
    // With every \r\n pair taken out, a \n that is left must have stood alone.
    EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\n'));
}

// Numbers are written as the shortest text of their float, where they were written with up to 17
// digits (0.005 as 0.004999999888241291). Read as every version reads them, each as a double that
// becomes a float for the parameter and the amplifier, the short text gives the same values.
TEST (PresetFile, ShortNumbersReadAsTheLongOnesDid)
{
    auto tone = makeTone ("THR30_Carmen", "Phaser", "TapeEcho", "LargePlate1");
    // The fixed seed gives the same numbers in every run, so a failure can be repeated.
    juce::Random random (3);
    int changed = 0;
    for (auto& g : tone.getDynamicObject()->getProperties())
        if (auto* settings = g.value.getDynamicObject())
            for (int i = 0; i < settings->getProperties().size(); ++i)
                if (settings->getProperties().getValueAt (i).isDouble())
                {
                    const auto name = settings->getProperties().getName (i);
                    // Thresh gets a value from -96 up to 0, for example -48 for a random 0.5; the
                    // others stay between 0 and 1. Only the first double replaced can become
                    // 0.005, and only if it isn't Thresh. The search for 0.005 in the text below
                    // relies on that.
                    const auto f = name == juce::Identifier ("Thresh") ? -96.0f + 96.0f * random.nextFloat()
                                 : changed == 0 ? 0.005f : random.nextFloat();
                    settings->setProperty (name, (double) f);   // a value as the amplifier reports it
                    ++changed;
                }
    // Guards against a loop that found few or no doubles, which would leave the comparisons below
    // with little to prove.
    ASSERT_GT (changed, 10);

    const auto root = thr::makePresetFile ("n", tone);
    const auto now = thr::toJsonText (root);
    const auto before = juce::JSON::toString (root);   // the numbers as they used to be written
    // The number is followed by a comma, or directly by the line end if it is the last member of
    // its object.
    EXPECT_TRUE (now.contains (": 0.005,\r\n") || now.contains (": 0.005\r\n")) << now;
    EXPECT_LT (now.length(), before.length());

    // ASSERT macros return without a value, so the lambda must return void and hands its results
    // back through references. A failed ASSERT leaves only the lambda; the size checks further
    // down then stop the test if the two sides differ.
    auto read = [] (juce::String const& text, thr::PresetSound& sound, std::vector<thr::ToneValue>& values)
    {
        juce::var parsed;
        std::vector<std::pair<unsigned, unsigned>> types;
        ASSERT_TRUE (thr::parseJson (text, parsed).wasOk());
        ASSERT_TRUE (thr::presetSound (parsed, "f", sound).wasOk());
        ASSERT_TRUE (thr::toneToAmp (parsed["data"]["tone"], types, values).wasOk());   // as a restore reads it
    };

    thr::PresetSound soundNow, soundBefore;
    std::vector<thr::ToneValue> valuesNow, valuesBefore;
    read (now, soundNow, valuesNow);
    read (before, soundBefore, valuesBefore);

    ASSERT_EQ (soundNow.values.size(), soundBefore.values.size());
    for (size_t i = 0; i < soundNow.values.size(); ++i)
    {
        EXPECT_EQ (soundNow.values[i].slot, soundBefore.values[i].slot);
        // The comparison is made as float because the doubles do differ: 0.005 and
        // 0.004999999888241291 are two doubles but one float.
        EXPECT_EQ ((float) soundNow.values[i].value, (float) soundBefore.values[i].value) << soundNow.values[i].slot;
    }
    ASSERT_EQ (valuesNow.size(), valuesBefore.size());
    for (size_t i = 0; i < valuesNow.size(); ++i)
        EXPECT_EQ ((float) valuesNow[i].value, (float) valuesBefore[i].value) << valuesNow[i].param;
}

TEST (PresetFile, WriteFailureNamesThePath)
{
    TempDir temp;
    const auto file = temp.file ("no such folder").getChildFile ("x.thrl6p");
    EXPECT_EQ (thr::writePresetFile (file, "x", makeTone()).getErrorMessage(), "could not write " + file.getFullPathName() + ": no such folder");
    // Writing must not create the missing folder as a side effect.
    EXPECT_FALSE (file.getParentDirectory().exists());
}

TEST (WholeFile, FailedWriteKeepsTheOldFileAndLeavesNoTemporary)
{
    TempDir temp;
    const auto file = temp.file ("keep.thrl6p");
    ASSERT_TRUE (file.replaceWithText ("old content"));

    // The writer gets halfway and fails, as a full disk would make it.
    const bool ok = thr::writeWholeFile (file, [] (juce::OutputStream& out)
    {
        out.writeText ("half of the new", false, false, nullptr);
        return false;
    }).wasOk();

    EXPECT_FALSE (ok);
    EXPECT_EQ (file.loadFileAsString(), "old content");
    // Counted without and then with hidden files. If only the second count is wrong, what was left
    // behind is a hidden temporary.
    EXPECT_EQ (temp.dir.getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"), 1);
    EXPECT_EQ (temp.dir.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);
}

TEST (WholeFile, ReplacesAnExistingFile)
{
    TempDir temp;
    const auto file = temp.file ("swap.txt");
    // The old text is longer, so overwriting it in place without cutting the file would leave its
    // tail behind the new text.
    ASSERT_TRUE (file.replaceWithText ("a much longer old content than the new one"));

    EXPECT_TRUE (thr::writeWholeFile (file, juce::String ("new\nline")).wasOk());
    EXPECT_EQ (file.loadFileAsString(), "new\r\nline");
    EXPECT_EQ (temp.dir.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);
}

TEST (WholeFile, RefusesADirectoryTarget)
{
    TempDir temp;
    const auto sub = temp.file ("sub");
    ASSERT_TRUE (sub.createDirectory());
    EXPECT_EQ (thr::writeWholeFile (sub, juce::String ("x")).getErrorMessage(), "a folder has that name");
    // The refusal must leave the folder standing, neither removed nor replaced by a file.
    EXPECT_TRUE (sub.isDirectory());
}
