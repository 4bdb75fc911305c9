// Frame building, packing and parsing on plain byte arrays.

#include "thr/Sysex.h"

#include <gtest/gtest.h>

#include <numeric>

using thr::Bytes;

namespace
{
// Counting from 1 keeps payload bytes apart from zero padding for sizes up to 255; the 256th byte
// would wrap to 0. From the 128th byte on the values have their top bit set, so long payloads
// exercise the packing too.
Bytes iota (size_t n, uint8_t first = 1)
{
    Bytes b (n);
    std::iota (b.begin(), b.end(), first);
    return b;
}
} // namespace

TEST (Sysex, EmptyPayloadIsAThirteenByteFrame)
{
    // With no payload there is no group at all: twelve header bytes, then 0xF7. Kind and counter
    // sit at indexes 7 and 8.
    const auto frame = thr::sysex (1, 5, {}, 0);
    EXPECT_EQ (frame, (Bytes { 0xF0, 0x00, 0x01, 0x0C, 0x24, 0x02, 0x4D, 0x01, 0x05, 0x00, 0x00, 0x00, 0xF7 }));

    const auto parsed = thr::parseSysex (frame);
    ASSERT_TRUE (parsed.has_value());
    EXPECT_TRUE (parsed->payload.empty());
    EXPECT_EQ (parsed->kind, 1);
    EXPECT_EQ (parsed->counter, 5);
}

TEST (Sysex, LengthBytesAndGroupsFollowThePayloadSize)
{
    struct Case { size_t n; uint8_t hi, lo; size_t groups; };
    // The two length bytes hold n - 1, split into sixteens and ones: 17 gives 16, so 0x01 0x00,
    // and 210 gives 209 = 13 * 16 + 1, so 0x0D 0x01. Seven payload bytes fill a group of eight,
    // rounded up, so 8 bytes need two groups. One byte has the same length bytes as an empty
    // payload; only the presence of a group tells them apart.
    const Case cases[] {
        { 1,   0x00, 0x00, 1 },
        { 7,   0x00, 0x06, 1 },
        { 8,   0x00, 0x07, 2 },
        { 17,  0x01, 0x00, 3 },
        { 210, 0x0D, 0x01, 30 },
    };

    for (auto const& c : cases)
    {
        const auto payload = iota (c.n);
        const auto frame = thr::sysex (0, 0, payload, 0);
        SCOPED_TRACE (c.n);
        EXPECT_EQ (frame[10], c.hi);
        EXPECT_EQ (frame[11], c.lo);
        EXPECT_EQ (frame.size(), 13 + 8 * c.groups);
        EXPECT_EQ (frame.back(), 0xF7);

        const auto parsed = thr::parseSysex (frame);
        ASSERT_TRUE (parsed.has_value());
        EXPECT_EQ (parsed->payload, payload);   // padding of the last group is cut away again
    }
}

TEST (Sysex, EightBytePayloadCarriesPaddingInItsSecondGroup)
{
    const auto frame = thr::sysex (0, 0, iota (8), 0);
    ASSERT_EQ (frame.size(), 13u + 16u);
    // Second group: high-bit byte, one data byte, six zero bytes.
    EXPECT_EQ (Bytes (frame.begin() + 20, frame.begin() + 28), (Bytes { 0x00, 0x08, 0, 0, 0, 0, 0, 0 }));
    // Unpacking alone returns both groups in full, 2 * 7 = 14 bytes. Removing the six padding
    // bytes takes the length in the header, which bitbucketDecode never sees.
    EXPECT_EQ (thr::bitbucketDecode (Bytes (frame.begin() + 12, frame.end() - 1)).size(), 14u);
}

TEST (Sysex, PackingMovesTopBitsIntoTheLeadingByte)
{
    // The first byte's top bit goes to 0x40 of the leading byte and the seventh's to 0x01, so
    // seven set bits give 0x7F.
    EXPECT_EQ (thr::bitbucketEncode ({ 0x80, 0x81, 0x82, 0x83, 0x84, 0x85, 0x86 }),
               (Bytes { 0x7F, 0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06 }));
    EXPECT_EQ (thr::bitbucketEncode ({ 0x80, 0x01 }), (Bytes { 0x40, 0x00, 0x01, 0, 0, 0, 0, 0 }));
    EXPECT_EQ (thr::bitbucketEncode ({ 0, 0, 0, 0, 0, 0, 0xFF }), (Bytes { 0x01, 0, 0, 0, 0, 0, 0, 0x7F }));

    Bytes all (256);
    std::iota (all.begin(), all.end(), 0);
    auto decoded = thr::bitbucketDecode (thr::bitbucketEncode (all));
    // 256 bytes fill 37 groups, which unpack to 259 bytes; the three padding bytes must go before
    // the comparison.
    decoded.resize (all.size());
    EXPECT_EQ (decoded, all);
}

TEST (Sysex, UnpackingIgnoresATrailingShortGroup)
{
    // Parentheses make this 15 copies of 0x01: one whole group of eight and seven bytes left over,
    // which yield nothing.
    EXPECT_EQ (thr::bitbucketDecode (Bytes (15, 0x01)).size(), 7u);
    EXPECT_TRUE (thr::bitbucketDecode (Bytes (7, 0x01)).empty());
    EXPECT_TRUE (thr::bitbucketDecode (Bytes {}).empty());
}

