// Request builders: which frames and words each request puts on the wire.

#include "thr/Requests.h"

#include <gtest/gtest.h>

using thr::Bytes;

namespace
{
// Unpacks every frame to its payload. value() throws on a frame that does not parse, so a
// malformed frame fails the test instead of passing as an empty payload.
std::vector<Bytes> payloads (thr::FrameList const& frames)
{
    std::vector<Bytes> out;
    for (auto const& f : frames)
        out.push_back (thr::parseSysex (f).value().payload);
    return out;
}
} // namespace

TEST (Requests, OneFrameRequestsCarryThePresetNumberFromZero)
{
    struct Case { thr::FrameList frames; uint32_t opcode, preset; };
    // Presets count from 1 in the calls and from 0 on the wire, and are clamped first: 3 becomes
    // 2, both 0 and 1 become 0, 9 becomes 4, and -2 becomes 0.
    const Case cases[] {
        { thr::selectPreset (0, 0), 0x0E, 0 },
        { thr::selectPreset (1, 0), 0x0E, 0 },
        { thr::selectPreset (3, 0), 0x0E, 2 },
        { thr::selectPreset (9, 0), 0x0E, 4 },
        { thr::askPresetName (5, 0), 0x06, 4 },
        { thr::askPresetName (-2, 0), 0x06, 0 },
    };
    for (auto const& c : cases)
    {
        ASSERT_EQ (c.frames.size(), 1u);
        EXPECT_EQ (thr::parseSysex (c.frames[0])->kind, 1);
        // The middle word counts the data bytes that follow it, here 4 for the single preset word.
        EXPECT_EQ (payloads (c.frames)[0], thr::words ({ c.opcode, 4, c.preset }));
    }
}

// The one-frame requests byte for byte, written out by hand: the header with the device bytes, the
// kind, the counter (masked to seven bits), the part and the length, then the words packed eight
// bytes for seven, and the end byte.
TEST (Requests, OneFrameRequestsOnTheWire)
{
    struct Case { const char* what; thr::FrameList frames; Bytes expected; };
    // The length field holds the payload size less one: 12 bytes give 0x0B, 8 bytes give 0x07.
    // Words go out low byte first. The 12 bytes of a preset request split into groups of 7 and 5,
    // each behind a lead byte, and the second group is filled up with two zeros. Counter 130 goes
    // out as 130 - 128 = 2.
    const Case cases[] {
        { "select preset 3, counter 0x25", thr::selectPreset (3, 0x25),
          { 0xF0, 0x00, 0x01, 0x0C, 0x24, 0x02, 0x4D,  0x01, 0x25, 0x00,  0x00, 0x0B,
            0x00, 0x0E, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00,
            0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,  0xF7 } },
        { "preset name 5, counter 130", thr::askPresetName (5, 130),
          { 0xF0, 0x00, 0x01, 0x0C, 0x24, 0x02, 0x4D,  0x01, 0x02, 0x00,  0x00, 0x0B,
            0x00, 0x06, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00,
            0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00,  0xF7 } },
        { "firmware query, counter 0x11", thr::askFirmware (0x11),
          { 0xF0, 0x00, 0x01, 0x0C, 0x24, 0x02, 0x4D,  0x00, 0x11, 0x00,  0x00, 0x07,
            0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
            0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  0xF7 } },
    };
    // Comparing whole frame lists also fails if a request grows a second frame.
    for (auto const& c : cases)
        EXPECT_EQ (c.frames, thr::FrameList { c.expected }) << c.what;
}

TEST (Requests, TwoFrameRequestsCarryOpcodeLengthAndWords)
{
    const uint32_t halfBits = thr::floatBits (0.5f);
    struct Case { thr::FrameList frames; std::vector<uint32_t> data; uint32_t opcode; };
    // In the writes, the word before the value is its type tag: 4 for a float sent as its bit
    // pattern, 2 for an enum, 3 for a switch. System writes have an id where the others have unit
    // and setting.
    const Case cases[] {
        { thr::askUnitType (0x10E, 0),                 { 0x10E },                    7 },
        { thr::setUnitType (0x114, 0xFE, 0),           { 0x114, 0xFE },              8 },
        { thr::askParam (0x10C, 0x58, 0),              { 0x10C, 0x58 },              9 },
        { thr::setParam (0x10C, 0x58, 0.5f, 0),        { 0x10C, 0x58, 4, halfBits }, 10 },
        { thr::setParamEnum (0x13C, 0x107, 16, 0),     { 0x13C, 0x107, 2, 16 },      10 },
        { thr::setParamBool (0x13C, 0x130, true, 0),   { 0x13C, 0x130, 3, 1 },       10 },
        { thr::setParamBool (0x13C, 0x130, false, 0),  { 0x13C, 0x130, 3, 0 },       10 },
        { thr::askSystem (8, 0),                       { 8 },                        13 },
        { thr::setSystemFloat (9, 0.5f, 0),            { 9, 4, halfBits },           14 },
        { thr::setSystemEnum (3, 2, 0),                { 3, 2, 2 },                  14 },
        { thr::activate (thr::activationCode, 0),      { thr::activationCode },      4 },
    };

    for (auto const& c : cases)
    {
        SCOPED_TRACE (c.opcode);
        ASSERT_EQ (c.frames.size(), 2u);
        // The byte count announced in the first frame is taken from this buffer, so setParam with
        // its four words must announce 16.
        Bytes data;
        for (auto w : c.data)
            thr::appendU32 (data, w);
        const auto p = payloads (c.frames);
        EXPECT_EQ (p[0], thr::words ({ c.opcode, (uint32_t) data.size() }));
        EXPECT_EQ (p[1], data);
        EXPECT_EQ (thr::parseSysex (c.frames[0])->kind, 0);
        EXPECT_EQ (thr::parseSysex (c.frames[1])->kind, 0);
    }
}

TEST (Requests, CountersFollowTheLinkCounter)
{
    // The second frame takes the next counter value, so a caller has to advance its own counter by
    // two after such a request.
    const auto frames = thr::askParam (0x10C, 0x58, 5);
    EXPECT_EQ (thr::parseSysex (frames[0])->counter, 5);
    EXPECT_EQ (thr::parseSysex (frames[1])->counter, 6);
    EXPECT_EQ (payloads (frames)[0], thr::words ({ 9, 8 }));

    // The counter has seven bits, so the frame after 127 carries 0, not 128.
    const auto wrapped = thr::setParam (0x10C, 0x58, 1.0f, 127);
    EXPECT_EQ (thr::parseSysex (wrapped[0])->counter, 127);
    EXPECT_EQ (thr::parseSysex (wrapped[1])->counter, 0);
}

TEST (Requests, FirmwareQueryAndTransmitterRequest)
{
    const auto firmware = thr::askFirmware (12);
    ASSERT_EQ (firmware.size(), 1u);
    const auto parsed = thr::parseSysex (firmware[0]);
    EXPECT_EQ (parsed->kind, 0);
    // A request without data still carries its length word, which is 0.
    EXPECT_EQ (parsed->payload, thr::words ({ 1, 0 }));

    // This message takes no counter and differs from the frame header above in two bytes, 0x22 for
    // 0x24 and 0x7C for 0x4D, so it is compared raw and not through parseSysex.
    EXPECT_EQ (thr::transmitterRequest, (Bytes { 0xF0, 0x00, 0x01, 0x0C, 0x22, 0x02, 0x7C, 0x00, 0xF7 }));
}
