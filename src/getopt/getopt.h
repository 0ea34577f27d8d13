// The program's own option scanner: "-" or "/" introduce options, values may
// follow in the same word or the next, and it never prints anything.
#pragma once

#include <cstdint>

namespace kavro {

// Scanner state, process-wide and kept from one call to the next.
extern std::int16_t optind;      // index of the argument word being examined
extern std::int16_t clusterPos;  // index of the next option letter in that word
extern char* optarg;             // value of the option last returned, or null
extern std::int16_t optopt;      // option character last examined
extern std::int16_t opterr;      // kept for callers; never read

// The option character found, '?' for an unknown option or a missing value,
// -1 when the options end.
std::int16_t getopt(int argc, char** argv, const char* optstring);

// Puts the scanner back to its start state (for a second run in one process).
void ResetOptionScanner();

}  // namespace kavro
