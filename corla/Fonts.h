#pragma once
// The two font makers. Every font of the program comes from one of them; callers that want the
// wide-spaced captions add withExtraKerningFactor themselves.

#include <juce_graphics/juce_graphics.h>

namespace corla
{
struct Fonts
{
    /** The system's default sans-serif typeface, plain, at the given height. */
    static juce::Font regular (float height);

    /** The same typeface in its "Medium" style. Where the face has no such style the font
        system falls back to the face's regular style, then to any style of the family. */
    static juce::Font medium (float height);
};
} // namespace corla
