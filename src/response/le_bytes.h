// Little-endian stores for the packet's fixed layouts: every integer of a
// FidoNet packet is written low byte first, whatever the host's order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace kavro {

constexpr void PutLe16(std::span<std::uint8_t> bytes, std::size_t offset, std::uint16_t value) {
    bytes[offset] = static_cast<std::uint8_t>(value & 0xFFu);
    bytes[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}

constexpr std::uint16_t GetLe16(std::span<const std::uint8_t> bytes, std::size_t offset) {
    return static_cast<std::uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

}  // namespace kavro
