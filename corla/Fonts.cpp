/*
 * Derives both fonts from one default typeface, medium being regular restyled at unchanged height.
 */
#include "corla/Fonts.h"

namespace corla
{
juce::Font Fonts::regular (float height)
{
    return juce::Font (height, juce::Font::plain);
}

juce::Font Fonts::medium (float height)
{
    return regular (height).withTypefaceStyle ("Medium");
}
} // namespace corla
