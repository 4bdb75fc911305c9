/*
 * Decodes messages of the amplifier and its transmitter into typed values, or nothing when the
 * shape is wrong. One-frame answers start with the word 1 and the byte count of what follows,
 * which hasShape() checks before the later words are read. The looser startsWithWord() only tells
 * reports from answers. presetName() works on a reply's bytes and transmitterInfo() on the raw
 * message, each with checks of its own.
 */
#include "thr/Answers.h"

#include <algorithm>

namespace thr
{
namespace
{
bool hasShape (Frame const& frame, size_t numWords, uint32_t second)
{
    return frame.part == 0
        && wordCount (frame.payload) == numWords
        && wordAt (frame.payload, 0) == 1u
        && wordAt (frame.payload, 1) == second;
}

bool startsWithWord (Frame const& frame, uint32_t first)
{
    return frame.part == 0 && frame.payload.size() >= 8 && wordAt (frame.payload, 0) == first;
}
} // namespace

std::optional<uint32_t> answerWord (Frame const& frame)
{
    if (! hasShape (frame, 3, 4))
        return std::nullopt;
    return wordAt (frame.payload, 2);
}

std::optional<ValueAnswer> valueAnswer (Frame const& frame)
{
    // Five words are the two leading ones plus three of data, 3 x 4 = 12 bytes; the exact count is
    // what makes the dereferences below valid.
    if (! hasShape (frame, 5, 12))
        return std::nullopt;
    return ValueAnswer { *wordAt (frame.payload, 2), *wordAt (frame.payload, 3), *wordAt (frame.payload, 4) };
}

std::optional<TypeAnswer> typeAnswer (Frame const& frame)
{
    if (! hasShape (frame, 4, 8))
        return std::nullopt;
    return TypeAnswer { *wordAt (frame.payload, 2), *wordAt (frame.payload, 3) };
}

juce::String asciiText (const uint8_t* text, size_t length)
{
    juce::String out;
    if (text == nullptr)
        return out;

    out.preallocateBytes (length);
    for (size_t i = 0; i < length && text[i] != 0; ++i)
        out += text[i] >= 0x80 ? juce::juce_wchar ('?') : (juce::juce_wchar) text[i];
    return out;
}

std::optional<juce::String> presetName (Bytes const& bytes)
{
    if (wordCount (bytes) < 4)
        return std::nullopt;

    const auto first = *wordAt (bytes, 0), second = *wordAt (bytes, 1), third = *wordAt (bytes, 2), length = *wordAt (bytes, 3);
    // The second word counts the two words after it plus the name: a name field of 64 bytes gives
    // 72. The sum is made in 64 bits, since 0xFFFFFFFF + 8 would wrap round to 7 in 32.
    if (first != 1 || third != 0 || (uint64_t) second != (uint64_t) length + 8)
        return std::nullopt;

    const auto available = bytes.size() - 16;
    // The length is only a claim, so it is capped by the bytes that really came.
    const auto n = std::min<size_t> (length, available);

    // The name ends at its first zero, and only zeros may follow it: anything else after a zero is
    // an answer damaged on its way (a name cut short with the rest of its word overwritten).
    const auto* text = bytes.data() + 16;
    const auto end = std::find (text, text + n, (uint8_t) 0);
    if (std::any_of (end, text + n, [] (uint8_t b) { return b != 0; }))
        return std::nullopt;
    return asciiText (text, n);
}

std::optional<TransmitterInfo> transmitterInfo (const uint8_t* data, size_t size)
{
    static constexpr uint8_t header[] { 0xF0, 0x00, 0x01, 0x0C, 0x24, 0x02, 0x7C };

    const auto body = sysexBody (data, size);
    if (body.size() < 8 || ! std::equal (std::begin (header), std::end (header), body.begin()))
        return std::nullopt;

    const auto status = body[7];
    if (status != 1)
        return TransmitterInfo { false, {} };

    const auto unpacked = bitbucketDecode (body.data() + 8, body.size() - 8);
    // Bytes 13 and 14 make up the version, hence at least 15; 1 and 5 read "1.05". With fewer
    // bytes the transmitter still counts as connected, its firmware left empty.
    if (unpacked.size() < 15)
        return TransmitterInfo { true, {} };

    return TransmitterInfo { true, juce::String ((int) unpacked[13]) + "." + juce::String ((int) unpacked[14]).paddedLeft ('0', 2) };
}

bool isValidPresetName (juce::String const& name)
{
    if (name.isEmpty() || name.length() >= 64)
        return false;

    for (auto c : name)
        if (c < 0x20 || c > 0x7E)
            return false;
    return true;
}

bool isReadyReport (Frame const& frame)  { return startsWithWord (frame, 6); }
bool looksLikeAnswer (Frame const& frame) { return startsWithWord (frame, 1); }

} // namespace thr
