// kavro-index: builds KAVRO's file base (master index, areas file, area
// catalogues) from plain directories with FILES.BBS descriptions.
#include "indexer/run_index.h"
#include "platform/process.h"

int main(int argc, char** argv) {
    // Past a file size limit a write then fails with an error the build
    // reports, instead of the signal ending the tool half-way.
    kavro::IgnoreFileSizeSignal();
    return kavro::indexer::RunKavroIndex(argc, argv);
}
