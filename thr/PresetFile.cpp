/*
 * Builds preset objects and preset files, writes them, and turns a parsed file back into slot
 * values. Reading runs from parseJsonFile, which vets the file before loading its text, to
 * presetSound, which lets checkPreset pass the preset before touching its tone. presetSound
 * settles the unit types first, because the addresses of some settings depend on them, and only
 * then matches the tone's values to slots through ambyc::settingOf. Failures travel back as a
 * juce::Result with a readable reason, and the functions share no state.
 */
#include "thr/PresetFile.h"

#include "thr/JsonText.h"
#include "thr/WholeFile.h"

#if ! JUCE_WINDOWS
 #include <sys/stat.h>
#endif

#include <array>
#include <optional>

namespace thr
{
juce::var makePreset (juce::String const& name, juce::var const& tone)
{
    return object ({ { "meta", object ({ { "name", name }, { "tnid", 0 } }) },
                     { "device", thr30iiDevice },
                     { "tone", tone },
                     { "device_version", thr30iiDeviceVersion } });
}

// presetSound reads back "schema" and "data" from this layout, so those two keys and the schema
// text must stay in step with it; it ignores the outer "meta" and "version".
juce::var makePresetFile (juce::String const& name, juce::var const& tone)
{
    return object ({ { "data", makePreset (name, tone) },
                     { "meta", object ({ { "original", 0 }, { "pbn", 0 }, { "premium", 0 } }) },
                     { "schema", "L6Preset" },
                     { "version", 5 } });
}

juce::Result parseJsonFile (juce::File const& file, juce::var& out)
{
    if (! file.existsAsFile())
        return juce::Result::fail ("file not found: " + file.getFullPathName());

   #if ! JUCE_WINDOWS
    // A pipe or a device picked as a file would hold up the window while it is read.
    struct stat info {};
    if (::stat (file.getFullPathName().toRawUTF8(), &info) != 0 || ! S_ISREG (info.st_mode))
        return juce::Result::fail ("not a plain file: " + file.getFullPathName());
   #endif
    // Checked before loading, since loadFileAsString brings the whole text into memory. A file of
    // exactly 16 MiB still passes.
    if (file.getSize() > maxJsonFileBytes)
        return juce::Result::fail ("too large for a THR30II file: " + file.getFullPathName());

    return parseJsonFileText (file.loadFileAsString(), out);
}

juce::Result parseJsonFileText (juce::String const& text, juce::var& out)
{
    auto r = parseJson (text, out);

    if (r.failed())
        return juce::Result::fail ("not a JSON file: " + r.getErrorMessage());

    return juce::Result::ok();
}

juce::Result checkPreset (juce::var const& preset)
{
    if (preset.getDynamicObject() == nullptr || preset.getProperty ("tone", {}).getDynamicObject() == nullptr)
        return juce::Result::fail ("not a THR preset (no tone block)");

    const auto device = preset.getProperty ("device", {});

    // The type is tested before the cast below, so a device written as text or as a fraction is
    // refused rather than converted to a number.
    if (! device.isInt() && ! device.isInt64())
        return juce::Result::fail ("preset for another amp (no device)");

    if (static_cast<juce::int64> (device) != thr30iiDevice)
        return juce::Result::fail ("preset for another amp (device " + device.toString() + ")");

    return juce::Result::ok();
}

juce::Result writePresetFile (juce::File const& file, juce::String const& name, juce::var const& tone)
{
    if (auto r = writeWholeFile (file, toJsonText (makePresetFile (name, tone))); r.failed())
        return juce::Result::fail ("could not write " + file.getFullPathName() + ": " + r.getErrorMessage());

    return juce::Result::ok();
}

juce::Result presetSound (juce::var const& root, juce::String const& fallbackName, PresetSound& out)
{
    const auto schema = root.getProperty ("schema", {}).toString();

    if (schema != "L6Preset")
        return juce::Result::fail ("not a single preset file (schema '" + schema + "')");

    const auto preset = root.getProperty ("data", {});
    auto r = checkPreset (preset);

    if (r.failed())
        return r;

    std::vector<std::pair<unsigned, unsigned>> types;
    std::vector<ToneValue> values;
    r = toneToAmp (preset.getProperty ("tone", {}), types, values);

    if (r.failed())
        return r;

    PresetSound sound;
    unsigned ampCode = 0, effectCode = 0, reverbCode = 0;

    for (auto& [unit, type] : types)
    {
        // These three codes are what settingOf needs. One that the tone does not supply stays 0,
        // and without an effect or reverb type the level slots that depend on it get no address.
        if (unit == 0x10C) ampCode = type;
        if (unit == 0x10E) effectCode = type;
        if (unit == 0x114) reverbCode = type;

        const auto slot = typeSlot (unit);
        const auto index = typeIndex (unit, type);

        // A type without a slot or a known index sets nothing, though its code above still decides
        // the addresses below.
        if (slot >= 0 && index.has_value())
            sound.values.push_back ({ slot, (double) *index });
    }

    // Each value goes to the first slot whose setting under these types is its address.
    std::array<std::optional<AmpSetting>, ambyc::numSlots> settings;
    // Has to follow the loop over the types, which fills in the codes. Slots without an address
    // stay empty and match nothing.
    for (int s = 0; s < ambyc::numSlots; ++s)
        settings[(size_t) s] = ambyc::settingOf (s, ampCode, effectCode, reverbCode);

    for (auto& v : values)
    {
        for (int s = 0; s < ambyc::numSlots; ++s)
        {
            auto const& setting = settings[(size_t) s];

            // For example, a value at unit 0x10C, parameter 0x58 lands in slot 5, gain. A value
            // that matches no slot is dropped without an error.
            if (setting.has_value() && setting->unit == v.unit && setting->param == v.param)
            {
                sound.values.push_back ({ s, v.value });
                break;
            }
        }
    }

    sound.name = preset.getProperty ("meta", {}).getProperty ("name", {}).toString();

    if (sound.name.isEmpty())
        sound.name = fallbackName;

    // Assigned only once every check has passed, so a failure leaves the caller's object as it
    // was.
    out = std::move (sound);
    return juce::Result::ok();
}

juce::Result readPresetFile (juce::File const& file, PresetSound& out)
{
    juce::var root;
    auto r = parseJsonFile (file, root);

    if (r.failed())
        return r;

    return presetSound (root, file.getFileNameWithoutExtension(), out);
}

} // namespace thr
