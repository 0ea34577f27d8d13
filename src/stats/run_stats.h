// kavro-stats: the command line, the logs read into one tally, the report
// printed and the page written.
#pragma once

namespace kavro::stats {

extern const char* const kStatsUsage;

// The whole run; returns the exit status: 0 when every log was read whole
// (and the page written), 1 otherwise, the report printed all the same.
int RunKavroStats(int argc, char** argv);

}  // namespace kavro::stats
