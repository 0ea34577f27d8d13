// kavro_bench: generates synthetic file bases, runs the workloads as whole
// kavro processes the way the mailer starts them, measures each against the
// floor (a fresh process that only reads the same index once), interleaved,
// and prints the medians.
//
//   kavro_bench [--sizes 10000,100000,1000000] [--workloads W1,W2,W3,W4,W5,W6,W7,W8]
//               [--runs 5] [--timeout 120] [--slow 10] [--seed 1]
//               [--data DIR] [--keep] [--kavro PATH] [--lower-hosts] [--matched-absent]
//               [--find-floor]
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>

#include "base_manifest.h"
#include "file_base.h"
#include "harness.h"
#include "timed_process.h"

#ifndef KAVRO_BENCH_BUILD_TYPE
// Used when the build does not define the name; it only labels the first line of the report.
#define KAVRO_BENCH_BUILD_TYPE "unknown"
#endif

namespace kavro::bench {

namespace fs = std::filesystem;

namespace {

// W4 asks for every file: its base is as large as a candidate list can hold
// with room to spare.
constexpr std::uint32_t kEverythingBase = 60000;

// The initial values are the defaults for options not given. ParseOptions leaves sizes in
// ascending order, and PrintGoals relies on that.
struct Options {
    std::vector<std::uint32_t> sizes = {10000, 100000, 1000000};
    std::vector<std::string> workloads = {"W1", "W2", "W3", "W4", "W5", "W6", "W7", "W8"};
    int runs = 5;
    double timeout = 120;
    double slow = 10;  // a cell whose first run takes longer is timed once
    std::uint64_t seed = 1;
    std::string data;  // empty: a fresh folder below the temporary directory
    bool keep = false;
    std::string kavro;
    HostLayout layout;
    bool findFloor = false;  // the floor lists and stats the area folders
};

// Also ends the run when the setup fails, for example when no scratch folder can be made. It exits
// with status 2, while a failed generation exits with 1. Being noreturn, it lets functions such as
// FindCat end on a call to it without a return value.
[[noreturn]] void Usage(const char* message) {
    std::fprintf(stderr,
                 "kavro_bench: %s\n"
                 "usage: kavro_bench [--sizes N,N,...] [--workloads W1,...,W8] [--runs R]\n"
                 "                   [--timeout SECONDS] [--slow SECONDS] [--seed S]\n"
                 "                   [--data DIR] [--keep] [--kavro PATH]\n"
                 "                   [--lower-hosts] [--matched-absent] [--find-floor]\n",
                 message);
    std::exit(2);
}

// Empty pieces are dropped: "W1,,W3," gives W1 and W3, and an empty text gives an empty list.
std::vector<std::string> SplitCommas(const std::string& text) {
    std::vector<std::string> parts;
    std::stringstream in(text);
    std::string part;
    while (std::getline(in, part, ',')) {
        if (!part.empty()) parts.push_back(part);
    }
    return parts;
}

Options ParseOptions(int argc, char** argv) {
    Options o;
    // Set before the loop so that --kavro can replace it.
    o.kavro = kavro::testing::KavroBinary();
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Moves i on to the option's value, so the loop's own step then passes over it. Call it
        // exactly once for an option that takes a value.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) Usage(("missing value for " + arg).c_str());
            return argv[++i];
        };
        if (arg == "--sizes") {
            o.sizes.clear();
            for (const std::string& s : SplitCommas(value())) {
                // Text that is no number reads as 0 and is refused by the range check. A fraction
                // is cut off by the cast below.
                const double n = std::strtod(s.c_str(), nullptr);  // 1e6 is fine too
                if (n < 100 || n > 4e6) Usage("sizes must lie between 100 and 4000000");
                o.sizes.push_back(static_cast<std::uint32_t>(n));
            }
        } else if (arg == "--workloads") {
            o.workloads = SplitCommas(value());
        } else if (arg == "--runs") {
            // atoi gives 0 for text that is no number, and max raises that to one run.
            o.runs = std::max(1, std::atoi(value().c_str()));
        } else if (arg == "--timeout") {
            o.timeout = std::max(1.0, std::strtod(value().c_str(), nullptr));
        } else if (arg == "--slow") {
            o.slow = std::strtod(value().c_str(), nullptr);
        } else if (arg == "--seed") {
            o.seed = std::strtoull(value().c_str(), nullptr, 10);
        } else if (arg == "--data") {
            o.data = value();
        } else if (arg == "--keep") {
            o.keep = true;
        } else if (arg == "--kavro") {
            o.kavro = value();
        } else if (arg == "--lower-hosts") {
            o.layout.lowerCase = true;
        } else if (arg == "--matched-absent") {
            o.layout.matchedAbsent = true;
        } else if (arg == "--find-floor") {
            o.findFloor = true;
        } else {
            Usage(("unknown argument " + arg).c_str());
        }
    }
    // PrintGoals takes the last size as the largest and walks the sizes upwards to judge the
    // growth of W3.
    std::sort(o.sizes.begin(), o.sizes.end());
    return o;
}

