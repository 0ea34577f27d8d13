// kavro-index: reads KAVRO's configuration, builds the file base, reports.
#include "indexer/run_index.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "base/option_scan.h"
#include "indexer/config_check.h"
#include "indexer/file_base.h"
#include "indexer/index_config.h"
#include "indexer/skipped_summary.h"

namespace kavro::indexer {

namespace {

constexpr const char* kDefaultConfig = "KAVRO.CFG";

using Clock = std::chrono::steady_clock;

// The steady clock never runs backwards, so setting the system time during a run upsets neither
// the progress interval nor the final figure.
double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Help that was asked for goes to standard output; after a wrong command line the same text goes
// to standard error.
void Usage(std::FILE* out) {
    std::fputs(kIndexUsage, out);
}

// What the command line asks for.
struct Arguments {
    std::string cfgPath;
    bool help = false;
    // Empty means a build.
    std::optional<CheckRole> check;  // the configuration check, for a role
    bool quiet = false;              // errors only
    bool verbose = false;            // every name left out on its own line
};

// "--check" (or one for a role), "-q", "-v", "-h" or "--help" (the rest
// unread), and the configuration path from "-C PATH" or "-CPATH" ("/C" too,
// as KAVRO takes its options), the last one counting.
constexpr std::array<CommandOption, 8> kOptions = {
    CommandOption{.word = "--check"},
    CommandOption{.word = "--check-mailer"},
    CommandOption{.word = "--check-indexer"},
    CommandOption{.word = "-h", .ends = true},
    CommandOption{.word = "--help", .ends = true},
    CommandOption{.letter = 'C'},
    CommandOption{.word = "-q"},
    CommandOption{.word = "-v"},
};

// Prints the fault itself and returns false; the caller adds the usage. The numbers into
// scan.values are positions in kOptions, so adding, removing or moving an option there means
// renumbering here: 0 to 2 are the checks, 3 and 4 help, 5 the path, 6 and 7 -q and -v.
bool ParseArgs(int argc, char** argv, Arguments& args) {
    CommandScan scan;
    if (!ScanCommandLine(argc, argv, kOptions, CommandRules{.starts = "-/", .operands = 0}, scan)) {
        std::fprintf(stderr, "kavro-index: %s\n", scan.fault.c_str());
        return false;
    }
    const int checks =
        (scan.values[0] ? 1 : 0) + (scan.values[1] ? 1 : 0) + (scan.values[2] ? 1 : 0);
    if (checks > 1) {
        std::fputs("kavro-index: one of --check, --check-mailer and --check-indexer at a time\n",
                   stderr);
        return false;
    }
    // At most one of these three is set after the count above, so their order does not matter.
    if (scan.values[0]) args.check = CheckRole::Every;
    if (scan.values[1]) args.check = CheckRole::Mailer;
    if (scan.values[2]) args.check = CheckRole::Indexer;
    args.help = scan.values[3].has_value() || scan.values[4].has_value();
    args.cfgPath = scan.values[5].value_or(kDefaultConfig);
    args.quiet = scan.values[6].has_value();
    args.verbose = scan.values[7].has_value();
    return true;
}

// What a failed build left for KAVRO to read.
const char* OutcomeOfFailure(const BuildReport& report) {
    switch (report.state) {
        case BaseState::PutBack:
            return report.hadBase
                       ? "the files replaced so far were put back; the previous file base stands"
                       : "the files written so far were removed again; no previous file base";
        case BaseState::Mixed:
            return "the file base is left part old, part new: mend the fault above and run "
                   "kavro-index again";
        default:
            return report.hadBase ? "nothing written; the previous file base stands"
                                  : "nothing written; no previous file base";
    }
}

}  // namespace

// Returns 1 for a wrong command line, a faulty configuration or a failed build, and 0 for help as
// well as for a finished build; a check returns RunConfigCheck's own result. The clock starts
// first, so the time shown at the end includes reading the configuration.
int RunKavroIndex(int argc, char** argv) {
    const Clock::time_point start = Clock::now();
    Arguments args;
    if (!ParseArgs(argc, argv, args)) {
        Usage(stderr);
        return 1;
    }
    if (args.help) {
        Usage(stdout);
        return 0;
    }
    // Leaves before the configuration is loaded for a build, so a check never reaches
    // BuildFileBase; -q and -v are not passed on to it.
    if (args.check) return RunConfigCheck(args.cfgPath, stdout, *args.check);

    IndexConfig cfg;
    std::vector<ConfigFinding> faults;
    // Every fault found is printed, not just the first, and the run ends before anything is built.
    if (!LoadIndexConfig(args.cfgPath, cfg, faults)) {
        for (const ConfigFinding& f : faults)
            std::fprintf(stderr, "kavro-index: %s\n", f.Text().c_str());
        return 1;
    }

    // A run that takes more than a second says how far it got, once a second.
    double lastShown = 0;
    // Runs only when an area is finished, so one long area stays silent until its end. With areas
    // done at 0.4, 1.2, 1.9 and 2.3 s, lines appear at 1.2 and 2.3: 1.9 comes only 0.7 s after the
    // last one.
    const auto progress = [&](std::size_t areas, std::size_t files) {
        const double now = SecondsSince(start);
        if (args.quiet || now < 1.0 || now - lastShown < 1.0) return;
        lastShown = now;
        std::fprintf(stderr, "kavro-index: %zu of %zu areas read, %zu files so far\n", areas,
                     cfg.areas.size(), files);
    };

    BuildReport report;
    const bool built = BuildFileBase(cfg, report, progress);
    // Comes before the test of built, so a failed run also tells which names it had left out by
    // then. With both -q and -v set, -q wins.
    if (!args.quiet) {
        const std::vector<std::string> told =
            args.verbose ? ListSkipped(report.skipped) : SummariseSkipped(report.skipped);
        for (const std::string& line : told)
            std::fprintf(stderr, "kavro-index: not indexed: %s\n", line.c_str());
    }
    // Errors and the outcome are printed even with -q.
    if (!built) {
        for (const std::string& e : report.errors)
            std::fprintf(stderr, "kavro-index: %s\n", e.c_str());
        std::fprintf(stderr, "kavro-index: %s\n", OutcomeOfFailure(report));
        return 1;
    }
    if (args.quiet) return 0;
    // The closing line is put together by up to three calls and only the last ends it, so no other
    // output may come between them.
    std::fprintf(stderr, "kavro-index: %zu areas, %zu files indexed, ", report.areas, report.files);
    if (cfg.longNames) std::fprintf(stderr, "%zu long names listed, ", report.longNames);
    // Counts the names themselves, which can be more than the lines printed above when those were
    // summarised.
    std::fprintf(stderr, "%zu names skipped, %.2f s\n", report.skipped.size(), SecondsSince(start));
    return 0;
}

}  // namespace kavro::indexer
