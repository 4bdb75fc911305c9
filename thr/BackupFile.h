#pragma once
// The backup file of all five user presets (.thrl6a, JSON, schema "L6Setlist"): a small envelope
// whose payload, the JSON setlist of five presets, is zlib-compressed, Base64-encoded and guarded
// by its size and CRC-32. Building, writing, and reading with every check; no amplifier involved.
// Any thread.

#include <juce_core/juce_core.h>

#include <vector>

namespace thr
{
/** One preset of a backup: its name and its tone. */
struct SetlistPreset
{
    juce::String name;
    juce::var tone;
};

/** Presets in a backup: the amplifier's five user presets. */
inline constexpr int backupPresetCount = 5;

/** The largest payload a backup may inflate to. Five presets take a few kilobytes; the bound keeps a
    damaged or hostile file from exhausting memory. */
inline constexpr size_t maxBackupPayload = 16u * 1024u * 1024u;

/** The setlist {"meta": {"name"}, "presets": [makePreset (name, tone) …]}. */
juce::var makeSetlist (juce::String const& name, std::vector<SetlistPreset> const& presets);

/** The envelope around payload bytes: {"version", "meta", "encoding", "encoded_data",
    "compression", "schema"}, written at secondsSinceEpoch. */
juce::var makeBackupEnvelope (juce::String const& name, juce::MemoryBlock const& payload, juce::int64 secondsSinceEpoch);

/** The envelope of the setlist of these presets. */
juce::var makeBackup (juce::String const& name, std::vector<SetlistPreset> const& presets, juce::int64 secondsSinceEpoch);

/** Writes the backup of these presets to file with the extension "thrl6a", whole or not at all;
    its name is the file's name without extension, its time now. "could not write <path>: <why>"
    when the file could not be written (an existing file then stays as it was). */
juce::Result writeBackupFile (juce::File const& file, std::vector<SetlistPreset> const& presets);

/** Checks a parsed backup envelope completely (schema, encoding, Base64, size and CRC-32, JSON,
    presets, count, names) and hands out its five presets. Nothing is produced on failure. */
juce::Result checkBackup (juce::var const& root, std::vector<SetlistPreset>& out);

/** parseJsonFile, then checkBackup. */
juce::Result readBackupFile (juce::File const& file, std::vector<SetlistPreset>& out);

} // namespace thr
