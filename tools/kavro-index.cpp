// kavro-index: builds KAVRO's file base (master index, areas file, area
// catalogues) from plain directories with FILES.BBS descriptions.
#include "base/version_help.h"
#include "indexer/run_index.h"
#include "platform/process.h"

int main(int argc, char** argv) {
    if (const auto answered =
            kavro::AnswerVersionOrHelp(argc, argv, "kavro-index", kavro::indexer::kIndexUsage)) {
        return *answered;
    }
    // Past a file size limit a write then fails with an error the build
    // reports, instead of the signal ending the tool half-way.
    kavro::IgnoreFileSizeSignal();
    return kavro::indexer::RunKavroIndex(argc, argv);
}
