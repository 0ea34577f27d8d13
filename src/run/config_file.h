// kavro's keywords of the configuration file.
#pragma once

#include <functional>

#include "base/config.h"

namespace kavro {

namespace formats {
struct ConfigPiece;
}

// Reads the configuration file named by cfg->cfgPath for kavro's keywords;
// a front end that reads keywords of its own gives alsoApply, which sees
// every piece of the same single reading. 0, with an error line, when the
// file cannot be opened or read whole.
int LoadConfig(Config* cfg,
               const std::function<void(const formats::ConfigPiece&)>& alsoApply = nullptr);

}  // namespace kavro
