/*
 * Packs presets into a backup file and unpacks them again. Writing turns the presets into setlist
 * JSON, compresses its UTF-8 bytes and stores them as Base64 in a JSON envelope, beside the size
 * and CRC-32 of the uncompressed bytes. Reading undoes these layers in reverse, and checkBackup()
 * tests each before it opens the next. The caller's list is replaced only at the very end, so a
 * failed read leaves it as it was.
 */
#include "thr/BackupFile.h"

#include "thr/Answers.h"
#include "thr/Crc32.h"
#include "thr/JsonText.h"
#include "thr/PresetFile.h"
#include "thr/ToneModel.h"
#include "thr/WholeFile.h"

#include <cmath>
#include <optional>

namespace thr
{
namespace
{
juce::MemoryBlock deflate (juce::MemoryBlock const& data)
{
    juce::MemoryOutputStream compressed;

    {
        // The compressor writes its last bytes when destroyed, so the inner scope must close
        // before the block is taken; otherwise the stream would lack its end.
        juce::GZIPCompressorOutputStream zlib (compressed, -1);   // zlib format, default level

        if (data.getSize() > 0)
            zlib.write (data.getData(), data.getSize());
    }   // the stream is finished when it goes

    return compressed.getMemoryBlock();
}

/** Inflates a zlib stream up to its end or its first damaged place. Nothing when it would exceed
    limit bytes. */
std::optional<juce::MemoryBlock> inflate (juce::MemoryBlock const& data, size_t limit)
{
    juce::MemoryInputStream source (data, false);
    juce::GZIPDecompressorInputStream zlib (source);
    juce::MemoryOutputStream out;
    juce::HeapBlock<char> buffer (65536);

    for (;;)
    {
        const auto n = zlib.read (buffer.get(), 65536);

        // The end and a read error look alike here, and a damaged stream yields its readable
        // beginning. checkBackup() tells them apart by size and CRC-32.
        if (n <= 0)
            break;

        // Tested before the write, so the output never grows past the limit, however far a small
        // input would expand; exactly limit bytes still pass.
        if (out.getDataSize() + (size_t) n > limit)
            return std::nullopt;

        out.write (buffer.get(), (size_t) n);
    }

    return out.getMemoryBlock();
}

/** A JSON number (int, int64 or finite double) as a 64-bit integer; nothing for anything else. */
std::optional<juce::int64> asInteger (juce::var const& v)
{
    if (v.isInt() || v.isInt64())
        return static_cast<juce::int64> (v);

    if (v.isDouble())
    {
        const auto d = std::trunc (static_cast<double> (v));

        // Beyond ±2^62 no size or CRC-32 can match; the range check keeps the cast defined.
        if (std::isfinite (d) && std::abs (d) < 4.6e18)
            return (juce::int64) d;
    }

    return std::nullopt;
}

juce::Result damaged (juce::String const& what)
{
    return juce::Result::fail ("damaged file (" + what + ")");
}
} // namespace

juce::var makeSetlist (juce::String const& name, std::vector<SetlistPreset> const& presets)
{
    juce::Array<juce::var> list;

    for (auto& p : presets)
        list.add (makePreset (p.name, p.tone));

    return object ({ { "meta", object ({ { "name", name } }) },
                     { "presets", list } });
}

juce::var makeBackupEnvelope (juce::String const& name, juce::MemoryBlock const& payload, juce::int64 secondsSinceEpoch)
{
    const auto compressed = deflate (payload);

    // The size and CRC-32 describe the payload before compression, because checkBackup() compares
    // them after inflating. The 64-bit cast keeps a CRC-32 above 0x7FFFFFFF positive: 0xFFFFFFFF
    // is written as 4294967295.
    return object ({
        { "version", 2 },
        { "meta", object ({ { "device_version", thr30iiDeviceVersion },
                            { "device", thr30iiDevice },
                            { "application", "" },
                            { "modifieddate", secondsSinceEpoch },
                            { "name", name },
                            { "appversion", 0 } }) },
        { "encoding", "Base64" },
        { "encoded_data", juce::Base64::toBase64 (compressed.getData(), compressed.getSize()) },
        { "compression", object ({ { "crc32", (juce::int64) crc32 (payload.getData(), payload.getSize()) },
                                   { "decompressed_size", (juce::int64) payload.getSize() },
                                   { "type", "zlib" } }) },
        { "schema", "L6Setlist" },
    });
}

juce::var makeBackup (juce::String const& name, std::vector<SetlistPreset> const& presets, juce::int64 secondsSinceEpoch)
{
    const auto text = toJsonText (makeSetlist (name, presets));
    // The block holds the text without its closing zero, so size and checksum cover just the bytes
    // of the characters.
    const juce::MemoryBlock payload (text.toRawUTF8(), text.getNumBytesAsUTF8());
    return makeBackupEnvelope (name, payload, secondsSinceEpoch);
}

juce::Result writeBackupFile (juce::File const& file, std::vector<SetlistPreset> const& presets)
{
    // The extension is replaced, so "Live.json" is written as "Live.thrl6a" and the setlist is
    // named "Live". A dot inside the name counts too: "Set.2" becomes "Set.thrl6a".
    const auto target = file.withFileExtension ("thrl6a");
    const auto seconds = juce::Time::currentTimeMillis() / 1000;
    const auto envelope = makeBackup (target.getFileNameWithoutExtension(), presets, seconds);

    if (auto r = writeWholeFile (target, toJsonText (envelope)); r.failed())
        return juce::Result::fail ("could not write " + target.getFullPathName() + ": " + r.getErrorMessage());

    return juce::Result::ok();
}

juce::Result checkBackup (juce::var const& root, std::vector<SetlistPreset>& out)
{
    // getProperty() gives the default when the value is no object or lacks the key, so a root of
    // another kind yields an empty schema and is refused here.
    const auto schema = root.getProperty ("schema", {}).toString();

    if (schema != "L6Setlist")
        return juce::Result::fail ("not an amp backup file (schema '" + schema + "')");

    const auto compression = root.getProperty ("compression", {});

    if (root.getProperty ("encoding", {}).toString() != "Base64"
         || compression.getProperty ("type", {}).toString() != "zlib")
        return juce::Result::fail ("unknown encoding / compression");

    juce::MemoryOutputStream decoded;

    if (! juce::Base64::convertFromBase64 (decoded, root.getProperty ("encoded_data", {}).toString()))
        return damaged ("Base64");

    const auto payload = inflate (decoded.getMemoryBlock(), maxBackupPayload);
    const auto size = asInteger (compression.getProperty ("decompressed_size", {}));
    const auto crc = asInteger (compression.getProperty ("crc32", {}));

    // A payload over the limit, a missing number and a mismatch all end here with one message. The
    // has_value() tests must come first, as the comparisons dereference the optionals.
    if (! payload.has_value() || ! size.has_value() || ! crc.has_value()
         || *size != (juce::int64) payload->getSize()
         || *crc != (juce::int64) crc32 (payload->getData(), payload->getSize()))
        return damaged ("size / CRC32");

    // The bytes as UTF-8 text, taken as they are (the checksum vouches for them); the copy ends in
    // a zero so that reading a character cut short by the end stops there.
    juce::MemoryBlock terminated (*payload);
    terminated.append ("", 1);
    // Fetched after the append, which may move the block. The text ends at the payload's size, so
    // the added zero is not part of it.
    auto* start = static_cast<const char*> (terminated.getData());
    const juce::String text (juce::CharPointer_UTF8 (start), juce::CharPointer_UTF8 (start + payload->getSize()));

    juce::var setlist;
    auto r = parseJson (text, setlist);

    if (r.failed())
        return juce::Result::fail ("damaged file (JSON): " + r.getErrorMessage());

    std::vector<SetlistPreset> presets;

    // A missing list, or one that is no array, leaves presets empty and so fails the count below.
    if (auto* list = setlist.getProperty ("presets", {}).getArray())
    {
        for (auto& p : *list)
        {
            r = checkPreset (p);

            if (r.failed())
                return r;

            presets.push_back ({ p.getProperty ("meta", {}).getProperty ("name", {}).toString(),
                                 p.getProperty ("tone", {}) });
        }
    }

    if ((int) presets.size() != backupPresetCount)
        return juce::Result::fail ("backup must hold 5 presets");

    // One unusable name refuses the whole backup: 63 printable ASCII characters pass, 64 do not.
    for (auto& p : presets)
        if (! isValidPresetName (p.name))
            return juce::Result::fail ("preset name not usable: " + p.name);

    out = std::move (presets);
    return juce::Result::ok();
}

juce::Result readBackupFile (juce::File const& file, std::vector<SetlistPreset>& out)
{
    juce::var root;
    auto r = parseJsonFile (file, root);

    if (r.failed())
        return r;

    return checkBackup (root, out);
}

} // namespace thr