bool Wants(const Options& o, const std::string& id) {
    return std::find(o.workloads.begin(), o.workloads.end(), id) != o.workloads.end();
}

// Takes a copy, so sorting leaves the caller's runs in the order they were made. The values 3, 1,
// 2 give 2; the values 4, 1, 3, 2 give (2 + 3) / 2 = 2.5. An empty list gives 0, so a caller that
// divides by a median must first know that there were runs.
double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Puts the run folder back as the mailer leaves it before a call: a fresh
// request list (kavro deletes it), no response list, log or packets.
void ResetRun(const Workload& w) {
    std::error_code ec;
    // Must happen before each run, since kavro deletes the list it has read. The source lies
    // beside the run folder, out of reach of the clearing below.
    fs::copy_file(w.requestCopyHost, w.requestListHost, fs::copy_options::overwrite_existing, ec);
    if (ec) Usage(("cannot write the request list " + w.requestListHost).c_str());
    // A response list left from the run before would be counted by CheckRun as the result of this
    // one. A file that is not there is no error for remove.
    fs::remove(w.responseListHost, ec);
    fs::remove(w.logHost, ec);
    for (const auto& entry : fs::directory_iterator(w.runDir)) {
        const std::string name = entry.path().filename().string();
        // The length test must come first: for a name shorter than four characters, size() - 4
        // would wrap round and substr would throw. SETUP.FD lies in the same folder and has to
        // survive, so only names of the form KAVR....PKT go.
        if (name.size() > 4 && name.rfind("KAVR", 0) == 0 &&
            name.substr(name.size() - 4) == ".PKT") {
            fs::remove(entry.path(), ec);
        }
    }
}

// What a run left: empty when it is right, else what is wrong.
std::string CheckRun(const Workload& w, const TimedRun& run) {
    // The first failure found is the one reported, so a run stopped by the time limit reads
    // "timeout" whatever its exit status is.
    if (!run.started) return "not started";
    if (run.timedOut) return "timeout";
    if (run.exitStatus != 0) return "exit " + std::to_string(run.exitStatus);
    // Streamed in small pieces: the driver's own memory peak must stay small,
    // since every child it starts begins from it.
    std::FILE* f = std::fopen(w.responseListHost.c_str(), "rb");
    if (f == nullptr) return "no response list";
    std::size_t sent = 0;
    char lastFirst = '\0';  // first character of the last line
    // This flag and lastFirst live outside the read loop, so a line cut by the end of a block is
    // not taken for two. For "+a\n+b\n-p\n" the loop ends with sent 2 and lastFirst '-'.
    bool atLineStart = true;
    char block[16384];
    while (std::size_t n = std::fread(block, 1, sizeof block, f)) {
        for (std::size_t i = 0; i < n; ++i) {
            if (atLineStart) {
                lastFirst = block[i];
                // The comparison adds 1 for a line that starts with "+" and 0 for others.
                sent += block[i] == '+';
            }
            atLineStart = block[i] == '\n';
        }
    }
    std::fclose(f);
    // The last line must begin with "-". An empty file leaves lastFirst at '\0', and an empty last
    // line leaves it at a line feed, so both fail here.
    if (lastFirst != '-') return "no packet line";
    if (sent != w.expectedSent) {
        return std::to_string(sent) + " sent, " + std::to_string(w.expectedSent) + " expected";
    }
    return {};
}

