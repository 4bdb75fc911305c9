#pragma once
// The library's search: which sounds a query finds. Pure; any thread.

#include "library/LibraryEntry.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace library
{
/** A text as the search compares it: UTF-8 in lower case, whatever the system's language settings
    (ASCII, the Latin, Greek and Cyrillic letters). */
std::string searchable (juce::String const& text);

/** The indices of the entries whose search text (name, group, amp model and blocks) holds every
    word of the query, whatever the case, in the snapshot's order. An empty query finds every entry. */
std::vector<int> search (Snapshot const& snapshot, juce::String const& query);

/** search, given the result of a query that this one extends (the same words and more, or the
    last word longer): only those entries are looked at again. */
std::vector<int> searchWithin (Snapshot const& snapshot, juce::String const& query, std::vector<int> const& earlier);

/** Whether every result of query is among the results of earlier, so that searchWithin may start
    from them. */
bool narrows (juce::String const& query, juce::String const& earlier);

} // namespace library
