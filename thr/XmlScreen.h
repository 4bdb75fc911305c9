#pragma once
// XML of unknown origin (a host's saved chunk) checked before the framework's parser sees it. The
// parser recurses once per level of nesting, with no limit of its own (a chunk of some thousands
// of levels ends the host on a worker thread's stack), reads a document type's entities (which
// can refer to each other without end), and recovers from malformed tags in ways that let nesting
// hide from any simple count. So the text must be plain: elements with quoted attributes, white
// space and comments between them, entities only in attribute values, at most maxXmlDepth levels.

#include <juce_core/juce_core.h>

namespace thr
{
/** Deepest nesting of elements screenXml accepts. The saved state holds two levels. */
inline constexpr int maxXmlDepth = 64;

/** Accepts zero-terminated UTF-8 text made only of an optional XML declaration at its start, then
    elements (ASCII names that start with a letter, '_' or ':'; attributes with quoted values and
    the five named or numeric entities),
    white space and comments between them, nested at most maxXmlDepth levels; anything else fails,
    saying what was found and where (as a byte offset). For text it accepts, the framework's parser
    nests exactly as deep as counted here. */
juce::Result screenXml (const char* text);

} // namespace thr
