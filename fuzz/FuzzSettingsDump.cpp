// Arbitrary bytes as the collected answer to a settings dump request: decoding must stay inside the
// input, and whatever decodes must survive renaming, serialising and the upload built from it.
#include "FuzzSupport.h"
#include "thr/SettingsDump.h"

int fuzzOne (const uint8_t* data, size_t size)
{
    std::vector<thr::DumpRecord> records;
    if (thr::parseSettingsDump (thr::Bytes (data, data + size), records).failed())
        return 0;

    thr::renameRecords (records, "Fuzzed Name");
    const auto serialised = thr::serialiseRecords (records);

    // The serialised records behind a proper header decode again, to as many records.
    thr::Bytes again;
    for (uint32_t word : { 1u, (uint32_t) (serialised.size() + 16), 0u, 0u, 1u, 0u })
        thr::appendU32 (again, word);
    again.insert (again.end(), serialised.begin(), serialised.end());
    std::vector<thr::DumpRecord> reread;
    if (thr::parseSettingsDump (again, reread).failed() || reread.size() != records.size())
        __builtin_trap();

    (void) thr::presetUpload (3, serialised, 7);
    return 0;
}
