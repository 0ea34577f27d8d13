// The CRC-32 of the reflected polynomial 0xEDB88320: the reply message's
// serial number and the check of a gzip member both run it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace kavro {

namespace crc32_detail {

// One entry per byte value.
constexpr std::array<std::uint32_t, 256> MakeCrcTable() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t value = n;
        for (int bit = 0; bit < 8; ++bit) {
            value = (value & 1u) != 0 ? 0xEDB88320u ^ (value >> 1) : value >> 1;
        }
        table[n] = value;
    }
    return table;
}

inline constexpr std::array<std::uint32_t, 256> kCrcTable = MakeCrcTable();
static_assert(kCrcTable[0] == 0 && kCrcTable[1] == 0x77073096u && kCrcTable[255] == 0x2D02EF8Du);

}  // namespace crc32_detail

// The running value carried over count bytes, without inversion on entry or
// exit (gzip inverts before and after).
inline std::uint32_t UpdateCrc32(std::uint32_t value, const std::uint8_t* bytes,
                                 std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        value = crc32_detail::kCrcTable[(value ^ bytes[i]) & 0xFFu] ^ (value >> 8);
    }
    return value;
}

}  // namespace kavro
