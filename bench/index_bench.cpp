// kavro_index_bench: kavro-index on a large tree of plain directories against
// the floor of walking the same tree with `find AREAS -type f > /dev/null`,
// side by side, interleaved, medians, and kavro-index's peak memory.
//
//   kavro_index_bench [--files 1000000] [--dirs 200] [--runs 5]
//                     [--timeout 600] [--data DIR] [--keep] [--index PATH]
//
// The tree (one empty file per name and a FILES.BBS describing every file in
// each directory) is made once in DATA/AREAS and reused by later runs on the
// same DATA; it is removed at the end unless --keep is given.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "timed_process.h"

namespace kavro::bench {

namespace fs = std::filesystem;

namespace {

// An empty data means a folder under the system's temporary directory, chosen in Main. The default
// index path is a macro that must be defined when this is compiled.
struct Options {
    long files = 1000000;
    int dirs = 200;
    int runs = 5;
    double timeout = 600;
    std::string data;
    bool keep = false;
    std::string index = KAVRO_INDEX_BINARY;
};

// Exits with 2, which sets a bad command line apart from the 1 of a failed run. Being noreturn, it
// lets the callers go on as if their check had passed.
[[noreturn]] void Usage(const char* message) {
    std::fprintf(stderr,
                 "kavro_index_bench: %s\n"
                 "usage: kavro_index_bench [--files N] [--dirs N] [--runs N] [--timeout S]\n"
                 "                         [--data DIR] [--keep] [--index PATH]\n",
                 message);
    std::exit(2);
}

Options ParseOptions(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Captures i by reference and steps it, so the loop doesn't take the value for an option.
        // An option at the very end, such as a lone "--files", ends in Usage.
        const auto value = [&]() -> std::string {
            if (i + 1 >= argc) Usage(("missing value for " + arg).c_str());
            return argv[++i];
        };
        if (arg == "--files")
            o.files = std::atol(value().c_str());
        else if (arg == "--dirs")
            o.dirs = std::atoi(value().c_str());
        else if (arg == "--runs")
            o.runs = std::atoi(value().c_str());
        else if (arg == "--timeout")
            o.timeout = std::atof(value().c_str());
        else if (arg == "--data")
            o.data = value();
        else if (arg == "--keep")
            o.keep = true;
        else if (arg == "--index")
            o.index = value();
        else
            Usage(("unknown option " + arg).c_str());
    }
    // atol and atoi give 0 for text that isn't a number, so "--files abc" is refused here too. The
    // later code relies on this: MakeTree steps by dirs, and Median needs at least one run.
    if (o.files < 1 || o.dirs < 1 || o.runs < 1) Usage("counts must be positive");
    return o;
}

// Takes a copy, so sorting leaves the caller's list in run order. Five values give v[2]; four give
// the mean of v[1] and v[2]. The list must not be empty.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Pads to seven digits, so 42 becomes "F0000042.ZIP", an 8.3 name. From 10000000 on, the names
// grow longer than eight characters.
std::string Name(long i) {
    char name[32];
    std::snprintf(name, sizeof name, "F%07ld.ZIP", i);
    return name;
}

// Makes the tree unless a finished one of the same shape is there.
void MakeTree(const Options& o, const fs::path& areas) {
    // Written last, so a tree whose making was cut short has no marker and is made again.
    const fs::path done = areas / ".shape";
    const std::string shape = std::to_string(o.files) + " " + std::to_string(o.dirs);
    {
        // The inner block closes the marker before the tree is removed. A missing file fails
        // getline and counts as a different shape.
        std::ifstream in(done);
        std::string have;
        if (std::getline(in, have) && have == shape) return;
    }
    // Files left from another shape would be walked as well and falsify the counts, so the making
    // starts from nothing.
    fs::remove_all(areas);
    std::fprintf(stderr, "kavro_index_bench: making %ld files in %d directories\n", o.files,
                 o.dirs);
    for (int d = 0; d < o.dirs; ++d) {
        const fs::path dir = areas / ("D" + std::to_string(d));
        fs::create_directories(dir);
        std::string bbs;
        // Deals the files out in turn: 10 files in 3 directories put 0, 3, 6 and 9 in D0, 1, 4 and
        // 7 in D1, and 2, 5 and 8 in D2. Sizes differ by one at most.
        for (long i = d; i < o.files; i += o.dirs) {
            const std::string name = Name(i);
            const int fd = open((dir / name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd < 0) {
                std::perror((dir / name).c_str());
                std::exit(1);
            }
            close(fd);
            bbs += name + "  Description of file " + std::to_string(i) + "\r\n";
        }
        // Binary mode keeps the CR LF ends as built. With more directories than files, the last
        // ones get an empty FILES.BBS.
        std::ofstream(dir / "FILES.BBS", std::ios::binary) << bbs;
    }
    std::ofstream(done) << shape << "\n";
}

// Written on every start, even when the tree is reused. The outputs go to OUT, beside AREAS, so
// they never add to what find walks.
void WriteConfig(const Options& o, const fs::path& root) {
    fs::create_directories(root / "OUT" / "CAT");
    std::ofstream cfg(root / "KAVRO.CFG", std::ios::binary);
    cfg << "index " << (root / "OUT" / "MAXFILES.IDX").string() << "\r\n"
        << "areas " << (root / "OUT" / "AREA.DAT").string() << "\r\n"
        << "catalogues " << (root / "OUT" / "CAT").string() << "\r\n";
    // The numbers and "D" names must match the directories that MakeTree made from the same count.
    for (int d = 0; d < o.dirs; ++d) {
        cfg << "filearea " << d << " " << (root / "AREAS" / ("D" + std::to_string(d))).string()
            << " NORMAL\r\n";
    }
}

// Passes on PATH alone, so other variables of the caller's shell can't influence the timings. If
// PATH is unset the list is empty.
std::vector<std::string> Environment() {
    std::vector<std::string> env;
    if (const char* path = std::getenv("PATH")) env.push_back(std::string("PATH=") + path);
    return env;
}

int Main(int argc, char** argv) {
    const Options o = ParseOptions(argc, argv);
    PrepareChildWaiting();
    const fs::path root =
        o.data.empty() ? fs::temp_directory_path() / "kavro-index-bench" : fs::path(o.data);
    fs::create_directories(root);
    MakeTree(o, root / "AREAS");
    WriteConfig(o, root);

    // "AREAS" is relative, so find has to run with root as its working folder.
    const Launch find{"/usr/bin/find", {"AREAS", "-type", "f"}, root.string(), Environment()};
    // The error output lies in root but outside AREAS, where it doesn't change the measured tree.
    const Launch index{o.index,       {"-C", (root / "KAVRO.CFG").string()},
                       root.string(), Environment(),
                       "/dev/null",   (root / "index.err").string()};
    std::vector<double> findTimes, indexTimes, findCpu, indexCpu;
    long peakKiB = 0;
    // Each round runs both programs back to back, so a slow spell of the machine tends to hit both
    // rather than one side of the ratio.
    for (int r = 0; r < o.runs; ++r) {
        const TimedRun f = RunTimed(find, o.timeout);
        const TimedRun k = RunTimed(index, o.timeout);
        // One failure ends the whole benchmark without medians. Returning here skips the removal
        // below, so index.err can still be read and the tree reused.
        if (f.exitStatus != 0 || k.exitStatus != 0) {
            std::fprintf(stderr,
                         "kavro_index_bench: run %d failed (find %d, kavro-index %d); see %s\n",
                         r + 1, f.exitStatus, k.exitStatus, (root / "index.err").c_str());
            return 1;
        }
        findTimes.push_back(f.seconds);
        indexTimes.push_back(k.seconds);
        findCpu.push_back(f.cpuSeconds);
        indexCpu.push_back(k.cpuSeconds);
        // Keeps the worst run, not the median, because the memory goal is a ceiling.
        peakKiB = std::max(peakKiB, k.maxRssKiB);
        std::printf("run %d: find %.3f s (cpu %.3f s), kavro-index %.3f s (cpu %.3f s), %ld KiB\n",
                    r + 1, f.seconds, f.cpuSeconds, k.seconds, k.cpuSeconds, k.maxRssKiB);
    }
    const double floor = Median(findTimes);
    const double tool = Median(indexTimes);
    std::printf("%ld files in %d directories, %d runs interleaved\n", o.files, o.dirs, o.runs);
    std::printf("median find -type f: %.3f s\n", floor);
    // The ratio is tool over floor: 3.0 s against 1.5 s prints 2.00. The goals are only printed;
    // missing one doesn't change the exit status.
    std::printf("median kavro-index:  %.3f s  (%.2f x the floor; goal at most 2)\n", tool,
                tool / floor);
    std::printf("median cpu (user+system): find %.3f s, kavro-index %.3f s (%.2f x)\n",
                Median(findCpu), Median(indexCpu), Median(indexCpu) / Median(findCpu));
    // 262144 KiB would print as 256.0 MiB.
    std::printf("peak memory of kavro-index: %.1f MiB (goal under 256)\n", peakKiB / 1024.0);

    // Removes root as a whole, with the configuration, the outputs and any folder given by --data,
    // so a tree meant for reuse needs --keep on every run.
    if (!o.keep) fs::remove_all(root);
    return 0;
}

}  // namespace
}  // namespace kavro::bench

int main(int argc, char** argv) {
    return kavro::bench::Main(argc, argv);
}
