// Admission checks: the mailer's file passwords and the limits of a call.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "base/config.h"

namespace kavro {

struct RspInfo;

int CheckSecurity(Config* cfg);

// The last decisions on every candidate still Okay: the file must be a
// regular file the program can read, newer or older as its request asks,
// and within the call's limits. Each file is looked up once. A later
// candidate for a file already admitted stays Okay, marked `again`: it is
// reported but not listed again, and costs nothing against the limits.
int CheckLimits(Config* cfg);

// A mailer's own test of the host path of a file that was found, before the
// file is counted; false refuses the file as Missing (the test says why).
using HostPathCheck = std::function<bool(const RspInfo& rsp, const std::string& hostPath)>;
int CheckLimits(Config* cfg, const HostPathCheck& check);

// The rule of one file password: every candidate still Okay whose path
// contains name (upper case) becomes BadPassword unless its request carried
// password (case ignored). The list must search with CmpRspInfoToPath
// (FLsetCompare) already.
void ApplyFilePassword(RspList* list, const char* name, std::string_view password);

}  // namespace kavro
