// Answer decoders on plain frames and byte arrays, including damaged shapes.

#include "thr/Answers.h"
#include "thr/Requests.h"

#include <gtest/gtest.h>

using thr::Bytes;

namespace
{
// Part 0 is the default because frames expected to decode carry it; the two cases that pass 1
// expect a refusal even though their words are good.
thr::Frame frameOf (Bytes payload, uint8_t part = 0)
{
    thr::Frame f;
    f.part = part;
    f.payload = std::move (payload);
    return f;
}

// Callers pass 3, less than one word, so the payload's length is no longer a multiple of four
// while its count of whole words stays the same.
Bytes withTail (Bytes b, size_t extra)
{
    b.insert (b.end(), extra, 0xAA);
    return b;
}
} // namespace

// Size is judged in whole words: 15 bytes give 15 / 4 = 3 and pass, while 8 and 16 bytes give 2
// and 4 and are refused. The third word comes back unchanged, so 0 and 0xffffffff are both real
// answers and failure shows as an empty optional.
TEST (Answers, AnswerWordNeedsExactlyThreeWordsOneAndFour)
{
    struct Case { thr::Frame frame; std::optional<uint32_t> expected; };
    const Case cases[] {
        { frameOf (thr::words ({ 1, 4, 0 })),                  0u },
        { frameOf (thr::words ({ 1, 4, 0xffffffff })),         0xffffffffu },
        { frameOf (withTail (thr::words ({ 1, 4, 7 }), 3)),    7u },          // 15 bytes still hold three words
        { frameOf (thr::words ({ 1, 4, 0, 0 })),               std::nullopt },
        { frameOf (thr::words ({ 1, 4 })),                     std::nullopt },
        { frameOf (thr::words ({ 2, 4, 0 })),                  std::nullopt },
        { frameOf (thr::words ({ 1, 8, 0 })),                  std::nullopt },
        { frameOf (thr::words ({ 1, 4, 0 }), 1),               std::nullopt },
        { frameOf ({}),                                        std::nullopt },
    };
    for (size_t i = 0; i < std::size (cases); ++i)
        EXPECT_EQ (thr::answerWord (cases[i].frame), cases[i].expected) << "case " << i;
}

// The second word counts the bytes after it: 12 for result, type and value, 8 for result and type.
// Both decoders must match that number as well as the total word count.
TEST (Answers, ValueAndTypeAnswers)
{
    // 0.25 has an exact binary form, so the trip through floatBits and bitsToFloat can be compared
    // for equality without a tolerance.
    const auto value = thr::valueAnswer (frameOf (thr::words ({ 1, 12, 0, 4, thr::floatBits (0.25f) })));
    ASSERT_TRUE (value.has_value());
    EXPECT_EQ (value->result, 0u);
    EXPECT_EQ (value->type, 4u);
    EXPECT_EQ (thr::bitsToFloat (value->value), 0.25f);

    // Each refusal changes one thing in a good frame: the first word, the part, a missing value
    // word, then an extra one.
    EXPECT_FALSE (thr::valueAnswer (frameOf (thr::words ({ 2, 12, 0, 4, 0 }))));
    EXPECT_FALSE (thr::valueAnswer (frameOf (thr::words ({ 1, 12, 0, 4, 0 }), 1)));
    EXPECT_FALSE (thr::valueAnswer (frameOf (thr::words ({ 1, 12, 0, 4 }))));
    EXPECT_FALSE (thr::valueAnswer (frameOf (thr::words ({ 1, 12, 0, 4, 0, 0 }))));   // one word too many
    EXPECT_TRUE (thr::valueAnswer (frameOf (withTail (thr::words ({ 1, 12, 0, 4, 0 }), 3))));

    const auto type = thr::typeAnswer (frameOf (thr::words ({ 1, 8, 0, 0xE2 })));
    ASSERT_TRUE (type.has_value());
    EXPECT_EQ (type->type, 0xE2u);
    EXPECT_FALSE (thr::typeAnswer (frameOf (thr::words ({ 1, 8, 0 }))));
    EXPECT_FALSE (thr::typeAnswer (frameOf (thr::words ({ 1, 8, 0, 0xE2, 0 }))));   // one word too many
    EXPECT_TRUE (thr::typeAnswer (frameOf (withTail (thr::words ({ 1, 8, 0, 0xE2 }), 3))));
    // Four words is the right count for a type answer, so the refusal here rests on the 12 where 8
    // belongs.
    EXPECT_FALSE (thr::typeAnswer (frameOf (thr::words ({ 1, 12, 0, 0xE2 }))));
}