// One row of the table: a workload on one base. The four vectors hold timed runs only, while the
// peaks and problem also cover the untimed first round. The floor vectors can be one longer than
// the kavro ones when a timed run hits the limit.
struct Cell {
    std::string workload;
    std::uint32_t files = 0;
    std::size_t sent = 0;
    std::vector<double> kavroSeconds;
    std::vector<double> floorSeconds;
    std::vector<double> kavroCpu;  // CPU seconds of the same runs
    std::vector<double> floorCpu;
    long peakKiB = 0;
    long floorPeakKiB = 0;  // the same measure of cat: what every child starts from
    std::string problem;    // empty when every run was right
    bool timedOut = false;
    bool skipped = false;
    double kavroMedian() const { return Median(kavroSeconds); }
    double floorMedian() const { return Median(floorSeconds); }
};

std::string FindCat() {
    for (const char* p : {"/bin/cat", "/usr/bin/cat"}) {
        if (access(p, X_OK) == 0) return p;
    }
    Usage("no cat found for the floor");
}

// Called for each cell, but only with --find-floor, so a machine without find can still use the
// cat floor.
std::string FindFind() {
    for (const char* p : {"/usr/bin/find", "/bin/find"}) {
        if (access(p, X_OK) == 0) return p;
    }
    Usage("no find found for the floor");
}

// Runs one untimed round, then pairs of a floor run and a kavro run. The launches are built once
// and used for every round; only the run folder is put back in between. A cell that gets no timed
// run keeps its vectors empty, which Find and PrintRow take as the sign of no measurement.
Cell MeasureCell(const Options& o, const FileBase& base, const Workload& w,
                 const std::string& cat) {
    Cell cell;
    cell.workload = w.id;
    cell.files = base.files;
    cell.sent = w.expectedSent;

    Launch kavro{o.kavro, w.args, w.runDir, base.env, "/dev/null", w.runDir + "/CONSOLE.TXT"};
    // The floor: reading the index once, or listing and stat-ing every file
    // of the area folders (what looking each file up cannot beat).
    const std::string areaRoot = base.root + (o.layout.lowerCase ? "/C/files" : "/C/FILES");
    // Both floors run in the same folder and environment as kavro. The -printf format asks for
    // size and modification time, which makes find stat each file instead of only reading folder
    // entries. The area root must be spelt in the case in which the generator wrote the area
    // folders, hence the choice above.
    Launch floor =
        o.findFloor ? Launch{FindFind(),  {areaRoot, "-type", "f", "-printf", "%s %T@\n"},
                             w.runDir,    base.env,
                             "/dev/null", "/dev/null"}
                    : Launch{cat, {base.indexHost}, w.runDir, base.env, "/dev/null", "/dev/null"};

    // The reset comes before RunTimed, so copying the request list is not part of the measured
    // time.
    auto runKavro = [&]() {
        ResetRun(w);
        const TimedRun run = RunTimed(kavro, o.timeout);
        cell.peakKiB = std::max(cell.peakKiB, run.maxRssKiB);
        const std::string problem = CheckRun(w, run);
        // Keeps the first problem: a later good run does not clear it, and a later bad one does
        // not replace it.
        if (!problem.empty() && cell.problem.empty()) cell.problem = problem;
        if (run.timedOut) cell.timedOut = true;
        return run;
    };

    // Needs no ResetRun, since the floor only reads the index or lists the area folders and leaves
    // the run folder alone.
    auto runFloor = [&]() {
        const TimedRun run = RunTimed(floor, o.timeout);
        cell.floorPeakKiB = std::max(cell.floorPeakKiB, run.maxRssKiB);
        return run;
    };

    // Untimed first round: warms the page cache and shows how slow the cell is.
    runFloor();
    const TimedRun first = runKavro();
    // Without a finished first run there is nothing to time. A run that finished with a wrong
    // result is still timed, and its problem shows in the check column.
    if (first.timedOut || !first.started) return cell;
    // With the defaults, a first run of 12 s leaves one timed run, and one of exactly 10 s still
    // gets five.
    const int runs = first.seconds > o.slow ? 1 : o.runs;
    for (int r = 0; r < runs; ++r) {
        // The floor runs right before its kavro run in each round, so a slow spell of the machine
        // tends to fall on both and disturbs the ratio less.
        const TimedRun floorRun = runFloor();
        cell.floorSeconds.push_back(floorRun.seconds);
        cell.floorCpu.push_back(floorRun.cpuSeconds);
        const TimedRun run = runKavro();
        // A run cut off by the limit has no meaningful duration and is left out. The runs before
        // it still count, and runKavro has already set timedOut.
        if (run.timedOut) break;
        cell.kavroSeconds.push_back(run.seconds);
        cell.kavroCpu.push_back(run.cpuSeconds);
    }
    return cell;
}

