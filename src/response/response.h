// The response writer: the response list for the mailer, the reply packet
// with its report, and the result log lines.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/config.h"

namespace kavro {

// Writes the response list, the reply packet and the result lines; 1 once
// the response list was written, 0 when it could not be.
int WriteResponse(Config* cfg);

// Running CRC-32 (reflected, polynomial 0xEDB88320) without inversion on
// entry or exit.
std::uint32_t UpdBlkCrc32(std::uint16_t count, const void* block, std::uint32_t value);

// In place: every underscore becomes a space; null is returned unchanged.
char* StripUnderscores(char* text);
// In place: every LF becomes CR; null is returned unchanged.
char* FixLinefeeds(char* text);

}  // namespace kavro
