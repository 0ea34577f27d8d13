// kavro-stats: what KAVRO's logs tell of a period, printed and, on asking,
// written as a web page.
#include "base/version_help.h"
#include "stats/run_stats.h"

int main(int argc, char** argv) {
    if (const auto answered =
            kavro::AnswerVersionOrHelp(argc, argv, "kavro-stats", kavro::stats::kStatsUsage)) {
        return *answered;
    }
    return kavro::stats::RunKavroStats(argc, argv);
}
