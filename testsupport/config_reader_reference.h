// The three readers of the configuration file as they were before the
// programs read it through the one reader: kavro's, kavro-srif's and
// kavro-index's, each with its own line rule and dispatch. A reference for
// the differential test only; the programs never link it.
#pragma once

#include <string>
#include <vector>

#include "base/config.h"
#include "indexer/index_config.h"
#include "srif/srif_settings.h"

namespace kavro::reference {

int OldLoadConfig(Config* cfg);
bool OldLoadSrifSettings(const std::string& path, srif::SrifSettings& settings);
bool OldLoadIndexConfig(const std::string& cfgPath, indexer::IndexConfig& out,
                        std::vector<std::string>& errors);

}  // namespace kavro::reference