TEST (Sysex, CounterIsMaskedToSevenBits)
{
    // Data bytes inside a MIDI system exclusive message must stay below 0x80, so 128 wraps to 0
    // and 255 becomes 127.
    EXPECT_EQ (thr::sysex (0, 128, {}, 0)[8], 0x00);
    EXPECT_EQ (thr::sysex (0, 255, {}, 0)[8], 0x7F);

    // The second frame takes the next counter, and the wrap applies there too: 127 + 1 gives 0.
    const auto frames = thr::twoFrames (9, thr::words ({ 1, 2 }), 127);
    ASSERT_EQ (frames.size(), 2u);
    EXPECT_EQ (frames[0][8], 127);
    EXPECT_EQ (frames[1][8], 0);
}

TEST (Sysex, TwoFramesAnnounceOpcodeAndDataLength)
{
    const auto frames = thr::twoFrames (10, thr::words ({ 0x10C, 0x58, 4, 0 }), 3);
    const auto head = thr::parseSysex (frames[0]);
    const auto data = thr::parseSysex (frames[1]);
    ASSERT_TRUE (head && data);
    // The first frame carries the opcode and the size of the data in bytes, not words: four words
    // make 16.
    EXPECT_EQ (head->payload, thr::words ({ 10, 16 }));
    EXPECT_EQ (data->payload, thr::words ({ 0x10C, 0x58, 4, 0 }));
    EXPECT_EQ (head->kind, 0);
    EXPECT_EQ (data->counter, 4);
}

TEST (Sysex, WordsAreLittleEndian)
{
    Bytes b;
    thr::appendU32 (b, 0x12345678);
    EXPECT_EQ (b, (Bytes { 0x78, 0x56, 0x34, 0x12 }));
    EXPECT_EQ (thr::wordAt (b, 0), 0x12345678u);
    // A word needs four bytes from its offset, so offset 1 of a four-byte array is already too
    // far.
    EXPECT_FALSE (thr::wordAt (b, 1).has_value());
    EXPECT_FALSE (thr::wordAt (Bytes { 1, 2, 3 }, 0).has_value());
    EXPECT_EQ (thr::bitsToFloat (thr::floatBits (0.75f)), 0.75f);
    EXPECT_EQ (thr::floatBits (1.0f), 0x3F800000u);
}

TEST (Sysex, MessyInputParsesLikeTheCleanMessage)
{
    const auto clean = thr::sysex (1, 9, thr::words ({ 1, 4, 0 }), 0);
    const auto expected = thr::parseSysex (clean);
    ASSERT_TRUE (expected.has_value());

    // Everything before 0xF0 has to be skipped, including 0x90, which is a status byte itself.
    auto withJunk = Bytes { 0x12, 0x90, 0x40, 0x7F };
    withJunk.insert (withJunk.end(), clean.begin(), clean.end());

    auto withRealtime = clean;
    // MIDI allows realtime bytes in the middle of a message, so one goes into the first group and
    // one into the header. The later position is filled first; the other way round, the insertion
    // at 3 would shift index 14.
    withRealtime.insert (withRealtime.begin() + 14, 0xF8);
    withRealtime.insert (withRealtime.begin() + 3, 0xFE);

    auto withoutEnd = clean;
    withoutEnd.pop_back();

    auto withTrailer = clean;
    withTrailer.push_back (0x80);

    for (auto const& input : { withJunk, withRealtime, withoutEnd, withTrailer })
    {
        const auto parsed = thr::parseSysex (input);
        ASSERT_TRUE (parsed.has_value());
        EXPECT_EQ (parsed->payload, expected->payload);
        EXPECT_EQ (parsed->counter, expected->counter);
    }
}

TEST (Sysex, ForeignOrDamagedInputGivesNoFrame)
{
    const auto good = thr::sysex (1, 0, thr::words ({ 1, 4, 0 }), 0);
    auto otherDevice = good;
    // One changed header byte is enough for the frame to be refused.
    otherDevice[6] = 0x7C;

    const Bytes cases[] {
        {},
        { 0xF0 },
        { 0x01, 0x02, 0x03 },
        { 0xF0, 0x00, 0x01, 0x0C, 0x24, 0x02, 0x4D, 0x00, 0x00, 0x00, 0xF7 },   // header cut short
        Bytes (good.begin(), good.begin() + 11),
        otherDevice,
        { 0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7 },   // a universal identity request
    };
    for (auto const& input : cases)
        EXPECT_FALSE (thr::parseSysex (input).has_value());

    EXPECT_FALSE (thr::parseSysex (nullptr, 0).has_value());
}

TEST (Sysex, TruncatedOrOversizeFramesKeepWhatIsThere)
{
    // Declared 12 bytes, but only one group arrived: the 7 bytes that did are kept.
    auto truncated = thr::sysex (1, 0, thr::words ({ 1, 4, 7 }), 0);
    // This removes the eight bytes before the closing 0xF7, which are the whole second group.
    truncated.erase (truncated.end() - 9, truncated.end() - 1);
    auto parsed = thr::parseSysex (truncated);
    ASSERT_TRUE (parsed.has_value());
    EXPECT_EQ (parsed->payload.size(), 7u);

    // A huge frame parses without trouble and is cut to its declared length.
    Bytes big (4096, 0x11);
    auto frame = thr::sysex (0, 0, big, 2);
    // The length is overwritten by hand with 15, which stands for 16 bytes, while the groups still
    // hold all 4096.
    frame[10] = 0x00;
    frame[11] = 0x0F;
    parsed = thr::parseSysex (frame);
    ASSERT_TRUE (parsed.has_value());
    EXPECT_EQ (parsed->payload.size(), 16u);
    EXPECT_EQ (parsed->part, 2);
}
