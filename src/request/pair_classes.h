// Byte pairs sorted into eight classes by nibble tables, so that the scan of
// the index can ask "does this record hold one of the pairs the requests
// look for, at a place where it counts" with a few shuffles per register
// and no table look-up per record. A byte belongs to a class when the table
// of its low nibble and the table of its high nibble both hold the class's
// bit; a pair's two bytes each have their own two tables. Every byte of a
// pair falls in the pair's class, so the test never misses a pair; it also
// lets through the cross-combinations of the nibbles that a class holds,
// which the exact test afterwards turns away.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace kavro {

// Where in an index record a pair counts.
enum class PairPlace : std::uint8_t {
    kNameEnd,          // the name's last two bytes: a NUL or the name field's end follows
    kNameStart,        // the record's first two bytes
    kAnywhere,         // any two neighbouring bytes of the record
    kNameStartAndEnd,  // one pair at the name's start and another at its end
};

// A byte of a pair that may be anything but a NUL ("?").
inline constexpr std::int16_t kAnyPairByte = -1;

struct PairRule {
    PairPlace place;
    std::int16_t first;  // a byte 1 to 255, or kAnyPairByte
    std::int16_t second;
    // kNameStartAndEnd: the pair at the name's end (first and second
    // above are the pair at its start).
    std::int16_t endFirst = kAnyPairByte;
    std::int16_t endSecond = kAnyPairByte;

    friend bool operator==(const PairRule&, const PairRule&) = default;
};

struct PairClasses {
    // Each table's 16 bytes twice: one copy for each record of a 32-byte
    // register.
    static constexpr std::size_t kLane = 16;
    using Lanes = std::array<std::uint8_t, 2 * kLane>;
    // The classes of a pair's first byte by its low nibble and by its high
    // nibble, and the same of its second byte.
    Lanes firstLow{};
    Lanes firstHigh{};
    Lanes secondLow{};
    Lanes secondHigh{};
    // The name-end classes (with those of the start and end) at each byte
    // that may follow a name's last pair (bytes 2 to 12; byte 12 is the end
    // of the 12-byte name field).
    Lanes endPlaces{};
    // The anywhere classes at every byte, the name-start classes at byte 0:
    // the place of the pair's first byte.
    Lanes otherPlaces{};
    // At every byte, the classes that ask nothing of the name's start
    // (all but the start and end classes).
    Lanes anyStart{};
};

// The share of records that a rule lets through on its own, by the
// measure the sorting weighs classes with (names of 32 characters alike;
// one unit for a pair of fixed bytes at one place).
double PairRuleCost(const PairRule& rule);

// The most distinct rules that ClassifyPairs sorts: beyond this, classes
// would be shared too widely to turn many records away.
inline constexpr std::size_t kMaxPairRules = 24;

// The classes of the given rules, or nothing when they do not fit eight
// classes well: more than kMaxPairRules distinct rules, a rule that lets
// every pair through, or classes so shared that too many other pairs would
// pass.
std::optional<PairClasses> ClassifyPairs(const std::vector<PairRule>& rules);

}  // namespace kavro
