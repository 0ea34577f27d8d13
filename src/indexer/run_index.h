// kavro-index's run: the command line, the configuration, the build, and
// what the sysop sees on standard error.
#pragma once

namespace kavro::indexer {

// The command line, as --help and a wrong command line show it.
inline constexpr const char* kIndexUsage =
    "usage: kavro-index [--check | --check-mailer | --check-indexer] [-q | -v] [-C config]\n"
    "Builds KAVRO's file base (index, areas file, catalogues) from the folders\n"
    "of the filearea lines of config (default: KAVRO.CFG in the current folder).\n"
    "  --check    reads config as kavro, kavro-srif and kavro-index will and\n"
    "             reports every problem; writes nothing. Files are judged for\n"
    "             the user who runs it:\n"
    "  --check-mailer   only what kavro and kavro-srif read and write: run it\n"
    "             as the mailer's user\n"
    "  --check-indexer  only what kavro-index reads and writes: run it as the\n"
    "             user who builds the file base\n"
    "  -q         errors only (for cron): no progress, no names left out, no sums\n"
    "  -v         every name left out on a line of its own, not one line per\n"
    "             folder and reason\n"
    "  --help     this text; --version: the version\n"
    "See kavro-index(1).\n";

// Runs kavro-index with its command line; returns the exit status: 0 when
// the file base was written, 1 otherwise.
int RunKavroIndex(int argc, char** argv);

}  // namespace kavro::indexer
