// Micro-benchmarks of patmat: the request shapes of a usual call against
// index names, and the adversarial shapes against ever longer runs of "A".
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "micro.h"
#include "request/request.h"

namespace kavro::bench {

namespace {

// Times patmat in two ways: usual patterns walked over a fixed set of made-up file names, and hard
// patterns against texts of growing length. The usual cases are registered by the macro during
// static initialisation, the hard ones when main calls RegisterPatmatWorstCases, which times
// single calls to find the lengths worth running. Both groups run later, from
// RunSpecifiedBenchmarks.
const std::vector<std::string>& IndexLikeNames() {
    static const std::vector<std::string> names = [] {
        // The fixed seed gives the same names in every run, so timings can be compared between
        // runs.
        std::mt19937_64 rng(7);
        const std::string chars = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
        std::vector<std::string> out;
        for (int i = 0; i < 4096; ++i) {
            std::string name;
            const std::size_t length = 1 + rng() % 8;
            for (std::size_t k = 0; k < length; ++k) name += chars[rng() % chars.size()];
            name += '.';
            // The remainder by 26 keeps the extension to letters, which are the first 26 entries
            // of chars.
            for (int k = 0; k < 3; ++k) name += chars[rng() % 26];
            out.push_back(name);
        }
        return out;
    }();
    return names;
}

const std::vector<std::string> kUsualPatterns = {
    "PKZ204G.EXE", "*.ZIP", "PK*.EXE", "????????.TXT", "*DOOM*", "NODEDIFF.A??", "*",
};

void BM_PatmatUsual(benchmark::State& state) {
    const std::string& pattern = kUsualPatterns[static_cast<std::size_t>(state.range(0))];
    const auto& names = IndexLikeNames();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(patmat(names[i].c_str(), pattern.c_str()));
        // Wraps without a division, which holds only while the number of names is a power of two:
        // with 4096 names the mask is 4095, and index 4095 is followed by 4096 & 4095 = 0.
        i = (i + 1) & (names.size() - 1);
    }
    state.SetLabel(pattern);
    state.SetItemsProcessed(state.iterations());
}
// Must stay below kUsualPatterns: initialisation within one source file runs from top to bottom,
// and size() is read here to give the range 0 to 6.
BENCHMARK(BM_PatmatUsual)->DenseRange(0, static_cast<int>(kUsualPatterns.size()) - 1);

// The long W3 shape: 125 "*A" and a final "*C" that no text holds.
std::string LongStarPattern() {
    std::string p;
    for (int i = 0; i < 125; ++i) p += "*A";
    return p + "*C";
}

struct WorstShape {
    const char* label;
    std::string pattern;
};

double SecondsOfOneCall(const std::string& text, const std::string& pattern) {
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(patmat(text.c_str(), pattern.c_str()));
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

// Lengths double from 8 to 16384 while a single call stays cheap; once one
// call takes longer than kTooSlow the longer texts would not finish in any
// useful time, and they are listed as skipped instead.
void RegisterPatmatWorstCases() {
    constexpr double kTooSlow = 0.05;
    // Static because the registered lambdas hold references to these shapes and run after this
    // function has returned.
    static const std::vector<WorstShape> shapes = {
        {"*A*A*A*A*A*A*A*A*A*B", "*A*A*A*A*A*A*A*A*A*B"},
        {"*?*?*?*?*?*?*?*?*?B", "*?*?*?*?*?*?*?*?*?B"},
        {"(*A)x125*C", LongStarPattern()},
    };
    for (const WorstShape& shape : shapes) {
        bool tooSlow = false;
        for (std::size_t length = 8; length <= 16384; length *= 2) {
            const std::string name =
                std::string("BM_PatmatWorst/") + shape.label + "/" + std::to_string(length);
            if (!tooSlow) {
                // This probe runs at registration, so its cost is paid even for cases that a
                // filter leaves out. Once tooSlow is set, the shape gets no further probe.
                const double once = SecondsOfOneCall(std::string(length, 'A'), shape.pattern);
                tooSlow = once > kTooSlow;
                if (tooSlow) {
                    std::fprintf(stderr, "%s: one call took %.2f s; longer texts skipped\n",
                                 name.c_str(), once);
                }
            }
            if (tooSlow) {
                benchmark::RegisterBenchmark(name.c_str(), [](benchmark::State& state) {
                    for (auto _ : state) break;
                    state.SkipWithError("skipped: a shorter text already took too long");
                });
                continue;
            }
            benchmark::RegisterBenchmark(name.c_str(), [length, &shape](benchmark::State& state) {
                const std::string text(length, 'A');
                for (auto _ : state) {
                    benchmark::DoNotOptimize(patmat(text.c_str(), shape.pattern.c_str()));
                }
                state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(length));
            });
        }
    }
}

}  // namespace kavro::bench
