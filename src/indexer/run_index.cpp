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

namespace kavro::indexer {

namespace {

constexpr const char* kDefaultConfig = "KAVRO.CFG";

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void Usage(std::FILE* out) {
    std::fputs(kIndexUsage, out);
}

// "--check" (or one for a role), "-h" or "--help" (the rest unread), and
// the configuration path from "-C PATH" or "-CPATH" ("/C" too, as KAVRO
// takes its options), the last one counting.
constexpr std::array<CommandOption, 6> kOptions = {
    CommandOption{.word = "--check"},
    CommandOption{.word = "--check-mailer"},
    CommandOption{.word = "--check-indexer"},
    CommandOption{.word = "-h", .ends = true},
    CommandOption{.word = "--help", .ends = true},
    CommandOption{.letter = 'C'},
};

bool ParseArgs(int argc, char** argv, std::string& cfgPath, bool& help,
               std::optional<CheckRole>& check) {
    CommandScan scan;
    if (!ScanCommandLine(argc, argv, kOptions, CommandRules{.starts = "-/", .operands = 0}, scan))
        return false;
    const int checks =
        (scan.values[0] ? 1 : 0) + (scan.values[1] ? 1 : 0) + (scan.values[2] ? 1 : 0);
    if (checks > 1) return false;  // one role at a time
    if (scan.values[0]) check = CheckRole::Every;
    if (scan.values[1]) check = CheckRole::Mailer;
    if (scan.values[2]) check = CheckRole::Indexer;
    help = scan.values[3].has_value() || scan.values[4].has_value();
    cfgPath = scan.values[5].value_or(kDefaultConfig);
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

int RunKavroIndex(int argc, char** argv) {
    const Clock::time_point start = Clock::now();
    std::string cfgPath;
    bool help = false;
    std::optional<CheckRole> check;
    if (!ParseArgs(argc, argv, cfgPath, help, check)) {
        Usage(stderr);
        return 1;
    }
    if (help) {
        Usage(stdout);
        return 0;
    }
    if (check) return RunConfigCheck(cfgPath, stdout, *check);

    IndexConfig cfg;
    std::vector<ConfigFinding> faults;
    if (!LoadIndexConfig(cfgPath, cfg, faults)) {
        for (const ConfigFinding& f : faults)
            std::fprintf(stderr, "kavro-index: %s\n", f.Text().c_str());
        return 1;
    }

    // A run that takes more than a second says how far it got, once a second.
    double lastShown = 0;
    const auto progress = [&](std::size_t areas, std::size_t files) {
        const double now = SecondsSince(start);
        if (now < 1.0 || now - lastShown < 1.0) return;
        lastShown = now;
        std::fprintf(stderr, "kavro-index: %zu of %zu areas read, %zu files so far\n", areas,
                     cfg.areas.size(), files);
    };

    BuildReport report;
    const bool built = BuildFileBase(cfg, report, progress);
    for (const SkippedName& s : report.skipped) {
        std::fprintf(stderr, "kavro-index: not indexed: %s: %s\n", s.path.c_str(),
                     s.reason.c_str());
    }
    if (!built) {
        for (const std::string& e : report.errors)
            std::fprintf(stderr, "kavro-index: %s\n", e.c_str());
        std::fprintf(stderr, "kavro-index: %s\n", OutcomeOfFailure(report));
        return 1;
    }
    std::fprintf(stderr, "kavro-index: %zu areas, %zu files indexed, ", report.areas, report.files);
    if (cfg.longNames) std::fprintf(stderr, "%zu long names listed, ", report.longNames);
    std::fprintf(stderr, "%zu names skipped, %.2f s\n", report.skipped.size(), SecondsSince(start));
    return 0;
}

}  // namespace kavro::indexer
