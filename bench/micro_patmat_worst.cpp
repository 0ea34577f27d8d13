// The wildcard matcher's worst cases: patterns of many "*" against ever
// longer runs of "A". Doubling the text must multiply the time by a bounded
// factor (about 2 for a fixed pattern, 4 when the pattern grows with the
// text), never by the exponential blow-up of trying every combination of
// star positions.
#include <benchmark/benchmark.h>

#include <string>

#include "request/request.h"

namespace kavro::bench {

namespace {

// Shapes of pattern, each with its own name; n is the text length.
std::string Pattern(int shape, int n) {
    switch (shape) {
        case 0:  // nine "*A" and an anchor the text never holds
            return "*A*A*A*A*A*A*A*A*A*B";
        case 1:  // "*?" throughout: every position fits every anchor
            return "*?*?*?*?*?*?*?*?*?*?A";
        case 2:  // alternating anchors, the last one never found
            return "*A*?*A*?*A*?*A*?*A*?B";
        case 3:  // one "*" and a piece that almost fits everywhere
            return "*" + std::string(static_cast<std::size_t>(n / 2), 'A') + "B";
        default: {  // as many "*A" as the text has characters
            std::string p;
            for (int i = 0; i < n / 2; ++i) p += "*A";
            return p + "*B";
        }
    }
}

constexpr const char* kShapeNames[] = {"nine *A then *B", "ten *? then A",
                                       "*A*? alternating then B", "* then n/2 A then B",
                                       "n/2 *A then *B"};

void BM_PatmatWorst(benchmark::State& state) {
    const int shape = static_cast<int>(state.range(0));
    const int n = static_cast<int>(state.range(1));
    const std::string text(static_cast<std::size_t>(n), 'A');
    const std::string pattern = Pattern(shape, n);
    for (auto _ : state) benchmark::DoNotOptimize(patmat(text.c_str(), pattern.c_str()));
    state.SetComplexityN(n);
    state.SetLabel(kShapeNames[shape]);
}

void WorstArgs(benchmark::internal::Benchmark* b, int shape) {
    for (int n = 64; n <= 16384; n *= 2) b->Args({shape, n});
}

BENCHMARK(BM_PatmatWorst)->Apply([](auto* b) { WorstArgs(b, 0); }) -> Complexity();
BENCHMARK(BM_PatmatWorst)->Apply([](auto* b) { WorstArgs(b, 1); }) -> Complexity();
BENCHMARK(BM_PatmatWorst)->Apply([](auto* b) { WorstArgs(b, 2); }) -> Complexity();
BENCHMARK(BM_PatmatWorst)->Apply([](auto* b) { WorstArgs(b, 3); }) -> Complexity();
BENCHMARK(BM_PatmatWorst)->Apply([](auto* b) { WorstArgs(b, 4); }) -> Complexity();

// The common cases that run once per index record: no "*", and one
// trailing "*"; no memory is taken in either.
void BM_PatmatCommon(benchmark::State& state) {
    const char* pattern = state.range(0) == 0 ? "NODELIST.ZIP" : "NODE*";
    for (auto _ : state) benchmark::DoNotOptimize(patmat("NODELIST.ZIP", pattern));
    state.SetLabel(pattern);
}
BENCHMARK(BM_PatmatCommon)->Arg(0)->Arg(1);

}  // namespace

}  // namespace kavro::bench
