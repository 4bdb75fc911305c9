#pragma once
// System-exclusive frames of the THR30II: layout, 8-to-7-bit packing, little-endian words and the
// parsing of received MIDI messages into frames. Pure byte work: nothing here throws, allocates
// beyond its result, or reads outside the given input.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace thr
{
/** One parsed frame. The payload is already unpacked and cut to its declared length. */
struct Frame
{
    uint8_t kind = 0;
    uint8_t counter = 0;
    uint8_t part = 0;
    std::vector<uint8_t> payload;
};

using Bytes = std::vector<uint8_t>;
using FrameList = std::vector<Bytes>;

/** The seven header bytes every frame of the amplifier starts with. */
inline constexpr uint8_t frameHeader[] { 0xF0, 0x00, 0x01, 0x0C, 0x24, 0x02, 0x4D };

/** One complete frame; the counter is stored masked to 7 bits, the part as given. */
Bytes sysex (uint8_t kind, int counter, Bytes const& payload, int part);

/** The two-frame form of most requests: [opcode, data size] with counter c, then data with c + 1. */
FrameList twoFrames (uint32_t opcode, Bytes const& data, int counter);

/** Unpacks groups of 8 packed bytes into 7; a trailing short group is ignored. */
Bytes bitbucketDecode (Bytes const& packed);
Bytes bitbucketDecode (const uint8_t* packed, size_t size);

/** Packs bytes into whole groups of 8 (a short last group is padded with zeros). */
Bytes bitbucketEncode (Bytes const& data);

/** Appends a little-endian 32-bit word. */
void appendU32 (Bytes& bytes, uint32_t value);

/** Builds a payload from words. */
Bytes words (std::initializer_list<uint32_t> values);

/** Reads word i (little-endian) of a payload; nothing when the payload does not hold it whole. */
std::optional<uint32_t> wordAt (Bytes const& payload, size_t index);

/** Number of whole words in a payload. */
inline size_t wordCount (Bytes const& payload) noexcept { return payload.size() / 4; }

/** The float carried in a word, and back. */
uint32_t floatBits (float value) noexcept;
float bitsToFloat (uint32_t bits) noexcept;

/** The body of a raw message: F0 and every data byte up to the last F7, status bytes dropped. */
Bytes sysexBody (const uint8_t* data, size_t size);

/** A frame of the amplifier, or nothing for anything else. */
std::optional<Frame> parseSysex (const uint8_t* data, size_t size);
inline std::optional<Frame> parseSysex (Bytes const& message) { return parseSysex (message.data(), message.size()); }

} // namespace thr
