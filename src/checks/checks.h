// Admission checks: the mailer's file passwords and the limits of a call.
#pragma once

#include "base/config.h"

namespace kavro {

int CheckSecurity(Config* cfg);
int CheckLimits(Config* cfg);

}  // namespace kavro
