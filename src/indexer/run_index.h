// kavro-index's run: the command line, the configuration, the build, and
// what the sysop sees on standard error.
#pragma once

namespace kavro::indexer {

// Runs kavro-index with its command line; returns the exit status: 0 when
// the file base was written, 1 otherwise.
int RunKavroIndex(int argc, char** argv);

}  // namespace kavro::indexer
