/*
 * Decodes a settings dump into records, renames them, and packs records into frames for upload to
 * a preset. Parsing checks the header, walks the records to the exact end of the data, and hands
 * them over only when the whole dump holds together. Serialising writes the same record layout
 * without the dump header, and its bytes are what the upload splits into chunks.
 */
#include "thr/SettingsDump.h"

#include "thr/Answers.h"

#include <algorithm>

namespace thr
{
namespace
{
// Least significant byte first: 02 00 24 00 reads as 0x00240002. There is no bounds check, so the
// caller must make sure that four bytes remain.
uint32_t u32 (Bytes const& b, size_t at) noexcept
{
    return (uint32_t) b[at] | ((uint32_t) b[at + 1] << 8) | ((uint32_t) b[at + 2] << 16) | ((uint32_t) b[at + 3] << 24);
}
} // namespace

FrameList dumpRequest (int counter)
{
    Bytes payload;
    appendU32 (payload, 12);
    appendU32 (payload, 4);
    appendU32 (payload, 0xffffffffu);
    return { sysex (1, counter, payload, 0) };
}

juce::Result parseSettingsDump (Bytes const& dump, std::vector<DumpRecord>& out)
{
    // The size test comes first, as the word reads after it rely on it. The second word counts the
    // bytes after the first two words, hence the 8; the sum is done in 64 bits so that a huge
    // length cannot wrap round to a match.
    if (dump.size() < dumpHeaderBytes
        || u32 (dump, 0) != 1 || u32 (dump, 8) != 0 || u32 (dump, 12) != 0 || u32 (dump, 16) != 1 || u32 (dump, 20) != 0
        || (uint64_t) u32 (dump, 4) + 8 != (uint64_t) dump.size())
        return juce::Result::fail ("settings dump could not be decoded");

    const auto undecodable = juce::Result::fail ("dump data could not be decoded");

    std::vector<DumpRecord> records;
    size_t at = dumpHeaderBytes;
    // Each record opens with a four-byte id and a two-byte type. at never passes the end, so the
    // subtraction cannot wrap; one to five leftover bytes end the loop and are refused below.
    while (dump.size() - at >= 6)
    {
        DumpRecord r;
        r.id = u32 (dump, at);
        r.type = (uint16_t) (dump[at + 4] | (dump[at + 5] << 8));
        at += 6;

        if (r.type == dumpTextRecord)
        {
            if (dump.size() - at < 4)
                return undecodable;
            const auto n = (size_t) u32 (dump, at);
            at += 4;
            // Compared with what remains rather than by adding n to at, so a huge length cannot
            // overflow.
            if (n > dump.size() - at)
                return undecodable;
            r.text = asciiText (dump.data() + at, n);
            at += n;
        }
        else if (r.type != 0)
        {
            if (dump.size() - at < 4)
                return undecodable;
            r.value = u32 (dump, at);
            at += 4;
        }
        records.push_back (std::move (r));
    }

    // The end id must be on the last record; the loop does not stop at it, so data after it fails
    // here.
    if (at != dump.size() || records.empty() || records.back().id != dumpEndId)
        return undecodable;

    const bool named = std::any_of (records.begin(), records.end(), [] (DumpRecord const& r)
                                    { return r.id == dumpNameId && r.type == dumpTextRecord; });
    if (! named)
        return undecodable;

    out = std::move (records);
    return juce::Result::ok();
}

Bytes serialiseRecords (std::vector<DumpRecord> const& records)
{
    Bytes out;
    for (auto const& r : records)
    {
        appendU32 (out, r.id);
        out.push_back ((uint8_t) (r.type & 0xff));
        out.push_back ((uint8_t) (r.type >> 8));

        if (r.type == dumpTextRecord)
        {
            const auto* text = r.text.toRawUTF8();
            const auto length = r.text.getNumBytesAsUTF8();
            // The length includes the closing zero byte: "Abc" is written as length 4, then three
            // letters and the zero.
            appendU32 (out, (uint32_t) length + 1);
            out.insert (out.end(), text, text + length);
            out.push_back (0);
        }
        else if (r.type != 0)
        {
            appendU32 (out, r.value);
        }
    }
    return out;
}

void renameRecords (std::vector<DumpRecord>& records, juce::String const& name)
{
    for (auto& r : records)
        if (r.id == dumpNameId && r.type == dumpTextRecord)
            r.text = name;
}

FrameList presetUpload (int preset, Bytes const& records, int counter)
{
    const auto length = (uint32_t) records.size();
    const auto index = (uint32_t) (std::clamp (preset, 1, 5) - 1);

    Bytes header;
    // Both lengths count the bytes after their own word, records included. With 100 bytes of
    // records for preset 3 the words are 13, 120, 2, 112, 0, 1, 0: five words follow the 120,
    // three follow the 112.
    for (const uint32_t w : { 13u, length + 20, index, length + 12, 0u, 1u, 0u })
        appendU32 (header, w);

    FrameList frames { sysex (1, counter, header, 0) };
    int part = 0;
    for (size_t at = 0; at < records.size(); at += uploadChunkBytes)
    {
        const auto end = std::min (records.size(), at + uploadChunkBytes);
        // All chunks share counter + 1 and are told apart by the part number, which starts at 0.
        // The last may be shorter, and empty records leave only the header frame.
        frames.push_back (sysex (1, counter + 1, Bytes (records.begin() + (std::ptrdiff_t) at, records.begin() + (std::ptrdiff_t) end), part++));
    }
    return frames;
}

} // namespace thr
