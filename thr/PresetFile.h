#pragma once
// The single-preset file (.thrl6p, JSON, schema "L6Preset") and the preset object it shares with
// the backup file. Building, checking, writing and reading; no amplifier involved. Any thread.

#include "thr/ToneModel.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace thr
{
/** The device code of the THR30II, and the firmware version written into files. */
inline constexpr int thr30iiDevice = 2359298;          // 0x240002
inline constexpr int thr30iiDeviceVersion = 22020194;  // 0x1500062

/** {"meta": {"name", "tnid": 0}, "device", "tone", "device_version"}. */
juce::var makePreset (juce::String const& name, juce::var const& tone);

/** The whole file: {"data": the preset, "meta": {...}, "schema": "L6Preset", "version": 5}. */
juce::var makePresetFile (juce::String const& name, juce::var const& tone);

/** Reads and parses a JSON file: "file not found: <path>" for a missing file or a directory,
    "not a JSON file: <parser message>" for text that does not parse. */
juce::Result parseJsonFile (juce::File const& file, juce::var& out);

/** The largest preset or backup file read (a backup of five presets is about 10 KB). */
inline constexpr juce::int64 maxJsonFileBytes = 16 * 1024 * 1024;

/** parseJsonFile on a file's text already read: "not a JSON file: <parser message>" when it does
    not parse. */
juce::Result parseJsonFileText (juce::String const& text, juce::var& out);

/** A preset object with a tone block, made for the THR30II. */
juce::Result checkPreset (juce::var const& preset);

/** Writes makePresetFile (name, tone) whole; "could not write <path>: <why>" when that fails,
    the existing file then unchanged. */
juce::Result writePresetFile (juce::File const& file, juce::String const& name, juce::var const& tone);

/** One parameter value an opened preset file sets: the slot and its plain value (a choice index
    for the type slots). */
struct SlotValue
{
    int slot = 0;
    double value = 0.0;
};

/** What opening a preset file puts into the parameters: the sound's name and the values in the
    order they are to be set (the four type slots first, then the settings). */
struct PresetSound
{
    juce::String name;
    std::vector<SlotValue> values;
};

/** Checks a parsed preset file (schema, preset, tone) and turns it into parameter values.
    fallbackName is the sound's name when the preset's meta name is empty. Nothing is produced on
    failure. */
juce::Result presetSound (juce::var const& root, juce::String const& fallbackName, PresetSound& out);

/** parseJsonFile, then presetSound with the file's name without extension as the fallback name. */
juce::Result readPresetFile (juce::File const& file, PresetSound& out);

} // namespace thr
