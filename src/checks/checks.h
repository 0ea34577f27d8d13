// Admission checks: the mailer's file passwords and the limits of a call.
#pragma once

#include <string_view>

#include "base/config.h"

namespace kavro {

int CheckSecurity(Config* cfg);
int CheckLimits(Config* cfg);

// The rule of one file password: every candidate still Okay whose path
// contains name (upper case) becomes BadPassword unless its request carried
// password (case ignored). The list must search with CmpRspInfoToPath
// (FLsetCompare) already.
void ApplyFilePassword(RspList* list, const char* name, std::string_view password);

}  // namespace kavro
