// File names and amplifier names made from a sound's name.

#include "library/SoundNames.h"

#include <gtest/gtest.h>

namespace
{
juce::String utf8 (const char* text) { return juce::String (juce::CharPointer_UTF8 (text)); }
}

// Goes through the rules for file names one by one: characters no file name may hold, dots and
// spaces at the ends, names that come out empty, and names Windows keeps for devices, which are
// reserved with an extension too ("nul.txt").
TEST (SoundNames, FileNamesKeepEveryCharacterAFileCanHold)
{
    struct Case { const char* name; const char* file; };
    const Case cases[] = {
        { "Clean", "Clean" },
        { "AC/DC: Back in Black?", "AC_DC_ Back in Black_" },
        { "a\\b*c\"d<e>f|g", "a_b_c_d_e_f_g" },
        { "tab\there\nnew", "tab_here_new" },
        { "\xc3\x9c" "berdrive \xf0\x9f\x8e\xb8 \xe6\x97\xa5\xe6\x9c\xac", "\xc3\x9c" "berdrive \xf0\x9f\x8e\xb8 \xe6\x97\xa5\xe6\x9c\xac" },
        { "  .hidden.  ", "hidden" },          // never hidden, no dots or spaces at the ends
        { "...", "Sound" },
        { "", "Sound" },
        { "CON", "CON_" },                     // Windows' device names
        { "nul.txt", "nul.txt_" },
        { "Console", "Console" },
    };
    for (auto const& c : cases)
        EXPECT_EQ (library::fileNameFor (utf8 (c.name)), utf8 (c.file)) << c.name;
}

TEST (SoundNames, LongNamesAreCutAtACharacter)
{
    juce::String name;
    // 150 letters of two bytes make 300, more than the limit.
    for (int i = 0; i < 150; ++i)
        name += utf8 ("\xc3\xa9");   // two bytes each
    const auto cut = library::fileNameFor (name);
    EXPECT_LE ((int) cut.getNumBytesAsUTF8(), library::maxFileNameBytes);
    // Cutting may fall short of the limit by the one letter that did not fit, so two bytes at
    // most.
    EXPECT_GE ((int) cut.getNumBytesAsUTF8(), library::maxFileNameBytes - 2);
    EXPECT_TRUE (cut.containsOnly (utf8 ("\xc3\xa9")));   // no half character at the end
}

TEST (SoundNames, AmpNamesArePrintableAsciiUpTo63)
{
    struct Case { const char* name; const char* amp; };
    // Accents are dropped where a plain letter is left, other characters become one question mark
    // each, and a run of tabs becomes one space.
    const Case cases[] = {
        { "Clean", "Clean" },
        { "Cr\xc3\xa8" "me Br\xc3\xbb" "l\xc3\xa9" "e", "Creme Brulee" },
        { "\xc5\x81\xc3\xb3" "d\xc5\xba", "Lodz" },
        { "\xf0\x9f\x8e\xb8 Lead", "? Lead" },
        { "\xe6\x97\xa5\xe6\x9c\xac", "??" },
        { "a\t\tb", "a b" },
        { "   ", "Sound" },
        { "", "Sound" },
    };
    for (auto const& c : cases)
        EXPECT_EQ (library::ampNameFor (utf8 (c.name)), utf8 (c.amp)) << c.name;

    const auto longName = library::ampNameFor (juce::String::repeatedString ("x", 80));
    // Of 80 letters 63 stay.
    EXPECT_EQ (longName.length(), 63);
}

// The first try is the name itself, so the second sound is number 2.
TEST (SoundNames, NumberedNamesCountFromTwo)
{
    EXPECT_EQ (library::numberedName ("Clean", 1), "Clean");
    EXPECT_EQ (library::numberedName ("Clean", 2), "Clean 2");
    // A name that ends in digits is not counted on: the number is added after it.
    EXPECT_EQ (library::numberedName ("Amp 2027-01-02 14.30", 3), "Amp 2027-01-02 14.30 3");
}
