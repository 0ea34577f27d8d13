// Registration hooks of the micro-benchmarks whose cases depend on what the
// code under test can finish (called from kavro_micro's main).
#pragma once

namespace kavro::bench {

void RegisterPatmatWorstCases();

}  // namespace kavro::bench
