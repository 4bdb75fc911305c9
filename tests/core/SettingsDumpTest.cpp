// The settings dump codec and the preset upload frames, on plain bytes.

#include "thr/SettingsDump.h"

#include <gtest/gtest.h>

namespace
{
// Six words, 24 bytes. The second word counts what follows the first two, so it is the record
// bytes plus 16: the 42 bytes of the sample records give 58 in a dump of 66 bytes.
thr::Bytes header (size_t recordBytes)
{
    return thr::words ({ 1, (uint32_t) (recordBytes + 24 - 8), 0, 0, 1, 0 });
}

// Writes just the six bytes that start a record, the id and then the type with its low byte first.
// The caller must append the value that belongs to the type; type 0 has none.
void record (thr::Bytes& b, uint32_t id, uint16_t type)
{
    thr::appendU32 (b, id);
    b.push_back ((uint8_t) (type & 0xff));
    b.push_back ((uint8_t) (type >> 8));
}

/** A dump: the name, a type record, a float setting, the end record. */
thr::Bytes sampleRecords (char const* name = "Clean")
{
    thr::Bytes r;
    record (r, 0, 4);
    const std::string text (name);
    // The text length includes the closing zero, so "Clean" is announced as 6.
    thr::appendU32 (r, (uint32_t) text.size() + 1);
    r.insert (r.end(), text.begin(), text.end());
    r.push_back (0);
    record (r, 0x10C, 5);
    thr::appendU32 (r, 0xB2);
    // The id reads as unit 0x10C in its upper half and setting 0x58 in its lower half.
    record (r, 0x10C0058, 1);
    thr::appendU32 (r, thr::floatBits (0.3f));
    record (r, 0x80000002u, 0);
    return r;
}

// The length word is computed from the records passed in, so damage done to the records leaves the
// header valid and the parser has to find it in the records themselves.
thr::Bytes dumpOf (thr::Bytes const& records)
{
    auto d = header (records.size());
    d.insert (d.end(), records.begin(), records.end());
    return d;
}

// Success becomes the text "ok", so a damaged dump that is wrongly accepted shows up as a plain
// mismatch with the expected message.
juce::String parseError (thr::Bytes const& dump)
{
    std::vector<thr::DumpRecord> records;
    const auto r = thr::parseSettingsDump (dump, records);
    return r.wasOk() ? juce::String ("ok") : r.getErrorMessage();
}
} // namespace

TEST (SettingsDump, ParsesRenamesAndSerialisesBack)
{
    const auto records = sampleRecords();
    std::vector<thr::DumpRecord> parsed;
    ASSERT_TRUE (thr::parseSettingsDump (dumpOf (records), parsed).wasOk());
    ASSERT_EQ (parsed.size(), 4u);
    EXPECT_EQ (parsed[0].text, "Clean");
    EXPECT_EQ (parsed[1].value, 0xB2u);
    EXPECT_EQ (parsed[2].value, thr::floatBits (0.3f));
    EXPECT_EQ (parsed[3].id, thr::dumpEndId);

    EXPECT_EQ (thr::serialiseRecords (parsed), records);   // the header is not part of it

    thr::renameRecords (parsed, "My Lead");
    // Renaming must change the length too, from 6 to 8 with the closing zero; comparing with
    // freshly built records covers both.
    EXPECT_EQ (thr::serialiseRecords (parsed), sampleRecords ("My Lead"));
}

