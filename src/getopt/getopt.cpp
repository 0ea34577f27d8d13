// The program's own option scanner. Unlike the C library's, it takes "/" as
// well as "-" to introduce options, never reorders the argument words and
// never prints a message.
#include "getopt/getopt.h"

#include <cstring>
#include <limits>

namespace kavro {

std::int16_t optind = 1;
std::int16_t clusterPos = 1;
char* optarg = nullptr;
std::int16_t optopt = 0;
std::int16_t opterr = 1;

namespace {

constexpr std::int16_t kNewWord = 1;

std::int16_t Next(std::int16_t n) {
    return static_cast<std::int16_t>(n + 1);
}

// Moves to the next letter of the current word, or to the start of the next
// word when this one is used up. A word too long for the 16-bit position is
// treated as ending there, so the position can never wrap.
void StepInCluster(const char* word) {
    if (clusterPos == std::numeric_limits<std::int16_t>::max() || word[clusterPos + 1] == '\0') {
        clusterPos = kNewWord;
        optind = Next(optind);
    } else {
        clusterPos = Next(clusterPos);
    }
}

}  // namespace

void ResetOptionScanner() {
    optind = 1;
    clusterPos = kNewWord;
    optarg = nullptr;
    optopt = 0;
    opterr = 1;
}

std::int16_t getopt(int argc, char** argv, const char* optstring) {
    // Also catches an index that ran past the 16-bit range on an enormous
    // command line: the scan just ends.
    if (optind < 0 || optind >= argc) {
        clusterPos = kNewWord;
        return -1;
    }
    char* word = argv[optind];
    if (clusterPos == kNewWord) {
        if ((word[0] != '-' && word[0] != '/') || word[1] == '\0') return -1;
        if (std::strcmp(word, "--") == 0) {
            optind = Next(optind);
            return -1;
        }
    }

    const char c = word[clusterPos];
    optopt = static_cast<unsigned char>(c);
    const char* entry = (c == ':') ? nullptr : std::strchr(optstring, c);
    if (entry == nullptr) {
        StepInCluster(word);
        return '?';
    }

    if (entry[1] == ':') {
        if (word[clusterPos + 1] != '\0') {
            optarg = word + clusterPos + 1;
            optind = Next(optind);
        } else {
            optind = Next(optind);
            if (optind < 0 || optind >= argc) {
                clusterPos = kNewWord;
                return '?';
            }
            optarg = argv[optind];
            optind = Next(optind);
        }
        clusterPos = kNewWord;
        return static_cast<unsigned char>(c);
    }

    StepInCluster(word);
    optarg = nullptr;
    return static_cast<unsigned char>(c);
}

}  // namespace kavro
