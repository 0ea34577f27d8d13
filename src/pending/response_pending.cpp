// Placeholders for functions not built yet; the owner deletes each one as
// the real definition lands, and this file with the last one.
#pragma GCC diagnostic ignored "-Wunused-parameter"
#include "response/response.h"

namespace kavro {
int WriteResponse(Config* cfg) { return 0; }
std::uint32_t UpdBlkCrc32(std::uint16_t count, const void* block, std::uint32_t value) { return 0; }
char* StripUnderscores(char* text) { return nullptr; }
char* FixLinefeeds(char* text) { return nullptr; }
}  // namespace kavro
