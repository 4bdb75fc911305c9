/*
 * Turns payloads into frames and received bytes back into frames. On the way out, sysex writes the
 * header, counter, part and length, then the payload packed by bitbucketEncode, so that no data
 * byte has its top bit set. On the way in, parseSysex lets sysexBody strip the message, checks the
 * header, unpacks the rest and cuts off the padding. The functions share no state, but packing and
 * unpacking must keep the same bit order and length code.
 */
#include "thr/Sysex.h"

#include <algorithm>
#include <cstring>

namespace thr
{
Bytes bitbucketEncode (Bytes const& data)
{
    Bytes out;
    out.reserve ((data.size() + 6) / 7 * 8);

    for (size_t start = 0; start < data.size(); start += 7)
    {
        uint8_t group[7] {};
        const auto n = std::min<size_t> (7, data.size() - start);
        std::copy_n (data.begin() + (std::ptrdiff_t) start, n, group);

        // Bit 6 of the leading byte holds the top bit of the first byte, bit 0 that of the
        // seventh. The single byte 0x81 becomes 0x40, 0x01 and six zeros.
        uint8_t high = 0;
        for (int k = 0; k < 7; ++k)
            if (group[k] & 0x80)
                high = (uint8_t) (high | (0x40 >> k));

        out.push_back (high);
        for (auto b : group)
            out.push_back ((uint8_t) (b & 0x7F));
    }
    return out;
}

Bytes bitbucketDecode (const uint8_t* packed, size_t size)
{
    Bytes out;
    out.reserve (size / 8 * 7);

    for (size_t i = 0; i + 8 <= size; i += 8)
    {
        const unsigned high = packed[i];
        // The shift brings the bit for byte k back to position 7: for k = 0, 0x40 becomes 0x80.
        // The packed bytes are not masked, so they must already be below 0x80, as sysexBody
        // ensures for received data.
        for (unsigned k = 0; k < 7; ++k)
            out.push_back ((uint8_t) (((high << (k + 1)) & 0x80) | packed[i + 1 + k]));
    }
    return out;
}

Bytes bitbucketDecode (Bytes const& packed)
{
    return bitbucketDecode (packed.data(), packed.size());
}

Bytes sysex (uint8_t kind, int counter, Bytes const& payload, int part)
{
    const auto n = payload.size();
    // The length travels as size minus one: 24 bytes give 23, sent as 1 and 7. An empty payload is
    // coded like a single byte, and the two fields cover at most 2048 bytes.
    const auto lengthCode = n == 0 ? 0u : (unsigned) (n - 1);

    Bytes frame (std::begin (frameHeader), std::end (frameHeader));
    frame.reserve (13 + (n + 6) / 7 * 8);
    frame.push_back (kind);
    frame.push_back ((uint8_t) (counter & 0x7F));
    frame.push_back ((uint8_t) part);
    frame.push_back ((uint8_t) ((lengthCode >> 4) & 0x7F));
    frame.push_back ((uint8_t) (lengthCode % 16));

    const auto packed = bitbucketEncode (payload);
    frame.insert (frame.end(), packed.begin(), packed.end());
    frame.push_back (0xF7);
    return frame;
}

FrameList twoFrames (uint32_t opcode, Bytes const& data, int counter)
{
    Bytes head;
    appendU32 (head, opcode);
    appendU32 (head, (uint32_t) data.size());
    return { sysex (0, counter, head, 0), sysex (0, counter + 1, data, 0) };
}

void appendU32 (Bytes& bytes, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes.push_back ((uint8_t) (value >> (8 * i)));
}

Bytes words (std::initializer_list<uint32_t> values)
{
    Bytes out;
    out.reserve (values.size() * 4);
    for (auto v : values)
        appendU32 (out, v);
    return out;
}

std::optional<uint32_t> wordAt (Bytes const& payload, size_t index)
{
    // Comparing with the word count, not index * 4 with the size, keeps a huge index from
    // overflowing.
    if (index >= payload.size() / 4)
        return std::nullopt;

    const auto* p = payload.data() + index * 4;
    return (uint32_t) p[0] | ((uint32_t) p[1] << 8) | ((uint32_t) p[2] << 16) | ((uint32_t) p[3] << 24);
}

uint32_t floatBits (float value) noexcept
{
    uint32_t bits;
    std::memcpy (&bits, &value, sizeof bits);
    return bits;
}

float bitsToFloat (uint32_t bits) noexcept
{
    float value;
    std::memcpy (&value, &bits, sizeof value);
    return value;
}

Bytes sysexBody (const uint8_t* data, size_t size)
{
    if (data == nullptr || size == 0)
        return {};

    const auto* end = data + size;
    const auto* start = std::find (data, end, (uint8_t) 0xF0);
    if (start == end || start + 1 == end)
        return {};

    // The last F7 after the start; none means the body runs to the end of the data.
    const auto* stop = end;
    for (auto* p = end; p != start + 1; --p)
    {
        if (*(p - 1) == 0xF7)
        {
            stop = p - 1;
            break;
        }
    }

    Bytes body;
    body.reserve ((size_t) (stop - start));
    body.push_back (0xF0);
    for (auto* p = start + 1; p < stop; ++p)
        if ((*p & 0x80) == 0)
            body.push_back (*p);
    return body;
}

std::optional<Frame> parseSysex (const uint8_t* data, size_t size)
{
    const auto body = sysexBody (data, size);
    // The final F7 is already gone, so 12 bytes are the seven of the header plus kind, counter,
    // part and the two length bytes.
    if (body.size() < 12 || ! std::equal (std::begin (frameHeader), std::end (frameHeader), body.begin()))
        return std::nullopt;

    Frame frame;
    frame.kind = body[7];
    frame.counter = body[8];
    frame.part = body[9];
    frame.payload = bitbucketDecode (body.data() + 12, body.size() - 12);

    // Undoes the length code of sysex and drops the zero padding: an 8-byte payload unpacks to 14
    // bytes and is cut back to 8. A payload shorter than declared stays as it is.
    const auto declared = (size_t) body[10] * 16 + body[11] + 1;
    if (frame.payload.size() > declared)
        frame.payload.resize (declared);
    return frame;
}

} // namespace thr
