// Fuzzes the checks a restore makes on a backup file of unknown origin. The first byte chooses the
// way in: even, the rest is the file's content (read as a file is read, then parsed and checked);
// odd, the rest is the payload, wrapped in a well-formed envelope with the right size and CRC-32 so
// that the checks behind the checksum are reached too. Every preset that passes is converted as
// writing it to the amplifier would convert it.

#include "FuzzSupport.h"
#include "thr/BackupFile.h"
#include "thr/JsonText.h"
#include "thr/ToneModel.h"

#include <cstddef>
#include <cstdint>

int fuzzOne (const uint8_t* data, size_t size)
{
    if (size == 0 || size > (size_t) std::numeric_limits<int>::max())
        return 0;

    const bool payloadOnly = (data[0] & 1) != 0;
    ++data;
    --size;

    juce::var root;

    if (payloadOnly)
    {
        root = thr::makeBackupEnvelope ("fuzz", juce::MemoryBlock (data, size), 0);
    }
    else
    {
        // As juce::File::loadFileAsString turns a file's bytes, read into a heap block, into text.
        const juce::MemoryBlock file (data, size);
        const auto text = juce::String::createStringFromData (file.getData(), (int) file.getSize());

        if (thr::parseJson (text, root).failed())
            return 0;
    }

    std::vector<thr::SetlistPreset> presets;

    if (thr::checkBackup (root, presets).wasOk())
    {
        for (auto& p : presets)
        {
            std::vector<std::pair<unsigned, unsigned>> types;
            std::vector<thr::ToneValue> values;
            thr::toneToAmp (p.tone, types, values);
        }
    }

    return 0;
}
