/*
 * Builds a temporary sound library from a built-in table and makes the library drawer show it. The
 * constructor creates the folder, fills it and installs the folder override; the destructor takes
 * the override away and then deletes the folder. fill() turns each table row into a preset file,
 * with tone() building the settings, then adds one damaged file and two set lists that refer to
 * the presets by path. When the folder cannot be made, nothing is written or deleted, and the
 * override returns an empty file.
 */
#include "demo/DemoLibrary.h"

#include "editor/LibraryDrawer.h"
#include "library/FolderListing.h"
#include "library/SetLists.h"
#include "thr/PresetFile.h"
#include "thr/ToneModel.h"

#include <cstdlib>
#include <string>


namespace ambydemo
{
namespace
{
/** A new folder of this process's own in the temporary folder: made by the system under a name
    nobody else has (mkdtemp), so nothing another user placed there is used. */
juce::File makePrivateFolder()
{
    // Both branches report failure as an empty juce::File, which the constructor and destructor
    // test before they write or delete anything.
    const auto temp = juce::File::getSpecialLocation (juce::File::tempDirectory);
   #if JUCE_WINDOWS
    // The temporary folder is the user's own on Windows; a fresh name is enough there.
    const auto dir = temp.getNonexistentChildFile ("Amby Control Demo sounds", {}, false);
    // The name is only picked above; the folder exists once createDirectory() succeeds.
    return dir.createDirectory().wasOk() ? dir : juce::File();
   #else
    // mkdtemp needs the six X characters at the end and overwrites them in place, so the pattern
    // must be a writable string and holds the real path afterwards.
    auto pattern = (temp.getFullPathName() + "/amby-control-demo-XXXXXX").toStdString();
    if (::mkdtemp (pattern.data()) == nullptr)
        return {};
    return juce::File (juce::String (pattern));
   #endif
}

// One row of the table below. The rows are filled by position, so the order of the fields, above
// all of the five switches in a row, must match the table.
struct DemoSound
{
    // The subfolder the sound goes into; empty puts it directly into the library folder.
    const char* group;
    const char* name;
    // This and the next three are asset names as tone() looks them up among a group's assets, not
    // names for display.
    const char* amp;
    const char* effect;
    const char* echo;
    const char* reverb;
    // Whether each block is on. A block that is off still names its asset: "Clean Sparkle" has its
    // echo off and is written with "TapeEcho" all the same.
    bool compressor, gate, effectOn, echoOn, reverbOn;
    // Goes unchanged into each setting whose key is "Drive"; the table uses 0.18 to 0.95.
    double drive;
};

// Amps: THR30_Carmen (Modern Clean), THR10C_Mini (Boutique Crunch), THR10_Brit (Modern Lead),
// THR10X_Brown2 (Modern Hi Gain), THR30_Blondie (Boutique Lead), THR10C_DC30 (Classic Crunch),
// THR30_JKBass2 (Modern Bass), THR10_Aco_Tube1 (Boutique Aco), THR10_Flat (Classic Flat).
const DemoSound sounds[] = {
    { "", "Clean Sparkle", "THR30_Carmen", "StereoSquareChorus", "TapeEcho", "LargePlate1", true, false, true, false, true, 0.22 },
    { "", "Edge of Breakup", "THR10C_DC30", "StereoSquareChorus", "TapeEcho", "SmallRoom1", false, false, false, true, true, 0.48 },
    { "", "Warm Jazz", "THR30_Carmen", "StereoSquareChorus", "TapeEcho", "SmallRoom1", true, false, false, false, true, 0.18 },
    { "", "Funk Rhythm", "THR30_Carmen", "Phaser", "L6DigitalDelay", "SmallRoom1", true, true, true, false, false, 0.30 },
    { "", "Surf Spring", "THR10C_DC30", "BiasTremolo", "TapeEcho", "StandardSpring", false, false, true, false, true, 0.35 },
    { "", "Ambient Swells", "THR30_Carmen", "StereoSquareChorus", "L6DigitalDelay", "ReallyLargeHall", true, false, true, true, true, 0.25 },
    { "Blues", "Texas Crunch", "THR10C_Mini", "StereoSquareChorus", "TapeEcho", "StandardSpring", false, false, false, false, true, 0.58 },
    { "Blues", "Slow Blues Lead", "THR30_Blondie", "StereoSquareChorus", "TapeEcho", "LargePlate1", true, false, false, true, true, 0.66 },
    { "Blues", "Chicago Harp Amp", "THR10C_Mini", "BiasTremolo", "TapeEcho", "SmallRoom1", false, false, true, false, true, 0.62 },
    { "Blues", "Shuffle", "THR10C_DC30", "StereoSquareChorus", "TapeEcho", "SmallRoom1", false, false, false, false, true, 0.52 },
    { "Rock", "Classic Stack", "THR10_Brit", "StereoSquareChorus", "TapeEcho", "LargePlate1", false, true, false, false, true, 0.70 },
    { "Rock", "Arena Lead", "THR30_Blondie", "L6Flanger", "L6DigitalDelay", "ReallyLargeHall", true, true, false, true, true, 0.78 },
    { "Rock", "Power Chords", "THR10_Brit", "StereoSquareChorus", "TapeEcho", "SmallRoom1", false, true, false, false, false, 0.74 },
    { "Rock", "Eighties Flanger", "THR10_Brit", "L6Flanger", "L6DigitalDelay", "LargePlate1", true, true, true, true, true, 0.72 },
    { "Rock", "Garage", "THR10C_DC30", "StereoSquareChorus", "TapeEcho", "SmallRoom1", false, false, false, false, true, 0.80 },
    { "Metal", "Djent Tight", "THR10X_Brown2", "StereoSquareChorus", "TapeEcho", "SmallRoom1", false, true, false, false, false, 0.86 },
    { "Metal", "Thrash Rhythm", "THR10X_Brown2", "StereoSquareChorus", "TapeEcho", "SmallRoom1", false, true, false, false, true, 0.90 },
    { "Metal", "Doom", "THR10X_Brown2", "Phaser", "TapeEcho", "ReallyLargeHall", false, true, true, false, true, 0.95 },
    { "Metal", "Shred Lead", "THR10X_Brown2", "StereoSquareChorus", "L6DigitalDelay", "LargePlate1", true, true, false, true, true, 0.88 },
    { "Worship set", "Pad Clean", "THR30_Carmen", "StereoSquareChorus", "L6DigitalDelay", "ReallyLargeHall", true, false, true, true, true, 0.20 },
    { "Worship set", "Dotted Eighths", "THR10C_DC30", "StereoSquareChorus", "L6DigitalDelay", "LargePlate1", true, false, false, true, true, 0.45 },
    { "Worship set", "Swell Lead", "THR30_Blondie", "StereoSquareChorus", "L6DigitalDelay", "ReallyLargeHall", true, false, false, true, true, 0.60 },
    { "Acoustic", "Acoustic Strum", "THR10_Aco_Tube1", "StereoSquareChorus", "TapeEcho", "SmallRoom1", true, false, false, false, true, 0.40 },
    { "Acoustic", "Fingerpicking", "THR10_Aco_Tube1", "StereoSquareChorus", "TapeEcho", "LargePlate1", true, false, true, false, true, 0.35 },
    { "Bass", "Motown Bass", "THR30_JKBass2", "StereoSquareChorus", "TapeEcho", "SmallRoom1", true, false, false, false, false, 0.40 },
    { "Bass", "Driven Bass", "THR30_JKBass2", "StereoSquareChorus", "TapeEcho", "SmallRoom1", true, true, false, false, false, 0.70 },
    { "Saturday gig", "1 Intro Clean", "THR30_Carmen", "StereoSquareChorus", "TapeEcho", "LargePlate1", true, false, true, false, true, 0.22 },
    { "Saturday gig", "2 Verse Crunch", "THR10C_Mini", "StereoSquareChorus", "TapeEcho", "SmallRoom1", false, false, false, false, true, 0.55 },
    { "Saturday gig", "3 Chorus Drive", "THR10_Brit", "StereoSquareChorus", "TapeEcho", "LargePlate1", false, true, false, false, true, 0.72 },
    { "Saturday gig", "4 Solo", "THR30_Blondie", "StereoSquareChorus", "L6DigitalDelay", "ReallyLargeHall", true, true, false, true, true, 0.80 },
    { "Saturday gig", "5 Outro Ambient", "THR30_Carmen", "StereoSquareChorus", "L6DigitalDelay", "ReallyLargeHall", true, false, true, true, true, 0.25 },
    { "Studio", "Direct Flat", "THR10_Flat", "StereoSquareChorus", "TapeEcho", "SmallRoom1", false, false, false, false, false, 0.50 },
    { "Studio", "Tremolo Ballad", "THR10C_DC30", "BiasTremolo", "TapeEcho", "LargePlate1", false, false, true, false, true, 0.32 },
};
} // namespace

// Walks the groups that thr::toneGroups() lists, so the result has one object per group, keyed by
// the group's name, plus "global". For each group it settles the asset and the switch first,
// because the list of settings depends on the asset's type.
juce::var DemoLibrary::tone (juce::String const& amp, juce::String const& effect, juce::String const& echo,
                             juce::String const& reverb, bool compressor, bool gate, bool effectOn, bool echoOn,
                             bool reverbOn, double drive)
{
    juce::var t = thr::object ({});
    for (auto const& group : thr::toneGroups())
    {
        // Groups that the caller does not choose for keep their fixed asset and stay switched on,
        // unless one of the tests below says otherwise.
        juce::String asset = group.fixedAsset;
        bool on = true;
        // These units have a choice of assets, and the caller's name replaces the fixed one. The
        // amp has no switch of its own here, so it stays on.
        if (group.unit == 0x10C) asset = amp;
        if (group.unit == 0x10E) { asset = effect; on = effectOn; }
        if (group.unit == 0x111) { asset = echo; on = echoOn; }
        if (group.unit == 0x114) { asset = reverb; on = reverbOn; }
        // Compressor and gate are told apart by group name; they keep their fixed asset and only
        // their switch changes.
        if (group.name == "THRGroupFX1Compressor") on = compressor;
        if (group.name == "THRGroupGate") on = gate;

        // Stays empty when no asset of the group has this name; the name is still written as
        // "@asset" below.
        std::optional<unsigned> type;
        for (auto const& a : group.assets)
            if (a.name == asset)
                type = a.type;

        std::vector<thr::NamedSetting> settings;
        // Collects the settings that belong to this group and asset type; the loop below gives
        // each of them a value.
        thr::groupSettings (group, type, settings);

        juce::var g = thr::object ({ { "@asset", asset } });
        for (auto const& s : settings)
        {
            // The value for any setting that none of the tests below picks out.
            juce::var value = 0.5;
            // The kind is tested before the key, so a switch or a choice never receives one of the
            // numbers meant for a key. With effectOn false, the Bool settings of the effect's
            // group become false while its other settings keep their usual values.
            if (s.kind == AmpSetting::Bool)          value = on;
            else if (s.kind == AmpSetting::Enum)     value = 4;
            else if (s.key == "Thresh")              value = -62.0;
            else if (s.key == "Drive")               value = drive;
            else if (s.key == "Master")              value = 0.6;
            else if (s.key == "@wetDry")             value = 0.3;
            // The var holds a reference to a shared object, so setting the property through the
            // pointer changes g itself.
            g.getDynamicObject()->setProperty (s.key, value);
        }
        t.getDynamicObject()->setProperty (group.name, g);
    }
    // The tempo belongs to no group, so it is added after the loop; it is 110 for every sound.
    t.getDynamicObject()->setProperty ("global", thr::object ({ { "THRPresetParamTempo", 110 } }));
    return t;
}

DemoLibrary::DemoLibrary()
    : folder (makePrivateFolder())
{
    // An empty juce::File means the folder could not be made; filling it would build paths from
    // nothing.
    if (folder != juce::File())
        fill();

    // The override captures a copy of the path and not this object. It checks on each call that
    // the folder exists, so a folder that has vanished is reported as none.
    const auto shown = folder;
    LibraryDrawer::folderOverride() = [shown] { return shown.exists() ? shown : juce::File(); };   // the set lists' player too
}

DemoLibrary::~DemoLibrary()
{
    // The override goes first, so that no drawer is sent to a folder that is being deleted.
    LibraryDrawer::folderOverride() = nullptr;
    // Without this test a failed start would hand an empty path to a recursive delete.
    if (folder != juce::File())
        library::FolderListing::removeRecursively (folder);   // by raw names: whatever another program put there
}

// Runs once, from the constructor, in a folder that was just made. The presets are written before
// the set lists, so the files that the entries point to already exist.
void DemoLibrary::fill()
{
    library::SoundLibrary lib (folder);
    for (auto const& s : sounds)
    {
        const juce::String group (s.group);
        juce::String name (s.name);
        const auto dir = group.isEmpty() ? folder : folder.getChildFile (group);
        // Succeeds as well when the folder is already there, so rows of the same group can follow
        // one another without a check.
        dir.createDirectory();

        // The gig's sounds keep their order by the number before the name; the amp calls them by
        // the name alone.
        auto fileName = name;
        // Cuts up to and including the first space: "2 Verse Crunch" stays the file name, while
        // the name inside the preset becomes "Verse Crunch". Every row of this group needs a
        // number and a space, or the name would lose its first word or end up empty.
        if (group == "Saturday gig")
            name = name.fromFirstOccurrenceOf (" ", false, false);
        // The name is passed separately from the file, since the two differ for the gig's sounds.
        thr::writePresetFile (dir.getChildFile (fileName + ".thrl6p"), name,
                              tone (s.amp, s.effect, s.echo, s.reverb, s.compressor, s.gate, s.effectOn, s.echoOn, s.reverbOn, s.drive));
    }

    // A file broken on its way here: the library lists it, and says why it cannot be used.
    folder.getChildFile ("Downloaded (broken).thrl6p").replaceWithText ("{ \"data\": { \"meta\": { \"name\": \"Cut short");

    // Two set lists: the Saturday gig in song order with its parts, and a Sunday service that
    // takes one sound twice.
    const library::SetLists lists (folder);
    // Takes a path relative to the library folder, the sound's name and the label for its place in
    // the list.
    auto entry = [&lists, this] (const char* path, const char* name, const char* label)
    {
        return lists.entryFor (folder.getChildFile (path), name, label);
    };
    juce::File made;
    // The paths repeat group and file name from the table, number included, while the second text
    // is the name without it. Renaming a sound in the table means changing its entries here too.
    // "Verse Crunch" appears twice and is told apart by its labels, "Verse" and "Verse 2".
    lists.create ("1 Saturday gig", { entry ("Saturday gig/1 Intro Clean.thrl6p", "Intro Clean", "Intro"),
                                      entry ("Saturday gig/2 Verse Crunch.thrl6p", "Verse Crunch", "Verse"),
                                      entry ("Saturday gig/3 Chorus Drive.thrl6p", "Chorus Drive", "Chorus"),
                                      entry ("Saturday gig/2 Verse Crunch.thrl6p", "Verse Crunch", "Verse 2"),
                                      entry ("Saturday gig/4 Solo.thrl6p", "Solo", "Solo"),
                                      entry ("Saturday gig/5 Outro Ambient.thrl6p", "Outro Ambient", "Outro") }, made);
    // "Pad Clean" opens and closes this list, as "Prelude" and "Prayer", both pointing to the same
    // file.
    lists.create ("2 Sunday service", { entry ("Worship set/Pad Clean.thrl6p", "Pad Clean", "Prelude"),
                                        entry ("Worship set/Dotted Eighths.thrl6p", "Dotted Eighths", "Song 1"),
                                        entry ("Worship set/Swell Lead.thrl6p", "Swell Lead", "Song 2"),
                                        entry ("Worship set/Pad Clean.thrl6p", "Pad Clean", "Prayer") }, made);
}
} // namespace ambydemo
