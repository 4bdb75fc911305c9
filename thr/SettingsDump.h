#pragma once
// The amplifier's settings dump and the preset upload built from it. The dump is the binary
// description of the current sound (a 24-byte header, then records); storing a sound in a user
// preset sends the same records back with the new name. Pure byte work; any thread.

#include "thr/Sysex.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace thr
{
/** One record of a dump: id, type, then by type nothing (0), a zero-terminated text (4) or one
    32-bit value (any other type). */
struct DumpRecord
{
    uint32_t id = 0;
    uint16_t type = 0;
    uint32_t value = 0;      // 0 for types 0 and 4
    juce::String text;       // empty unless type 4
};

inline constexpr uint16_t dumpTextRecord = 4;
inline constexpr uint32_t dumpNameId = 0;              // with type 4: the preset's name
inline constexpr uint32_t dumpEndId = 0x80000002u;     // the last record of a dump
inline constexpr size_t dumpHeaderBytes = 24;

/** Payload bytes of one data frame of a preset upload. */
inline constexpr size_t uploadChunkBytes = 210;

/** The dump request: one kind-1 frame with the words 12, 4, 0xffffffff. */
FrameList dumpRequest (int counter);

/** Decodes a dump (the collected bytes of its answer). Fails with "settings dump could not be
    decoded" for a bad header, "dump data could not be decoded" for a record list that does not end
    exactly at the end with the end record, or that holds no name record. */
juce::Result parseSettingsDump (Bytes const& dump, std::vector<DumpRecord>& out);

/** The records again, without the header: id, type, then the text with its length and a zero byte
    (type 4), the value (other non-zero types) or nothing (type 0). */
Bytes serialiseRecords (std::vector<DumpRecord> const& records);

/** Gives every name record (id 0, type 4) the text name. */
void renameRecords (std::vector<DumpRecord>& records, juce::String const& name);

/** The upload of serialised records into user preset 1..5 (clamped): a header frame
    [13, L + 20, preset - 1, L + 12, 0, 1, 0] with counter c, then the records in chunks of 210
    bytes, chunk k sent as part k with counter c + 1. */
FrameList presetUpload (int preset, Bytes const& records, int counter);

} // namespace thr
