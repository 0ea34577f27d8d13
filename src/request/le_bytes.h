// Little-endian fields of the BBS's binary files (low byte first), read from
// a byte buffer without casting it to a struct.
#pragma once

#include <cstdint>

namespace kavro {

inline std::uint16_t ReadLe16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

inline std::int16_t ReadLeS16(const unsigned char* p) {
    return static_cast<std::int16_t>(ReadLe16(p));
}

inline std::uint32_t ReadLe32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

}  // namespace kavro
