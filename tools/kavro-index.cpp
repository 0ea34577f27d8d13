// kavro-index: builds KAVRO's file base (master index, areas file, area
// catalogues) from plain directories with FILES.BBS descriptions.
#include "indexer/run_index.h"

int main(int argc, char** argv) { return kavro::indexer::RunKavroIndex(argc, argv); }
