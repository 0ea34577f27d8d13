// kavro's command line, in the rules the mailer calls it by.
#pragma once

#include "base/config.h"

namespace kavro {

int ParseCommandLine(int argc, char** argv, Config* cfg);

}  // namespace kavro
