/*
 * Computes the checksum one byte at a time from a 256-entry table, built on the first call and
 * shared by later ones.
 */
#include "thr/Crc32.h"

#include <array>

namespace thr
{
namespace
{
std::array<uint32_t, 256> makeTable() noexcept
{
    std::array<uint32_t, 256> table {};

    for (uint32_t n = 0; n < 256; ++n)
    {
        auto c = n;

        // For n = 128, seven shifts leave 1 and the eighth step gives 0xEDB88320.
        for (int bit = 0; bit < 8; ++bit)
            c = (c & 1u) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;

        table[n] = c;
    }

    return table;
}
} // namespace

uint32_t crc32 (void const* data, size_t size) noexcept
{
    static const auto table = makeTable();

    auto crc = 0xFFFFFFFFu;
    auto* bytes = static_cast<const uint8_t*> (data);

    for (size_t i = 0; i < size; ++i)
        crc = table[(crc ^ bytes[i]) & 0xFFu] ^ (crc >> 8);

    return crc ^ 0xFFFFFFFFu;
}

} // namespace thr