std::string FormatMs(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", seconds * 1000);
    return text;
}

// Values that do not exist stay empty strings and print as blanks, so the columns hold. The widths
// in the format must agree with PrintHeader.
void PrintRow(const Cell& c) {
    std::string kavro, floor, ratio, peak, floorPeak;
    if (c.skipped) {
        kavro = "skipped";
    } else if (c.timedOut && c.kavroSeconds.empty()) {
        kavro = "timeout";
    } else {
        kavro = FormatMs(c.kavroMedian());
        floor = FormatMs(c.floorMedian());
        char text[32];
        std::snprintf(text, sizeof text, "%.1fx", c.kavroMedian() / c.floorMedian());
        ratio = text;
    }
    // Known even for a timeout, since the untimed round records it too. It is kept in KiB and
    // shown in MiB: 5120 prints as 5.0.
    if (c.peakKiB > 0) {
        char text[32];
        std::snprintf(text, sizeof text, "%.1f", static_cast<double>(c.peakKiB) / 1024);
        peak = text;
    }
    if (c.floorPeakKiB > 0) {
        char text[32];
        std::snprintf(text, sizeof text, "%.1f", static_cast<double>(c.floorPeakKiB) / 1024);
        floorPeak = text;
    }
    std::string cpu, floorCpu, cpuRatio;
    // The test also protects the division: a kavro CPU value is stored only after a floor value of
    // the same round, so both lists have entries here.
    if (!c.kavroCpu.empty()) {
        cpu = FormatMs(Median(c.kavroCpu));
        floorCpu = FormatMs(Median(c.floorCpu));
        char text[32];
        std::snprintf(text, sizeof text, "%.1fx", Median(c.kavroCpu) / Median(c.floorCpu));
        cpuRatio = text;
    }
    const std::string check = c.skipped ? "" : c.problem.empty() ? "ok" : c.problem;
    // The column "n" is the number of finished timed runs, so a slow cell shows 1 there.
    std::printf("%-4s %9u %12s %10s %8s %9s %9s %7zu %2zu  %-6s %10s %9s %8s\n", c.workload.c_str(),
                c.files, kavro.c_str(), floor.c_str(), ratio.c_str(), peak.c_str(),
                floorPeak.c_str(), c.sent, c.kavroSeconds.size(), check.c_str(), cpu.c_str(),
                floorCpu.c_str(), cpuRatio.c_str());
    std::fflush(stdout);
}

