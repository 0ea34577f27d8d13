// Placeholders for functions not built yet; the owner deletes each one as
// the real definition lands, and this file with the last one.
#pragma GCC diagnostic ignored "-Wunused-parameter"
#include "run/kavro.h"

namespace kavro {
int LoadCtlInfo(Config* cfg) { return 0; }
}  // namespace kavro
