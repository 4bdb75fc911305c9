// Fuzzes opening a preset file of unknown origin: the bytes are the file's content, read as a file
// is read, parsed, checked and turned into parameter values. Whatever parses must also survive
// being written again and parse back.

#include "FuzzSupport.h"
#include "thr/JsonText.h"
#include "thr/PresetFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

int fuzzOne (const uint8_t* data, size_t size)
{
    if (size > (size_t) std::numeric_limits<int>::max())
        return 0;

    // As juce::File::loadFileAsString turns a file's bytes, read into a heap block, into text.
    const juce::MemoryBlock file (data, size);
    const auto text = juce::String::createStringFromData (file.getData(), (int) file.getSize());

    juce::var root;

    if (thr::parseJson (text, root).failed())
        return 0;

    thr::PresetSound sound;
    thr::presetSound (root, "fuzz", sound);

    juce::var again;

    // The top level of a file is an object or an array (empty text parses to nothing).
    if ((root.isObject() || root.isArray()) && thr::parseJson (thr::toJsonText (root), again).failed())
        std::abort();   // the writer produced text its own reader refuses

    return 0;
}