TEST (SettingsDump, DamagedDumps)
{
    const auto good = sampleRecords();
    // Two messages tell the stages apart: the first for a bad 24-byte header, the second for
    // records that do not add up behind a valid one.
    const juce::String header = "settings dump could not be decoded", data = "dump data could not be decoded";

    struct Case { const char* what; std::function<thr::Bytes()> make; juce::String error; };
    // The builders work on copies, so good stays intact for the next case. Indices 0, 4 and 16 are
    // the low bytes of words 0, 1 and 4. Adding 1 to the length word turns 58 into 59 without a
    // carry.
    const Case cases[] {
        { "short header", [&] { return thr::Bytes (20, 0); }, header },
        { "first word", [&] { auto d = dumpOf (good); d[0] = 2; return d; }, header },
        { "word 4 not 1", [&] { auto d = dumpOf (good); d[16] = 0; return d; }, header },
        { "length word", [&] { auto d = dumpOf (good); d[4] += 1; return d; }, header },
        { "records end 3 bytes early", [&] { auto r = good; r.insert (r.end(), { 1, 2, 3 }); return dumpOf (r); }, data },
        { "last record not the end", [&] { auto r = good; record (r, 7, 0); return dumpOf (r); }, data },
        { "no records", [&] { return dumpOf ({}); }, data },
        { "text longer than the dump", [&] { thr::Bytes r; record (r, 0, 4); thr::appendU32 (r, 100); r.push_back (0);
                                             // The text claims 100 bytes while 7 are left: one
                                             // zero and the six bytes of the end record.
                                             record (r, 0x80000002u, 0); return dumpOf (r); }, data },
        { "value cut short", [&] { thr::Bytes r; record (r, 0, 4); thr::appendU32 (r, 1); r.push_back (0);
                                   // A record of type 1 needs a four-byte value and finds one
                                   // byte. The name before it is valid, being empty with just its
                                   // closing zero.
                                   record (r, 0x80000002u, 1); r.push_back (0); return dumpOf (r); }, data },
        { "no name record", [&] { thr::Bytes r; record (r, 0x10C, 5); thr::appendU32 (r, 0xB2); record (r, 0x80000002u, 0);
                                  // These records are complete and properly ended; the missing
                                  // name alone makes the dump invalid.
                                  return dumpOf (r); }, data },
    };

    for (auto const& c : cases)
        EXPECT_EQ (parseError (c.make()), c.error) << c.what;
}

TEST (SettingsDump, RecordTextsReadAsAscii)
{
    thr::Bytes r;
    record (r, 0, 4);
    // The announced 6 bytes run past the zero. The text ends at the zero all the same, so x is
    // dropped, and 0xE9, which is not ASCII, reads as a question mark.
    thr::appendU32 (r, 6);
    for (const int b : { 0x43, 0x61, 0x66, 0xE9, 0, 0x78 })   // C a f é, zero, x
        r.push_back ((uint8_t) b);
    record (r, 0x80000002u, 0);

    std::vector<thr::DumpRecord> parsed;
    ASSERT_TRUE (thr::parseSettingsDump (dumpOf (r), parsed).wasOk());
    EXPECT_EQ (parsed[0].text, "Caf?");
}

TEST (SettingsDump, UploadFrames)
{
    thr::Bytes records (2000);
    // The pattern repeats after 256 bytes, not after 210, so no two of the chunks start alike and
    // a swapped or repeated one would show in the joined bytes.
    for (size_t i = 0; i < records.size(); ++i)
        records[i] = (uint8_t) (i * 7);

    const auto frames = thr::presetUpload (3, records, 126);
    ASSERT_EQ (frames.size(), 11u);   // the header, nine chunks of 210 bytes and one of 110

    const auto head = thr::parseSysex (frames[0]);
    ASSERT_TRUE (head.has_value());
    EXPECT_EQ (head->kind, 1);
    EXPECT_EQ (head->counter, 126);
    EXPECT_EQ (head->part, 0);
    // Both lengths count the bytes after themselves, records included: 2000 plus five words is
    // 2020, 2000 plus three words is 2012. Preset 3 goes out as 2.
    EXPECT_EQ (head->payload, thr::words ({ 13, 2020, 2, 2012, 0, 1, 0 }));

    thr::Bytes joined;
    for (size_t k = 1; k < frames.size(); ++k)
    {
        const auto f = thr::parseSysex (frames[k]);
        ASSERT_TRUE (f.has_value());
        // The chunks share one counter, the header's plus one, and are told apart by their part
        // number, which starts again at 0.
        EXPECT_EQ (f->counter, 127);
        EXPECT_EQ (f->part, (int) k - 1);
        EXPECT_EQ (f->payload.size(), k < 10 ? 210u : 110u);
        joined.insert (joined.end(), f->payload.begin(), f->payload.end());
    }
    EXPECT_EQ (joined, records);

    // The preset is clamped to 1..5.
    EXPECT_EQ (thr::parseSysex (thr::presetUpload (9, records, 0)[0])->payload[8], 4);
    // Byte 8 is the low byte of the third word, the preset counted from 0. Here 0 is raised to
    // preset 1, which goes out as 0.
    EXPECT_EQ (thr::parseSysex (thr::presetUpload (0, records, 0)[0])->payload[8], 0);
}

TEST (SettingsDump, DumpRequest)
{
    const auto frames = thr::dumpRequest (5);
    ASSERT_EQ (frames.size(), 1u);
    const auto f = thr::parseSysex (frames[0]);
    ASSERT_TRUE (f.has_value());
    EXPECT_EQ (f->kind, 1);
    EXPECT_EQ (f->counter, 5);
    EXPECT_EQ (f->payload, thr::words ({ 12, 4, 0xffffffffu }));
}