TEST (Answers, PresetNames)
{
    // Takes a std::string so that zero bytes inside the text survive; rows that need them pass an
    // explicit length, as a bare literal would end at the first zero.
    auto nameBytes = [] (std::vector<uint32_t> head, std::string text, size_t zeros)
    {
        Bytes b;
        for (auto w : head)
            thr::appendU32 (b, w);
        b.insert (b.end(), text.begin(), text.end());
        b.insert (b.end(), zeros, 0);
        return b;
    };

    struct Case { Bytes bytes; std::optional<juce::String> expected; };
    // Second word is the text length plus 8: "Clean" has 5 bytes, hence 13, and three zeros fill
    // it up to two words. Zeros after a name are fine, but the rows with 0xc0 0x7f behind the
    // zeros expect nothing. The literal "Cl\xE9" "an" is split because the hex escape would
    // otherwise swallow the a.
    const Case cases[] {
        { nameBytes ({ 1, 13, 0, 5 }, "Clean", 3),        juce::String ("Clean") },
        { nameBytes ({ 1, 16, 0, 8 }, "Lead", 4),         juce::String ("Lead") },       // ends at the first zero
        { nameBytes ({ 1, 13, 0, 5 }, "Cl\xE9" "an", 3),  juce::String ("Cl?an") },
        { nameBytes ({ 1, 72, 0, 64 }, "Short", 0),       juce::String ("Short") },      // length beyond the bytes
        { nameBytes ({ 1, 16, 0, 8 }, std::string ("Sche\0\0\xc0\x7f", 8), 0), std::nullopt },   // cut short, the word after it damaged
        { nameBytes ({ 1, 12, 0, 4 }, std::string ("\0\0\xc0\x7f", 4), 0), std::nullopt },
        { nameBytes ({ 1, 12, 0, 5 }, "Clean", 3),        std::nullopt },
        { nameBytes ({ 1, 13, 1, 5 }, "Clean", 3),        std::nullopt },
        { nameBytes ({ 2, 13, 0, 5 }, "Clean", 3),        std::nullopt },
        { nameBytes ({ 1, 7, 0, 0xffffffff }, "", 0),     std::nullopt },               // no wrap-around of length + 8
        { nameBytes ({ 1, 13, 0 }, "", 0),                std::nullopt },
        { {},                                             std::nullopt },
    };
    for (size_t i = 0; i < std::size (cases); ++i)
        EXPECT_EQ (thr::presetName (cases[i].bytes), cases[i].expected) << "case " << i;
}

TEST (Answers, TransmitterReports)
{
    // 0xF0 and 0xF7 are the MIDI System Exclusive start and end bytes; the status is the last
    // header byte, just before the encoded data.
    auto message = [] (uint8_t status, Bytes unpacked)
    {
        Bytes m { 0xF0, 0x00, 0x01, 0x0C, 0x24, 0x02, 0x7C, status };
        const auto packed = thr::bitbucketEncode (unpacked);
        m.insert (m.end(), packed.begin(), packed.end());
        m.push_back (0xF7);
        return m;
    };
    // Bytes 13 and 14 hold the two version numbers, so 15 is the shortest data that has both. The
    // second is printed with two digits: 2 and 10 give "2.10", 1 and 5 give "1.05".
    Bytes firmware (15, 0);
    firmware[13] = 2;
    firmware[14] = 10;
    Bytes oneOhFive (15, 0);
    oneOhFive[13] = 1;
    oneOhFive[14] = 5;

    // A recognised report need not mean a connection: status 0 and 2 decode but give connected
    // false and no firmware text, even when version bytes are there. Status 1 with 7 data bytes is
    // connected with an empty version.
    struct Case { Bytes message; bool present, connected; const char* firmware; };
    const Case cases[] {
        { message (1, firmware),      true,  true,  "2.10" },
        { message (1, oneOhFive),     true,  true,  "1.05" },
        { message (1, Bytes (7, 0)),  true,  true,  "" },
        { message (0, firmware),      true,  false, "" },
        { message (2, {}),            true,  false, "" },
        { thr::transmitterRequest,    false, false, "" },   // the request's device bytes differ
        { { 0xF0, 0x00, 0x01 },       false, false, "" },
    };
    for (size_t i = 0; i < std::size (cases); ++i)
    {
        const auto info = thr::transmitterInfo (cases[i].message.data(), cases[i].message.size());
        // Stops the test on a mismatch; the check below then skips the rows that rightly have no
        // info to read.
        ASSERT_EQ (info.has_value(), cases[i].present) << "case " << i;
        if (info)
        {
            EXPECT_EQ (info->connected, cases[i].connected) << "case " << i;
            EXPECT_EQ (info->firmware, cases[i].firmware) << "case " << i;
        }
    }
}

// Lengths 1 to 63 pass, 0 and 64 fail. Space and ~, the two ends of printable ASCII, are allowed,
// while control characters and the accented letter are not.
TEST (Answers, PresetNameValidity)
{
    struct Case { juce::String name; bool valid; };
    const Case cases[] {
        { "My Preset", true },
        { "~ Lead! ~", true },
        { juce::String::repeatedString ("a", 63), true },
        { "", false },
        { juce::String::repeatedString ("a", 64), false },
        { juce::String::fromUTF8 ("Caf\xc3\xa9"), false },
        { "Tab\there", false },
        { "Line\n", false },
    };
    for (auto const& c : cases)
        EXPECT_EQ (thr::isValidPresetName (c.name), c.valid) << c.name;
}

// The zero at index 3 ends the text although the length says 5, so C is dropped. With length 1 the
// length ends it instead, and a null pointer gives empty text whatever the length.
TEST (Answers, AsciiTextStopsAtZeroAndReplacesHighBytes)
{
    const uint8_t text[] { 'A', 0x80, 'B', 0, 'C' };
    EXPECT_EQ (thr::asciiText (text, sizeof text), "A?B");
    EXPECT_EQ (thr::asciiText (text, 1), "A");
    EXPECT_EQ (thr::asciiText (nullptr, 5), "");
}
