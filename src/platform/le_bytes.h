// Little-endian numbers of the DOS file layouts (the mailer's setup file, the
// BBS's index, areas and catalogue files, the reply packet): low byte first,
// whatever the host's order. Fields are read from and stored into a byte
// buffer at a pointer, never by casting a buffer to a struct.
#pragma once

#include <cstdint>

namespace kavro {

// The pointer must have the field's two or four bytes behind it.

constexpr std::uint16_t ReadLe16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

constexpr std::int16_t ReadLeS16(const std::uint8_t* p) {
    return static_cast<std::int16_t>(ReadLe16(p));
}

constexpr std::uint32_t ReadLe32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Stores into bytes of any one-byte type: the std::uint8_t arrays of the
// reply packet as well as the std::string images the format writers build.
template <typename Byte>
constexpr void PutLe16(Byte* p, std::uint16_t value) {
    static_assert(sizeof(Byte) == 1, "a byte buffer");
    p[0] = static_cast<Byte>(value & 0xFFu);
    p[1] = static_cast<Byte>(value >> 8);
}

template <typename Byte>
constexpr void PutLe32(Byte* p, std::uint32_t value) {
    PutLe16(p, static_cast<std::uint16_t>(value & 0xFFFFu));
    PutLe16(p + 2, static_cast<std::uint16_t>(value >> 16));
}

}  // namespace kavro