void PrintHeader() {
    std::printf("%-4s %9s %12s %10s %8s %9s %9s %7s %2s  %-6s %10s %9s %8s\n", "wl", "files",
                "kavro ms", "floor ms", "ratio", "peak MiB", "floor MiB", "sent", "n", "check",
                "kavro cpu", "floor cpu", "cpu ratio");
}

// Passes over cells without a timed run, so the medians of a cell it returns rest on at least one
// run. The pointer leads into the vector and holds only while that is not changed.
const Cell* Find(const std::vector<Cell>& cells, const std::string& id, std::uint32_t files) {
    for (const Cell& c : cells) {
        if (c.workload == id && c.files == files && !c.kavroSeconds.empty()) return &c;
    }
    return nullptr;
}

// Judges the largest requested size, except for the W3 growth, W4, memory and correctness lines,
// which look at other cells as well. The verdicts are text only and do not change the exit status.
void PrintGoals(const std::vector<Cell>& cells, const Options& o) {
    std::printf("\nGoals\n");
    const std::uint32_t big = o.sizes.empty() ? 0 : o.sizes.back();
    auto ratioGoal = [&](const char* id, double limit) {
        const Cell* c = Find(cells, id, big);
        if (c == nullptr) {
            std::printf("  %s at %u files <= %.1fx floor: not measured\n", id, big, limit);
            return;
        }
        // The medians are taken first and then divided, not the other way round. With 30 ms
        // against a floor of 20 ms the ratio is 1.5, which still meets a limit of 1.5.
        const double ratio = c->kavroMedian() / c->floorMedian();
        const double cpuRatio = Median(c->kavroCpu) / Median(c->floorCpu);
        // Two places: the verdict compares the exact ratio, and one place
        // would show 1.54 as the limit itself.
        std::printf("  %s at %u files <= %.1fx floor: %.2fx  %s (CPU time: %.2fx  %s)\n", id, big,
                    limit, ratio, ratio <= limit ? "met" : "MISSED", cpuRatio,
                    cpuRatio <= limit ? "met" : "MISSED");
    };
    ratioGoal("W1", 1.5);
    ratioGoal("W2", 4.0);
    ratioGoal("W5", 4.0);
    // Runs inside the name: no goal yet, only a figure that must not grow.
    if (const Cell* c = Find(cells, "W8", big)) {
        std::printf("  W8 at %u files: %.2fx floor (CPU time: %.2fx); not to grow, 4x the aim\n",
                    big, c->kavroMedian() / c->floorMedian(),
                    Median(c->kavroCpu) / Median(c->floorCpu));
    }

    // Every call within 10 s, the hostile lists included.
    for (const char* id : {"W6", "W7"}) {
        const Cell* c = Find(cells, id, big);
        if (c == nullptr) {
            std::printf("  %s at %u files <= 10 s: not measured\n", id, big);
            continue;
        }
        // Judged on elapsed time, not CPU time, and on the median of the timed runs.
        std::printf("  %s at %u files <= 10 s: %.2f s  %s\n", id, big, c->kavroMedian(),
                    c->kavroMedian() <= 10 ? "met" : "MISSED");
    }

    // W3 is linear when ten times the files cost about ten times the time
    // (less, while fixed costs still weigh).
    const Cell* previous = nullptr;
    for (std::uint32_t n : o.sizes) {
        const Cell* c = Find(cells, "W3", n);
        if (c != nullptr && previous != nullptr) {
            const double growth = c->kavroMedian() / previous->kavroMedian();
            // From 10000 to 100000 files the scale is 10, so a time up to 15 times as long still
            // counts as linear.
            const double scale = static_cast<double>(n) / previous->files;
            std::printf("  W3 from %u to %u files (x%.0f): time x%.1f  %s\n", previous->files, n,
                        scale, growth, growth <= scale * 1.5 ? "linear" : "SUPERLINEAR");
        }
        // Moves on only past a measured size. If the middle one of 10000, 100000 and 1000000 is
        // missing, the last is compared with the first, at a scale of 100.
        if (c != nullptr) previous = c;
    }
    if (Find(cells, "W3", big) == nullptr) std::printf("  W3: no complete measurement\n");

    // Both cells must come from the base of this fixed size, whatever --sizes says. Main adds W1
    // to that base whenever W4 is wanted, so that this comparison has its other half.
    const Cell* w4 = Find(cells, "W4", kEverythingBase);
    const Cell* w1 = Find(cells, "W1", kEverythingBase);
    if (w4 != nullptr && w1 != nullptr) {
        const double ratio = w4->kavroMedian() / w1->kavroMedian();
        std::printf("  W4 <= 10x W1 at %u files: %.1fx  %s\n", kEverythingBase, ratio,
                    ratio <= 10 ? "met" : "MISSED");
    } else {
        std::printf("  W4 <= 10x W1 at %u files: not measured\n", kEverythingBase);
    }

    // Covers each cell, also one that timed out, since its peak was recorded all the same. The
    // limit is compared in KiB, and exactly 32 MiB misses it.
    long peak = 0;
    for (const Cell& c : cells) peak = std::max(peak, c.peakKiB);
    std::printf("  peak memory < 32 MiB everywhere: %.1f MiB  %s\n",
                static_cast<double>(peak) / 1024, peak < 32 * 1024 ? "met" : "MISSED");

    bool wrong = false;
    // A skipped cell was never run and does not count as wrong; a timeout does.
    for (const Cell& c : cells) wrong = wrong || (!c.skipped && !c.problem.empty());
    std::printf("  results as expected in every run: %s\n", wrong ? "NO (see check)" : "yes");
}

