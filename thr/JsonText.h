#pragma once
// JSON text of the amplifier's preset and backup files: writing in the files' layout, and parsing
// text of unknown origin without trusting the framework's parser with input that would overrun it.

#include <juce_core/juce_core.h>

namespace thr
{
/** Deepest nesting of objects and arrays that parseJson accepts. The files hold five levels. */
inline constexpr int maxJsonDepth = 64;

/** The JSON text of a value: one member or element per line, two spaces of indent per level,
    "\r\n" line ends (as the framework's writer ends them), non-ASCII characters as UTF-8. A double
    is written as the shortest text that reads back as the same float when it is one (every value
    the amplifier reports is), otherwise as the shortest that reads back as the same double; either
    way with a point or an exponent, so that it reads back as a double. Values that JSON cannot hold
    (non-finite numbers, methods, binary data, objects that are not DynamicObjects) are written as
    null. */
juce::String toJsonText (juce::var const& value);

/** juce::JSON::parse, guarded: text nested deeper than maxJsonDepth, a minus sign that no digit
    follows, an integer part of more than 18 significant digits or an exponent of more than nine
    significant digits fails with a message in the parser's own form ("line:column: error: …")
    instead of reaching the parser, whose recursion, reads and integer arithmetic do not survive
    such text. Everything else is exactly juce::JSON::parse (text, out). */
juce::Result parseJson (juce::String const& text, juce::var& out);

} // namespace thr
