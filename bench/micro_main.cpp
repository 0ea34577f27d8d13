// kavro_micro: Google Benchmark's usual command line (--benchmark_filter and
// friends), with the adaptive patmat cases registered first.
#include <benchmark/benchmark.h>

#include "micro.h"

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    kavro::bench::RegisterPatmatWorstCases();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