// Generates in a child process, so that the generator's memory never counts
// in the driver's resident set, which every measured child starts from.
FileBase GenerateApart(const std::string& root, std::uint32_t files,
                       const std::vector<WorkloadKind>& kinds, std::uint64_t seed,
                       HostLayout layout) {
    const std::string manifest = root + "/MANIFEST.TXT";
    // Text still in the stdio buffers would be copied by fork and then written by both processes.
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0) Usage("cannot fork the generator");
    if (pid == 0) {
        int status = 0;
        try {
            // The inner call runs first and creates the folder root, in which the manifest is then
            // written. An exception must not leave this block, or the child would go on as a
            // second driver.
            WriteManifest(GenerateFileBase(root, files, kinds, seed, layout), manifest);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "kavro_bench: generating %u files failed: %s\n", files, e.what());
            status = 1;
        }
        // _exit does not flush stdio and skips the exit handlers, which belong to the parent, so
        // the flush has to be made by hand.
        std::fflush(nullptr);
        _exit(status);
    }
    int status = 0;
    // A signal can interrupt the wait before the child has ended; only then is it repeated.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Covers a child killed by a signal as well as one that reported failure, so a manifest from
    // an unfinished generation is not read.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) std::exit(1);
    return ReadManifest(manifest);
}

std::string MakeRoot(const Options& o) {
    if (!o.data.empty()) {
        fs::create_directories(o.data);
        // Must be absolute: the run folders, the index path and KAVRO_DRIVE_C all derive from it,
        // and the runs are started in a different working folder.
        return fs::absolute(o.data).string();
    }
    std::string pattern = (fs::temp_directory_path() / "kavro-bench-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so pattern then holds the name of the folder it
    // created.
    if (mkdtemp(pattern.data()) == nullptr) Usage("cannot make a scratch folder");
    return pattern;
}

// Plans which workloads go on which base, then handles one base at a time: generate, measure its
// cells, delete. The goals come last because they compare cells across bases.
int Main(int argc, char** argv) {
    const Options o = ParseOptions(argc, argv);
    PrepareChildWaiting();
    const std::string cat = FindCat();
    const std::string root = MakeRoot(o);
    const auto started = std::chrono::steady_clock::now();

    std::printf("kavro_bench: %s (build type %s)\n", o.kavro.c_str(), KAVRO_BENCH_BUILD_TYPE);
    std::printf(
        "floor: %s INDEX > /dev/null; %d timed runs a cell, interleaved; medians; "
        "time limit %.0f s a run\n",
        cat.c_str(), o.runs, o.timeout);
    std::printf("data: %s\n", root.c_str());
    std::printf("hosts: areas in %s case, matched files %s; floor %s\n\n",
                o.layout.lowerCase ? "lower" : "upper",
                o.layout.matchedAbsent ? "absent" : "on disk",
                o.findFloor ? "find -printf over the area folders" : "cat INDEX");

    // Bases in ascending size; W4 gets a base of its own, shared with a W1
    // run for the comparison of the two.
    std::map<std::uint32_t, std::vector<WorkloadKind>> plan;
    for (std::uint32_t n : o.sizes) {
        for (auto [id, kind] :
             {std::pair{"W1", WorkloadKind::Literal}, std::pair{"W2", WorkloadKind::Wildcard},
              std::pair{"W3", WorkloadKind::Adversarial}, std::pair{"W5", WorkloadKind::Usual},
              std::pair{"W6", WorkloadKind::SameHostile},
              std::pair{"W7", WorkloadKind::ManyHostile},
              std::pair{"W8", WorkloadKind::MiddleRuns}}) {
            // The map entry comes into being only here, so a size for which no workload is wanted
            // gets no base.
            if (Wants(o, id)) plan[n].push_back(kind);
        }
    }
    if (Wants(o, "W4")) {
        // If --sizes also names this size, the entry exists already and W4 joins its workloads. W1
        // is then added only if it is missing, even when the user did not ask for it.
        auto& kinds = plan[kEverythingBase];
        if (std::find(kinds.begin(), kinds.end(), WorkloadKind::Literal) == kinds.end()) {
            kinds.insert(kinds.begin(), WorkloadKind::Literal);
        }
        kinds.push_back(WorkloadKind::Everything);
    }

    std::vector<Cell> cells;
    std::vector<std::string> timedOut;  // workloads not tried again on larger bases
    bool headerShown = false;
    for (const auto& [files, kinds] : plan) {
        const std::string baseRoot = root + "/n" + std::to_string(files);
        std::error_code ec;
        // Clears what an earlier run with --keep may have left in the same data folder, because
        // GenerateFileBase expects a root that does not exist yet.
        fs::remove_all(baseRoot, ec);
        std::fprintf(stderr, "generating %u files ...\n", files);
        const auto genStart = std::chrono::steady_clock::now();
        const FileBase base = GenerateApart(baseRoot, files, kinds, o.seed, o.layout);
        std::fprintf(
            stderr, "generated in %.1f s\n",
            std::chrono::duration<double>(std::chrono::steady_clock::now() - genStart).count());
        if (!headerShown) {
            PrintHeader();
            headerShown = true;
        }
        for (const Workload& w : base.workloads) {
            Cell cell;
            // The map runs from small to large, so a workload that hit the limit once would face
            // only larger bases from here on. After W3 times out at 100000 files, its row at
            // 1000000 reads "skipped".
            if (std::find(timedOut.begin(), timedOut.end(), w.id) != timedOut.end()) {
                cell.workload = w.id;
                cell.files = files;
                cell.sent = w.expectedSent;
                cell.skipped = true;
            } else {
                cell = MeasureCell(o, base, w, cat);
                if (cell.timedOut) timedOut.push_back(w.id);
            }
            PrintRow(cell);
            cells.push_back(cell);
        }
        // Deleting each base before the next is generated keeps the disk use to about one base at
        // a time.
        if (!o.keep) fs::remove_all(baseRoot, ec);
    }
    PrintGoals(cells, o);
    // Only a scratch folder made by MakeRoot is removed whole. A folder named by --data stays,
    // though its bases have gone unless --keep was given.
    if (!o.keep && o.data.empty()) {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    std::printf("\ntotal %.0f s\n",
                std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    return 0;
}

}  // namespace

}  // namespace kavro::bench

int main(int argc, char** argv) {
    return kavro::bench::Main(argc, argv);
}
