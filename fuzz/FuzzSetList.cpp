// Fuzzes opening a set list file of unknown origin: the bytes are the file's content, read as the
// library reads it. Whatever reads must write text that reads back as the same set list, and no
// entry may name a file outside the library folder.

#include "FuzzSupport.h"
#include "library/SetList.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>

int fuzzOne (const uint8_t* data, size_t size)
{
    if (size > (size_t) std::numeric_limits<int>::max())
        return 0;

    const juce::MemoryBlock file (data, size);
    const auto text = juce::String::createStringFromData (file.getData(), (int) file.getSize());

    library::SetList list;
    if (library::SetList::fromText (text, list).failed())
        return 0;

    library::SetList again;
    if (library::SetList::fromText (list.toText(), again).failed() || ! (again == list))
        std::abort();   // what was written does not read back as the same set list

    const juce::File folder ("/library/folder");
    for (auto const& e : list.entries)
    {
        const auto sound = library::SetList::resolve (folder, e.sound);
        if (sound != juce::File() && ! sound.isAChildOf (folder))
            std::abort();   // an entry reaches outside the library
    }
    return 0;
}
