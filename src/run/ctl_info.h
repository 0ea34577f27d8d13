// The mailer's setup file: FrontDoor's settings for this call.
#pragma once

#include "base/config.h"

namespace kavro {

int LoadCtlInfo(Config* cfg);

}  // namespace kavro
