// kavro-srif's keywords read on their own, outside the run: the run reads
// them in kavro's one pass over the configuration file, so only tests need
// a line or a whole file applied to the settings alone.
#pragma once

#include <string>

#include "srif/srif_settings.h"

namespace kavro::testing {

// Applies one line of the configuration file to the settings.
void ApplySrifLine(const char* line, srif::SrifSettings& settings);

// Reads the configuration file for kavro-srif's keywords alone; false, with
// the run's error line, when it cannot be opened or read whole.
[[nodiscard]] bool LoadSrifSettings(const std::string& path, srif::SrifSettings& settings);

}  // namespace kavro::testing
