// The fuzz targets: one per reader of outside input, and one whole run.
// Each FuzzOne takes one input, runs it through the program's own entry
// functions and returns 0; a broken promise ends the process (Fail), and the
// sanitizers report the rest. The libFuzzer main of each target and the
// replay test call the same functions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace kavro::fuzz {

using FuzzFunction = int (*)(const std::uint8_t* data, std::size_t size);

// Declares kavro::fuzz::<name>::FuzzOne.
#define KAVRO_FUZZ_TARGET_DECL(name)                         \
    namespace name {                                         \
    int FuzzOne(const std::uint8_t* data, std::size_t size); \
    }

KAVRO_FUZZ_TARGET_DECL(options)    // argument words for the option scanner and command line
KAVRO_FUZZ_TARGET_DECL(config)     // KAVRO's configuration file
KAVRO_FUZZ_TARGET_DECL(setup)      // the mailer's setup file SETUP.FD
KAVRO_FUZZ_TARGET_DECL(requests)   // the mailer's request list
KAVRO_FUZZ_TARGET_DECL(aliases)    // the alias name list
KAVRO_FUZZ_TARGET_DECL(index)      // the BBS's master file index
KAVRO_FUZZ_TARGET_DECL(areas)      // the areas file with a catalogue pair and a barricade file
KAVRO_FUZZ_TARGET_DECL(barricade)  // a barricade file and lookups in it
KAVRO_FUZZ_TARGET_DECL(security)   // the mailer's security file REQUEST.FD
KAVRO_FUZZ_TARGET_DECL(append)     // the append file, through a whole WriteResponse
KAVRO_FUZZ_TARGET_DECL(patmat)     // a pattern and a text for the name matcher
KAVRO_FUZZ_TARGET_DECL(whole_run)  // a whole system, run with the mailer's options
KAVRO_FUZZ_TARGET_DECL(gzip)       // a compressed log for kavro-stats' inflater
KAVRO_FUZZ_TARGET_DECL(stats_log)  // a log for kavro-stats, counted and reported

#undef KAVRO_FUZZ_TARGET_DECL

struct FuzzTarget {
    const char* name;  // also the folder of its seeds and regressions
    FuzzFunction fuzzOne;
};

// Every target, in the order above.
std::span<const FuzzTarget> FuzzTargets();

}  // namespace kavro::fuzz
