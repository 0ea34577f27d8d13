// The running CRC-32 behind the reply message's serial number.
#include <array>
#include <cstdint>

#include "response/response.h"

namespace kavro {

namespace {

// The reflected table of polynomial 0xEDB88320, one entry per byte value.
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

constexpr std::array<std::uint32_t, 256> kCrcTable = MakeCrcTable();
static_assert(kCrcTable[0] == 0 && kCrcTable[1] == 0x77073096u && kCrcTable[255] == 0x2D02EF8Du);

}  // namespace

std::uint32_t UpdBlkCrc32(std::uint16_t count, const void* block, std::uint32_t value) {
    const auto* bytes = static_cast<const std::uint8_t*>(block);
    for (std::uint16_t i = 0; i < count; ++i) {
        value = kCrcTable[(value ^ bytes[i]) & 0xFFu] ^ (value >> 8);
    }
    return value;
}

}  // namespace kavro
