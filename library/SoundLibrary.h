#pragma once
// The sound library: one folder of preset files (.thrl6p), whose sub-folders are groups. It lists
// every sound with a short description, finds out which files are damaged and why, keeps an index so
// that a file read once is read again only when it changed, and does the file work of the library:
// adding, renaming, duplicating, moving and deleting sounds, and groups of five from the amp or a
// backup. It never talks to the amplifier; the editor hands what it reads to the sync engine.
//
// Files are only ever written whole and never replace one another: a new name is taken in one step
// that fails when another program took it first (NewFile.h), so two instances may work on one
// folder at once. Temporary files are hidden, and hidden files and folders are not sounds.
//
// Threads: scan and latest may run on any thread, one scan at a time (a second waits); the file
// work may run on any thread at the same time as a scan.

#include "library/LibraryEntry.h"
#include "thr/BackupFile.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace library
{
class SoundLibrary
{
public:
    /** The extension of the library's files. */
    static constexpr const char* extension = ".thrl6p";

    /** The largest file read as a sound: a preset takes a few kilobytes. */
    static constexpr juce::int64 maxSoundFileBytes = 1 << 20;

    explicit SoundLibrary (juce::File folder);

    /** "Amby Control/Sounds" in the user's documents folder: the product's library. */
    static juce::File userFolder();

    juce::File const& getFolder() const noexcept { return folder; }

    /** Creates the folder, and those above it, when it is missing. */
    juce::Result createFolder() const;

    /** Reads the folder into a new snapshot and keeps it as the latest. Files whose stamp is the
        one the index holds are not read again. shouldStop, asked between files, ends the scan
        early: nothing is kept then, and the result is null.
        quick looks only at the folders first: when none of them changed since the last scan (no
        file in them made, removed or renamed), the latest snapshot stands without a look at any
        file. A file rewritten in place is seen by the next scan that is not quick. */
    std::shared_ptr<const Snapshot> scan (std::function<bool()> const& shouldStop = nullptr, bool quick = false);

    /** The snapshot of the last scan; an empty one before the first. */
    std::shared_ptr<const Snapshot> latest() const;

    //==============================================================================
    // File work. Files are taken by value: made may be the very variable that names the sound.
    // A name given for a sound or a group may hold any text (SoundNames.h makes the file
    // name); when a file or folder of that name exists, " 2", " 3" … is added. made is the file or
    // group made. Failures say what went wrong; nothing is left half-done.

    /** A new sound file in a group ("" for the top folder), holding name and tone. */
    juce::Result addSound (juce::String const& group, juce::String const& name, juce::var const& tone,
                           juce::File& made) const;

    /** Gives a sound a new name: its file's name and the preset name inside. A damaged file keeps
        its content and only gets the file name. A number before the old name ("2 Lead") stays.
        The set lists that hold the sound follow it (SetLists::followMove), as they do a move. */
    juce::Result rename (juce::File sound, juce::String const& newName, juce::File& made) const;

    /** A copy of a sound beside it, named "<name> copy". */
    juce::Result duplicate (juce::File sound, juce::File& made) const;

    /** Moves a sound into a group ("" for the top folder), which is made when missing. */
    juce::Result moveToGroup (juce::File sound, juce::String const& group, juce::File& made) const;

    /** A new, empty group. */
    juce::Result createGroup (juce::String const& name, juce::String& made) const;

    /** A new group holding these presets in their order ("1 <name>", "2 <name>" …): all of them or,
        when anything fails, none. */
    juce::Result addGroup (juce::String const& name, std::vector<thr::SetlistPreset> const& presets,
                           juce::String& made) const;

    /** The five presets of a backup file as a new group named after the file; the file is checked
        completely first, as restoring it would check it. */
    juce::Result addBackup (juce::File const& backup, juce::String& made) const;

    /** Deletes a sound: into the desktop's trash (toTrash), or for good. */
    juce::Result remove (juce::File const& sound, bool toTrash) const;

    /** The name of a group read from the amp now: "Amp 2027-01-02 14.30". */
    static juce::String nameForAmpGroup();

    //==============================================================================
    /** Reads a sound file as opening it would: its name and its tone, or why it cannot be used. */
    static juce::Result readSound (juce::File const& file, juce::String& name, juce::var& tone);

    /** Reads these files as the amplifier's presets, in order: each name in the form the amplifier
        takes (ampNameFor). Fails, naming the file, on the first that cannot be used. */
    static juce::Result presetsOf (std::vector<juce::File> const& files, std::vector<thr::SetlistPreset>& out);

    /** The group of a file below the folder: its folder's path from the library's, "/" between
        levels; empty at the top. */
    juce::String groupOf (juce::File const& file) const;

    /** The folder of a group. */
    juce::File groupFolder (juce::String const& group) const;

    /** The stamp of a file as the system has it now. */
    static FileStamp stampOf (juce::File const& file);

private:
    Entry readEntry (juce::File const& file, FileStamp const& stamp, bool exactName) const;
    /** Writes contentFor (name) as a new sound file in dir, named after the sound (after
        stemPrefix); when the name is taken, "name 2", "name 3" … both as the file's name and as the
        name inside. */
    juce::Result writeFreshSound (juce::File const& dir, juce::String const& name,
                                  std::function<juce::var (juce::String const&)> const& contentFor,
                                  juce::File& made, juce::String const& stemPrefix = {}) const;

    juce::File folder;

    std::mutex scanLock;                     // one scan at a time
    std::map<juce::String, Entry> index;     // scanLock: what the last scan read, by full path
    std::vector<std::pair<juce::File, FileStamp>> folderStamps;   // scanLock: every folder the last scan listed
    bool lastHadUnlisted = false;            // scanLock: the last scan listed a folder it could not read

    mutable std::mutex latestLock;           // held only to copy or swap the pointer
    std::shared_ptr<const Snapshot> current;

    JUCE_DECLARE_NON_COPYABLE (SoundLibrary)
};

} // namespace library
