// Placeholders for functions not built yet; the owner deletes each one as
// the real definition lands, and this file with the last one.
#pragma GCC diagnostic ignored "-Wunused-parameter"
#include "checks/checks.h"

namespace kavro {
int CheckSecurity(Config* cfg) { return 0; }
int CheckLimits(Config* cfg) { return 0; }
}  // namespace kavro
