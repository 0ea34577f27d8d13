// The run sequence and its own stages: creating and releasing the run's
// record, the command line, the configuration file and the mailer's setup.
#pragma once

#include <functional>
#include <memory>

#include "base/config.h"
#include "base/log.h"
#include "base/privilege.h"

namespace kavro {

namespace formats {
struct ConfigPiece;
}

// Creates the empty record with its two empty lists; 0 on failure (out null).
int CreateConfig(Config** out);
// Releases the record, its lists and their records; accepts null.
void DestroyConfig(Config* cfg);

// The one owner of a run's record: released by DestroyConfig.
struct ConfigDeleter {
    void operator()(Config* cfg) const { DestroyConfig(cfg); }
};
using ConfigPtr = std::unique_ptr<Config, ConfigDeleter>;

// The whole run sequence of one request; returns the exit status.
int RunKavro(int argc, char** argv);

int ParseCommandLine(int argc, char** argv, Config* cfg);
// Reads the configuration file named by cfg->cfgPath for kavro's keywords;
// a front end that reads keywords of its own gives alsoApply, which sees
// every piece of the same single reading. 0, with an error line, when the
// file cannot be opened or read whole.
int LoadConfig(Config* cfg,
               const std::function<void(const formats::ConfigPiece&)>& alsoApply = nullptr);
int LoadCtlInfo(Config* cfg);

}  // namespace kavro
