#pragma once
// The CRC-32 that guards the payload of a backup file: the checksum of zlib and ISO-HDLC.

#include <cstddef>
#include <cstdint>

namespace thr
{
/** CRC-32 of size bytes: reflected polynomial 0xEDB88320, initial value and final xor 0xFFFFFFFF.
    No bytes give 0. Pure; any thread. */
uint32_t crc32 (void const* data, size_t size) noexcept;

} // namespace thr
