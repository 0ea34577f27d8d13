// Sorting pair rules into eight nibble classes (see pair_classes.h).
//
// Rules start in a class each; while there are more than eight, the two
// classes of one place whose sharing lets the most records through are
// joined. A class's cost is the share of records it lets through, as if
// names were made of 32 characters alike, in units of one fixed pair at one
// place; a list is taken when the joined classes cost little more than its
// rules alone.
#include "request/pair_classes.h"

#include <algorithm>
#include <bit>
#include <limits>

namespace kavro {

namespace {

constexpr std::size_t kClasses = 8;

// Units beyond the rules' own that the classes may cost: one unit is the
// share of records (about one in a thousand) whose last pair is a given
// pair of letters.
constexpr double kExtraCostBudget = 16;
constexpr double kCharacters = 32;
constexpr double kPairUnit = kCharacters * kCharacters;

// Nibbles a byte of a class may have: a bit per nibble value.
struct Nibbles {
    std::uint16_t low = 0;
    std::uint16_t high = 0;
};

Nibbles NibblesOf(std::int16_t byte) {
    if (byte == kAnyPairByte) return {0xFFFF, 0xFFFF};
    const auto b = static_cast<unsigned>(byte);
    return {static_cast<std::uint16_t>(1u << (b & 15)), static_cast<std::uint16_t>(1u << (b >> 4))};
}

std::size_t BytesOf(Nibbles n) {
    return static_cast<std::size_t>(std::popcount(n.low)) *
           static_cast<std::size_t>(std::popcount(n.high));
}

Nibbles Join(Nibbles a, Nibbles b) {
    return {static_cast<std::uint16_t>(a.low | b.low), static_cast<std::uint16_t>(a.high | b.high)};
}

// The share of bytes of a name that a class's byte tables let through.
double ShareOf(Nibbles n) {
    return std::min(1.0, static_cast<double>(BytesOf(n)) / kCharacters);
}

struct PairClass {
    PairPlace place;
    Nibbles first;
    Nibbles second;
    double ownCost;  // of its rules, each alone

    double Cost() const {
        const double pair = ShareOf(first) * ShareOf(second) * kPairUnit;
        switch (place) {
            case PairPlace::kNameEnd:
            case PairPlace::kNameStart:
                return pair;
            case PairPlace::kAnywhere:
                return pair * 8;  // about the places of a name
            case PairPlace::kNameStartAndEnd:
                return pair * pair / kPairUnit;
        }
        return pair;
    }
};

PairClass ClassOf(const PairRule& rule) {
    PairClass c{rule.place, NibblesOf(rule.first), NibblesOf(rule.second), 0};
    if (rule.place == PairPlace::kNameStartAndEnd) {
        c.first = Join(c.first, NibblesOf(rule.endFirst));
        c.second = Join(c.second, NibblesOf(rule.endSecond));
    }
    c.ownCost = c.Cost();
    return c;
}

// Whether a rule lets every pair through at some place it counts: the
// classes would let every record through.
bool OpensEverything(const PairRule& rule) {
    const bool start = rule.first == kAnyPairByte && rule.second == kAnyPairByte;
    const bool end = rule.endFirst == kAnyPairByte && rule.endSecond == kAnyPairByte;
    return rule.place == PairPlace::kNameStartAndEnd ? start && end : start;
}

// Puts bit into the table of every nibble value that nibbles holds.
void Enter(PairClasses::Lanes& table, std::uint16_t nibbles, std::uint8_t bit) {
    for (std::size_t v = 0; v < PairClasses::kLane; ++v) {
        if ((nibbles >> v & 1u) == 0) continue;
        table[v] |= bit;
        table[v + PairClasses::kLane] |= bit;
    }
}

}  // namespace

double PairRuleCost(const PairRule& rule) {
    return ClassOf(rule).Cost();
}

std::optional<PairClasses> ClassifyPairs(const std::vector<PairRule>& rules) {
    std::vector<PairClass> classes;
    std::vector<PairRule> seen;
    for (const PairRule& rule : rules) {
        if (OpensEverything(rule)) return std::nullopt;
        if (std::find(seen.begin(), seen.end(), rule) != seen.end()) continue;
        if (seen.size() == kMaxPairRules) return std::nullopt;
        seen.push_back(rule);
        classes.push_back(ClassOf(rule));
    }
    while (classes.size() > kClasses) {
        // More than eight classes of four places: two share a place.
        std::size_t bestA = 0;
        std::size_t bestB = 0;
        double bestGrowth = std::numeric_limits<double>::infinity();
        for (std::size_t a = 0; a < classes.size(); ++a) {
            for (std::size_t b = a + 1; b < classes.size(); ++b) {
                if (classes[a].place != classes[b].place) continue;
                const PairClass joined{classes[a].place, Join(classes[a].first, classes[b].first),
                                       Join(classes[a].second, classes[b].second), 0};
                const double growth = joined.Cost() - classes[a].Cost() - classes[b].Cost();
                if (growth < bestGrowth) {
                    bestGrowth = growth;
                    bestA = a;
                    bestB = b;
                }
            }
        }
        PairClass& kept = classes[bestA];
        kept.first = Join(kept.first, classes[bestB].first);
        kept.second = Join(kept.second, classes[bestB].second);
        kept.ownCost += classes[bestB].ownCost;
        classes.erase(classes.begin() + static_cast<std::ptrdiff_t>(bestB));
    }
    double extra = 0;
    for (const PairClass& c : classes) extra += std::max(0.0, c.Cost() - c.ownCost);
    if (extra > kExtraCostBudget) return std::nullopt;

    PairClasses out;
    for (std::size_t k = 0; k < classes.size(); ++k) {
        const PairClass& c = classes[k];
        const auto bit = static_cast<std::uint8_t>(1u << k);
        Enter(out.firstLow, c.first.low, bit);
        Enter(out.firstHigh, c.first.high, bit);
        Enter(out.secondLow, c.second.low, bit);
        Enter(out.secondHigh, c.second.high, bit);
        for (std::size_t lane = 0; lane < 2 * PairClasses::kLane; lane += PairClasses::kLane) {
            if (c.place != PairPlace::kNameStartAndEnd) {
                for (std::size_t at = 0; at < PairClasses::kLane; ++at) {
                    out.anyStart[lane + at] |= bit;
                }
            }
            switch (c.place) {
                case PairPlace::kNameEnd:
                case PairPlace::kNameStartAndEnd:
                    for (std::size_t at = 2; at <= 12; ++at) out.endPlaces[lane + at] |= bit;
                    break;
                case PairPlace::kNameStart:
                    out.otherPlaces[lane] |= bit;
                    break;
                case PairPlace::kAnywhere:
                    for (std::size_t at = 0; at < PairClasses::kLane; ++at) {
                        out.otherPlaces[lane + at] |= bit;
                    }
                    break;
            }
        }
    }
    return out;
}

}  // namespace kavro
