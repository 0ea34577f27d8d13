// The running CRC-32 behind the reply message's serial number.
#include <cstdint>

#include "base/crc32.h"
#include "response/response.h"

namespace kavro {

std::uint32_t UpdBlkCrc32(std::uint16_t count, const void* block, std::uint32_t value) {
    return UpdateCrc32(value, static_cast<const std::uint8_t*>(block), count);
}

}  // namespace kavro
