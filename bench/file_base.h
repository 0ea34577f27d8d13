// A synthetic system for the benchmark: a Maximus file base of N files in 200
// areas on drive C:, the mailer's setup and security files, KAVRO's
// configuration, alias lists, and one run folder per workload with the
// request list that the mailer would write for it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kavro::bench {

// The workloads. Each is one whole kavro run as the mailer starts it.
enum class WorkloadKind {
    Literal,      // W1: ten literal names (eight present, two absent)
    Wildcard,     // W2: ten wildcard patterns of the usual shapes
    Adversarial,  // W3: 255 long star patterns against 255 long alias names
    Everything,   // W4: one "*" request, no match limit
    Usual,        // W5: the ten wildcard patterns callers usually send
    SameHostile,  // W6: 65534 copies of "*.*.*"
    ManyHostile,  // W7: 65534 different patterns that need two dots
    MiddleRuns,   // W8: ten patterns each with a run of fixed characters inside
};

struct Workload {
    std::string id;  // "W1" ... "W8"
    WorkloadKind kind;
    std::string runDir;                 // host folder: the run's cwd, holds SETUP.FD
    std::string requestListHost;        // host path of the request list
    std::vector<std::string> requests;  // the requested names, in list order
    std::string requestText;            // the list's bytes, written before every run
    // A copy of those bytes beside the run folder, from which the driver
    // writes the list: holding 65534 request lines itself would raise the
    // memory peak that every child it starts begins from.
    std::string requestCopyHost;
    std::string responseListHost;   // host path of the response list
    std::string logHost;            // host path of the log
    std::vector<std::string> args;  // kavro's options, as the mailer passes them
    std::size_t expectedSent = 0;   // "+" lines of a correct run
};

struct FileBase {
    std::string root;  // host folder; drive C: is root + "/C"
    std::uint32_t files = 0;
    std::string indexHost;         // host path of the master file index
    std::vector<std::string> env;  // the environment of every run
    std::vector<Workload> workloads;
};

inline constexpr std::uint16_t kBenchAreas = 200;

// How the areas lie on the host.
struct HostLayout {
    // The area folders and every file in them spelt in lower case, as
    // kavro-index sees a Unix folder (the index and the areas file keep the
    // upper-case DOS names); otherwise in upper case as the DOS paths are.
    bool lowerCase = false;
    // The indexed files the workloads match are not created: each candidate
    // then ends Missing once it is looked up, and only aliases are sent.
    bool matchedAbsent = false;
};

// Writes the whole system below root (which must not exist yet) with the
// given number of indexed files and the workloads asked for. Only the files
// that the workloads match are created on disk (sparse, of random sizes).
// The same seed and size give the same system.
FileBase GenerateFileBase(const std::string& root, std::uint32_t files,
                          const std::vector<WorkloadKind>& kinds, std::uint64_t seed,
                          HostLayout layout = {});

}  // namespace kavro::bench
