// The libFuzzer entry of one target, chosen at build time with
// KAVRO_FUZZ_TARGET (the name of its namespace in targets.h).
#include <cstddef>
#include <cstdint>

#include "targets/targets.h"

#ifndef KAVRO_FUZZ_TARGET
#error "KAVRO_FUZZ_TARGET names the target to build"
#endif

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return kavro::fuzz::KAVRO_FUZZ_TARGET::FuzzOne(data, size);
}
