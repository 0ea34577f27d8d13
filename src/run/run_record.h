// The record of one run: created with its two empty lists by the run
// sequence, released with everything it owns.
#pragma once

#include <memory>

#include "base/config.h"

namespace kavro {

// Creates the empty record with its two empty lists; 0 on failure (out null).
int CreateConfig(Config** out);
// Releases the record, its lists and their records; accepts null.
void DestroyConfig(Config* cfg);

// The one owner of a run's record: released by DestroyConfig.
struct ConfigDeleter {
    void operator()(Config* cfg) const { DestroyConfig(cfg); }
};
using ConfigPtr = std::unique_ptr<Config, ConfigDeleter>;

}  // namespace kavro
